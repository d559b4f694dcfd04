// What a screen reader learns about the window's controls, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>

#include "app/picture_control.h"
#include "app/tform1.h"
#include "game/random.h"
#include "media/embedded.h"

namespace {

// A Timing whose pause and play return at once, so game steps driven by the form never wait.
class Instant final : public game::Timing {
public:
    void pause(std::chrono::milliseconds) override {}
    void play(std::span<const std::uint8_t>) override {}
};

// Each test gets a fresh form that is shown and exposed before the test body runs. timing and
// random are declared before form because members are built in declaration order and form is
// handed both of them.
class Accessibility : public testing::Test {
protected:
    void SetUp() override {
        form.showAtHome();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Looks the widget up by object name. An unknown name gives nullptr.
    QAccessibleInterface* control(const char* name) {
        QWidget* widget = form.findChild<QWidget*>(name);
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    Instant timing;
    game::ClockRandom random;
    TForm1 form{timing, media::embedded(), random};
};

// One expected control: its object name, accessible name and role.
struct Announced {
    const char* control;
    QString name;
    QAccessible::Role role;
};

// Turns a role into its enum key, e.g. "PushButton", so a mismatch prints readable names rather
// than numbers.
std::string roleName(QAccessible::Role role) {
    return QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
}

}  // namespace

TEST_F(Accessibility, EveryControlHasANameAndARoleInsideTheNamedWindow) {
    const Announced controls[] = {
        {"Image1", "赤 (red)", QAccessible::Button},
        {"Image2", "青 (blue)", QAccessible::Button},
        {"Image3", "黄 (yellow)", QAccessible::Button},
        {"Image4", "緑 (green)", QAccessible::Button},
        {"Label1", "ピコラッタ", QAccessible::StaticText},
        {"Image5", "結果 (result)", QAccessible::Graphic},
        {"Button1", "スタート", QAccessible::PushButton},
        {"Button2", "判定", QAccessible::PushButton},
        {"Button3", "エンド", QAccessible::PushButton},
    };
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), "MELQUAD");
    // Roles are compared as key strings for the same readable failure messages.
    EXPECT_EQ(roleName(window->role()), roleName(QAccessible::Window))
        << "not announced as a frame";
    for (const auto& [name, text, role] : controls) {
        QAccessibleInterface* control = this->control(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->text(QAccessible::Name), text) << name;
        EXPECT_EQ(roleName(control->role()), roleName(role)) << name;
        // A non-negative index means the control is a direct child of the window in the
        // accessibility tree.
        EXPECT_GE(window->indexOfChild(control), 0) << name << " cannot be reached from the window";
    }
}

// The start state after showAtHome has the quarters and Button2 disabled, and Label2 and Image5
// hidden. The board calls below change the reported state at once, without an event pump.
TEST_F(Accessibility, StateFollowsTheControls) {
    EXPECT_TRUE(control("Image1")->state().disabled);
    EXPECT_TRUE(control("Button2")->state().disabled);
    EXPECT_FALSE(control("Button1")->state().disabled);
    EXPECT_TRUE(control("Button1")->state().focusable);
    EXPECT_FALSE(control("Image1")->state().focusable);
    EXPECT_TRUE(control("Label2")->state().invisible);
    EXPECT_TRUE(control("Image5")->state().invisible);

    form.board().enable(game::Control::Image1);
    form.board().show(game::Control::Image5);
    EXPECT_FALSE(control("Image1")->state().disabled);
    EXPECT_FALSE(control("Image5")->state().invisible);
}

TEST_F(Accessibility, TheLabelsAnnounceTheirCurrentText) {
    form.board().setText(game::Control::Label1, "あなたの番");
    form.board().setText(game::Control::Label2, "あなたのピコラッタ指数は3です");
    form.board().show(game::Control::Label2);
    for (const auto& [name, text, role] :
         {Announced{"Label1", "あなたの番", QAccessible::StaticText},
          Announced{"Label2", "あなたのピコラッタ指数は3です", QAccessible::StaticText}}) {
        EXPECT_EQ(control(name)->text(QAccessible::Name), text) << name;
        EXPECT_EQ(roleName(control(name)->role()), roleName(role)) << name;
        EXPECT_FALSE(control(name)->state().invisible) << name;
        QAccessibleTextInterface* read = control(name)->textInterface();
        ASSERT_NE(read, nullptr) << name << " offers no text interface";
        // characterCount counts UTF-16 units. Every character in these strings is a single unit,
        // so it equals QString::size.
        EXPECT_EQ(read->characterCount(), text.size()) << name;
        EXPECT_EQ(read->text(0, read->characterCount()), text) << name;
        // Reading a part, here the first three characters, must also work, not only the whole
        // text.
        EXPECT_EQ(read->text(0, 3), text.left(3)) << name;
    }
}

