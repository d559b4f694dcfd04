/*
 * Builds a fresh, shown main window for each test over the embedded media. A test can leave named
 * items out so that a handler needing them fails. The window is driven by mouse input sent at once
 * or posted to the event queue. makeForm creates the catalogue, then the timing over it, then the
 * window over both.
 */
#include "fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "media/embedded.h"

void FormTest::makeForm(const std::vector<std::string>& missing) {
    // The old window goes first, before the timing and catalogue it was built over are replaced.
    form.reset();
    std::vector<media::Item> items;
    for (const std::string& name : support::itemNames())
        if (std::ranges::find(missing, name) == missing.end())
            items.push_back(media::embedded().find(name));
    media = std::make_unique<media::Catalogue>(items);
    timing = std::make_unique<support::FakeTiming>(*media);
    form = std::make_unique<TForm1>(*timing, *media, random);
    form->showAtHome();
    // An ASSERT here returns only from makeForm, not from the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void FormTest::click(QPoint at, Qt::MouseButton button) {
    QTest::mouseClick(form->windowHandle(), button, {}, at);
}

void FormTest::doubleClick(QPoint at) { QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, at); }

void FormTest::postClick(QPoint at) {
    QWidget* target = form->childAt(at);
    ASSERT_NE(target, nullptr);
    const QPointF local = target->mapFrom(form.get(), at);
    const QPointF global = form->mapToGlobal(at);
    // The press reports the left button as held and the release reports none. They are posted in
    // that order, so they are dispatched in that order.
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(target, new QMouseEvent(type, local, global, Qt::LeftButton,
                                                            held, Qt::NoModifier));
    }
}

void FormTest::startPlayersTurn(const std::string& target) {
    for (auto quarter : {game::Control::Image1, game::Control::Image2, game::Control::Image3,
                         game::Control::Image4})
        form->board().enable(quarter);
    form->board().enable(game::Control::Button2);
    form->game().Target = target;
    form->game().Entered.clear();
}
