// The keyboard through the X server, with a screen reader on the desktop and without one: the
// quarters in the Tab order with their keys, and Space pressed twice on スタート.
#include "fixture.h"

namespace screen_reader {
namespace {

class ScreenReaderKeys : public ScreenReader {
protected:
    // Presses Tab until `target` has the focus, at most `tries` times.
    bool tabTo(const Object& target, int tries) {
        for (int i = 0; i < tries; ++i) {
            keys->tap(XK_Tab);
            if (eventually([&] { return a11y::focused(target); }, 300ms)) return true;
        }
        return false;
    }

    // Presses this key and waits for the quarter's flash.
    bool keyFlashes(unsigned long key, char letter) {
        const std::size_t from = player.mark();
        keys->tap(key);
        return flashed(letter, from);
    }

    bool says(const Object& status, const std::string& text, Clock::duration timeout = 5s) {
        return eventually([&] { return a11y::nameOf(status) == text; }, timeout);
    }
};

TEST_F(ScreenReaderKeys, AScreenReaderUserPlaysARoundFromTheKeyboardAlone) {
    launch(true);
    ASSERT_TRUE(window);
    const Object status = control("ピコラッタ"), start = control("スタート"),
                 judge = control("判定"), end = control("エンド");
    for (char letter : letters)
        EXPECT_NE(a11y::descriptionOf(quarter(letter)).find(letter), std::string::npos)
            << quarterNames[letters.find(letter)] << "'s description does not name its key";

    ASSERT_TRUE(eventually([&] { return a11y::focused(start); }) || tabTo(start, 3));
    std::size_t from = player.mark();
    keys->tap(XK_space);
    const std::string target = player.readRound(from, 2);
    ASSERT_EQ(target.size(), 2u) << "Space on スタート did not start a round; " << player.problem();
    ASSERT_TRUE(says(status, "あなたの番"));

    // From エンド, Tab goes round the quarters; Space on the first colour's quarter enters it.
    ASSERT_TRUE(tabTo(end, 6)) << "Tab never reached エンド";
    bool entered = false;
    for (char letter : letters) {
        keys->tap(XK_Tab);
        ASSERT_TRUE(eventually([&] { return a11y::focused(quarter(letter)); }, 1s))
            << "Tab did not go on to " << quarterNames[letters.find(letter)];
        if (entered || letter != target[0]) continue;
        from = player.mark();
        keys->tap(XK_space);
        ASSERT_TRUE(flashed(letter, from)) << "Space on the focused quarter did not press it";
        entered = true;
    }
    for (char letter : target.substr(1))
        ASSERT_TRUE(keyFlashes(letterKeys[letters.find(letter)], letter))
            << "the key " << letter << " did not press its quarter";
    ASSERT_TRUE(tabTo(judge, 3));
    keys->tap(XK_space);
    EXPECT_TRUE(says(status, "OK Next Level ! Push スタート"));
}

TEST_F(ScreenReaderKeys, WithoutAScreenReaderTabAndTheLettersLeaveTheQuartersAlone) {
    launch(false);
    const std::string target = player.playRound(2);
    ASSERT_EQ(target.size(), 2u) << player.problem();
    std::this_thread::sleep_for(300ms);
    for (int tab = 1; tab <= 6; ++tab) {
        keys->tap(XK_Tab);
        for (unsigned long key : letterKeys) keys->tap(key);
        EXPECT_FALSE(anyFlash(400ms)) << "a key pressed a quarter after " << tab << " Tabs";
    }
    // The quarters took input all along: a click still enters a colour.
    EXPECT_TRUE(player.enter(target.substr(0, 1))) << player.problem();
}

class DoubleSpace : public ScreenReaderKeys, public testing::WithParamInterface<bool> {};

// The second Space comes while the round runs and スタート is disabled.
TEST_P(DoubleSpace, OnStartPlaysTheRoundAndNothingElse) {
    const bool assisted = GetParam();
    launch(assisted);
    if (assisted) {
        ASSERT_TRUE(eventually([&] { return a11y::focused(control("スタート")); }));
    }
    const std::size_t from = player.mark();
    keys->tap(XK_space);
    std::this_thread::sleep_for(300ms);
    keys->tap(XK_space);
    EXPECT_EQ(player.readRound(from, 2).size(), 2u) << "Space on スタート did not start a round";
    EXPECT_FALSE(session.game().wait(1500ms)) << "the second Space pressed エンド";
    if (assisted) {
        EXPECT_FALSE(a11y::focused(control("エンド")));
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenReader, DoubleSpace, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Assisted" : "Unassisted";
                         });

}  // namespace
}  // namespace screen_reader