TEST_F(Accessibility, OtherLabelsKeepQtsOwnFace) {
    // A QLabel outside the form must get no text interface.
    QLabel other(QStringLiteral("ほか"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&other)->textInterface(), nullptr)
        << "the window's label face was given to every label";
}

TEST_F(Accessibility, TheResultPictureIsNamedForTheFaceItShows) {
    const std::pair<const char*, QString> faces[] = {
        {"smile", "結果: 笑顔 (smiling face)"},
        {"bad", "結果: しょんぼり (glum face)"},
        {"SMILE", "結果: 笑顔 (smiling face)"},
    };
    // The name follows the media item shown. "SMILE" is expected to give the same name as "smile".
    for (const auto& [picture, name] : faces) {
        form.board().setPicture(game::Control::Image5, media::embedded().find(picture));
        EXPECT_EQ(control("Image5")->text(QAccessible::Name), name) << picture;
    }
}

// A disabled quarter offers no press action, and pressing it anyway leaves Entered empty. Enabled
// quarters queue their presses until the next processEvents, which enters them in press order: red
// then green gives "RG".
TEST_F(Accessibility, AnEnabledQuarterCanBePressedLikeAClick) {
    QAccessibleActionInterface* red = control("Image1")->actionInterface();
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(red->actionNames().contains(QAccessibleActionInterface::pressAction()));
    red->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form.game().Entered, "") << "a disabled quarter was pressed";

    form.board().enable(game::Control::Image1);
    form.board().enable(game::Control::Image4);
    EXPECT_TRUE(red->actionNames().contains(QAccessibleActionInterface::pressAction()));
    red->doAction(QAccessibleActionInterface::pressAction());
    control("Image4")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form.game().Entered, "") << "pressed before the next pump";
    QCoreApplication::processEvents();
    EXPECT_EQ(form.game().Entered, "RG");
}

// Qt's own press of a push button shows it pressed and repaints at once, then clicks from a
// timer; here the press waits for the next pump and clicks there, without the animation.
TEST_F(Accessibility, AButtonPressedByAssistiveToolsClicksAtTheNextPump) {
    QAccessibleActionInterface* start = control("Button1")->actionInterface();
    ASSERT_TRUE(start->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Button2 starts disabled, so it offers no press action.
    EXPECT_FALSE(control("Button2")->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    start->doAction(QAccessibleActionInterface::pressAction());
    auto* button = form.findChild<QPushButton*>("Button1");
    EXPECT_FALSE(button->isDown());
    EXPECT_TRUE(button->isEnabled()) << "Start ran before the next pump";
    QCoreApplication::processEvents();
    // Start disables its own button once it runs. Label1 then announces the player's turn.
    EXPECT_FALSE(button->isEnabled()) << "Start did not run at the next pump";
    EXPECT_EQ(control("Label1")->text(QAccessible::Name), "あなたの番");
}

// The picture's role depends on whether anything is connected to clicked. Connecting turns it into
// a Button with a press action, and disconnecting turns it back into a Graphic.
TEST(AccessiblePicture, IsAButtonOnlyWhileSomethingTakesItsClicks) {
    PictureControl picture;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&picture);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(roleName(accessible->role()), roleName(QAccessible::Graphic));
    EXPECT_FALSE(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    int clicks = 0;
    // The connection handle is kept so the same listener can be disconnected later.
    const auto listener = QObject::connect(&picture, &PictureControl::clicked, [&] { ++clicks; });
    EXPECT_EQ(roleName(accessible->role()), roleName(QAccessible::Button));
    picture.show();
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);

    QObject::disconnect(listener);
    EXPECT_EQ(roleName(accessible->role()), roleName(QAccessible::Graphic));
}
