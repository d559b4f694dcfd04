// A won and a lost round played from the keyboard as a blind player does, with Debian's screen
// reader speaking: what it says of the status and index lines, and how long after they show.
#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>

#include "fixture.h"
#include "speech.h"

namespace screen_reader {
namespace {

using SystemClock = std::chrono::system_clock;

// When the status line's and the index line's pixels changed, watched from a thread of its own.
class LineWatch {
public:
    LineWatch(const std::string& display, QPoint origin)
        : thread_([this, display, origin] { run(display, origin); }) {}
    ~LineWatch() {
        stop_ = true;
        thread_.join();
    }
    // The changes of one line (0 the status line, 1 the index line), in order.
    std::vector<SystemClock::time_point> changes(int line) const {
        std::lock_guard lock(mutex_);
        return changes_[line];
    }

private:
    void run(const std::string& display, QPoint origin) {
        player::Screen eyes(display);
        const QRect areas[] = {layout::status.translated(origin),
                               layout::indexLine.translated(origin)};
        QImage last[2];
        while (!stop_) {
            for (int line = 0; line < 2; ++line) {
                QImage now = eyes.grab(areas[line]);
                const auto at = SystemClock::now();
                if (!last[line].isNull() && now != last[line]) {
                    std::lock_guard lock(mutex_);
                    changes_[line].push_back(at);
                }
                last[line] = std::move(now);
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    mutable std::mutex mutex_;
    std::vector<SystemClock::time_point> changes_[2];
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A text as the speech server gets it: Orca passes the ideographic space on as a plain one.
std::string spoken(std::string text) {
    for (std::size_t at; (at = text.find("\u3000")) != std::string::npos;) text.replace(at, 3, " ");
    return text;
}

// A key's echo is no sentence: the key's name, or, from newer speech servers' voice command, a
// few bytes that are no text at all.
bool sentence(const std::string& text) {
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QString key = decoded.trimmed();
    return key.size() > 1 && key != QLatin1String("tab") && key != QLatin1String("space") &&
           decoded.toUtf8().toStdString() == text &&
           std::none_of(decoded.begin(), decoded.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

class OrcaRound : public ScreenReader {
protected:
    // Presses Tab until `target` has the focus, listening after each to the key's echo and the
    // control reached, as a player does before the next key.
    bool tabTo(const a11y::Orca& orca, const Object& target, int tries) {
        for (int i = 0; i < tries; ++i) {
            const std::size_t before = orca.said().size();
            const auto tapped = SystemClock::now();
            keys->tap(XK_Tab);
            eventually([&] { return orca.said().size() >= before + 2; }, 2s);
            const auto said = orca.said();
            if (said.size() >= before + 2)
                slowestAnswer = std::max(slowestAnswer, said[before + 1].at - tapped);
            if (eventually([&] { return a11y::focused(target); }, 300ms)) return true;
        }
        return false;
    }
    // The longest Orca took to name the control a Tab reached: how far behind the screen
    // reader's side runs on this machine at the moment.
    SystemClock::duration slowestAnswer{};
    bool says(const Object& label, const std::string& text, Clock::duration timeout = 8s) {
        return eventually([&] { return a11y::nameOf(label) == text; }, timeout);
    }
    // Waits until Orca has said this text `times` times, as a player waits to hear it before
    // the next key (a key would cut the speech short).
    static void hear(const a11y::Orca& orca, const std::string& text, int times = 1) {
        eventually(
            [&] {
                const auto said = orca.said();
                return std::count_if(said.begin(), said.end(), [&](const a11y::Utterance& u) {
                           return u.text.find(text) != std::string::npos;
                       }) >= times;
            },
            3s);
    }
    // Types the letters, each flash seen before the next key.
    bool type(const std::string& letters) {
        for (char letter : letters) {
            const std::size_t from = player.mark();
            keys->tap(letterKeys[screen_reader::letters.find(letter)]);
            if (!flashed(letter, from)) return false;
        }
        return true;
    }
};

TEST_F(OrcaRound, OrcaSpeaksEachNewLineOnceAsItShows) {
    const a11y::Orca orca(desktop(), session.display());
    ASSERT_EQ(orca.failure(), "");
    launch(true);
    ASSERT_TRUE(window);
    const LineWatch lines(session.display(), session.origin());
    const Object status = control("ピコラッタ"), start = control("スタート"),
                 judge = control("判定");
    ASSERT_TRUE(eventually([&] { return a11y::focused(start); }) || tabTo(orca, start, 3));
    // A player starts once the screen reader has said where the keyboard is.
    hear(orca, "スタート");

    // Won: Space on スタート, the letters, Tab to 判定, Space.
    std::size_t from = player.mark();
    keys->tap(XK_space);
    const std::string first = player.readRound(from, 2);
    ASSERT_EQ(first.size(), 2u) << "Space on スタート did not start a round";
    ASSERT_TRUE(says(status, "あなたの番"));
    hear(orca, "あなたの番");
    ASSERT_TRUE(type(first));
    ASSERT_TRUE(tabTo(orca, judge, 8)) << "Tab never reached 判定";
    keys->tap(XK_space);
    ASSERT_TRUE(says(status, "OK Next Level ! Push スタート"));
    hear(orca, "OK Next Level");

    // Lost: the last letter wrong.
    ASSERT_TRUE(tabTo(orca, start, 8)) << "Tab never reached スタート";
    from = player.mark();
    keys->tap(XK_space);
    const std::string second = player.readRound(from, 3);
    ASSERT_EQ(second.size(), 3u) << "Space on スタート did not start the second round";
    ASSERT_TRUE(says(status, "あなたの番"));
    hear(orca, "あなたの番", 2);
    std::string wrong = second;
    wrong.back() = wrong.back() == 'R' ? 'G' : 'R';
    ASSERT_TRUE(type(wrong));
    ASSERT_TRUE(tabTo(orca, judge, 8)) << "Tab never reached 判定";
    keys->tap(XK_space);
    const std::string index = "あなたのピコラッタ指数は3です";
    ASSERT_TRUE(eventually(
        [&] {
            for (const Object& object : a11y::descendants(window))
                if (a11y::nameOf(object) == index) return true;
            return false;
        },
        15s))
        << "the index line never came";
    orca.waitFor(index, 3s);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(orca.running()) << "Orca ended during the rounds: " << orca.log();

    // Each text as many times as it was shown, in the order shown, and no sentence said twice
    // in a row.
    const std::vector<std::string> shown{"ピコラッタスタート",
                                         "あなたの番",
                                         "OK Next Level ! Push スタート",
                                         "ピコラッタスタート",
                                         "あなたの番",
                                         spoken("はずれ !\u3000正解は" + second),
                                         index};
    const std::vector<a11y::Utterance> said = orca.said();
    std::string transcript;
    std::vector<const a11y::Utterance*> lineSaid;
    for (const a11y::Utterance& u : said) {
        transcript += "\n  " + u.text;
        if (std::any_of(shown.begin(), shown.end(),
                        [&](const std::string& s) { return u.text.find(s) != std::string::npos; }))
            lineSaid.push_back(&u);
    }
    for (const std::string& text : std::set<std::string>(shown.begin(), shown.end()))
        EXPECT_EQ(std::count_if(lineSaid.begin(), lineSaid.end(),
                                [&](auto* u) { return u->text.find(text) != std::string::npos; }),
                  std::count(shown.begin(), shown.end(), text))
            << "times Orca said \"" << text << "\"; it said:" << transcript;
    for (std::size_t i = 0; i < std::min(lineSaid.size(), shown.size()); ++i)
        EXPECT_NE(lineSaid[i]->text.find(shown[i]), std::string::npos)
            << "said in the place of \"" << shown[i] << "\": " << lineSaid[i]->text;
    for (std::size_t i = 1; i < said.size(); ++i)
        if (sentence(said[i].text) && said[i].text == said[i - 1].text)
            ADD_FAILURE() << "said twice in a row: " << said[i].text << "; it said:" << transcript;

    // Each text's speech began after the line showed it (its line's last change before the
    // speech) and before the game's next pump: a text announced a pump late, after the pause
    // or the sound that follows it, comes a second or more after it shows. The delays are
    // printed; on a machine left to the test they stay near 100 ms (a figure, not a bound: a
    // busy machine delays the screen reader itself, by as much as it takes to name the control
    // a Tab reaches, which the bound allows).
    if (lineSaid.size() != shown.size()) return;
    std::string delays;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto changes = lines.changes(i + 1 == shown.size() ? 1 : 0);
        const auto change = std::find_if(changes.rbegin(), changes.rend(),
                                         [&](auto at) { return at <= lineSaid[i]->at; });
        ASSERT_NE(change, changes.rend()) << "\"" << shown[i] << "\" was said before it showed";
        const double delay = ms(lineSaid[i]->at - *change);
        delays += " " + std::to_string(std::lround(delay));
        EXPECT_LT(delay, 1500 + ms(slowestAnswer)) << "\"" << shown[i] << "\" said late";
    }
    std::cout << "[ delays  ] from the line's change to the speech, ms:" << delays
              << "; the slowest Tab named in " << std::lround(ms(slowestAnswer)) << " ms\n";
    std::cout << "[ said    ]" << transcript << "\n";
}

}  // namespace
}  // namespace screen_reader
