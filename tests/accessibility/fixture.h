#pragma once

// The built program as a screen reader meets it: a real AT-SPI client (libatspi) on a private
// session bus and accessibility bus, the program on an X server of its own, keys and clicks sent
// through that server, and what the screen shows read from its pixels.
#include <X11/keysym.h>
#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "desktop.h"
#include "lateness.h"
#include "player.h"
#include "reader.h"

namespace screen_reader {

using namespace std::chrono_literals;
using namespace player;
using a11y::Object;

inline a11y::Desktop& desktop() {
    static a11y::Desktop shared;
    return shared;
}

inline const std::string quarterNames[] = {"赤", "青", "黄", "緑"};  // in the order of `letters`
inline constexpr unsigned long letterKeys[] = {XK_r, XK_b, XK_y, XK_g};

// Work for the reader's thread, handed over by the thread that plays.
class Errands {
public:
    // Runs `job` at the reader's next turn; `wait` waits until it has run.
    void post(std::function<void()> job, bool wait = false) {
        std::packaged_task<void()> task(std::move(job));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(task));
        }
        if (wait) done.wait_for(20s);
    }
    void serve() {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::lock_guard lock(mutex_);
                if (jobs_.empty()) return;
                task = std::move(jobs_.front());
                jobs_.pop_front();
            }
            task();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::packaged_task<void()>> jobs_;
};

class ScreenReader : public testing::Test {
protected:
    void SetUp() override {
        // The game's log goes beside the screenshots' folder, which must be there for it.
        std::filesystem::create_directories(SCREENSHOT_DIR);
        ASSERT_EQ(desktop().failure(), "");
        reader = std::make_unique<a11y::Reader>(desktop());
        ASSERT_TRUE(reader->connected()) << "no connection to the accessibility bus";
    }

    // Starts the game on the desktop with a screen reader, or on one without any bus, and
    // gives its window the keyboard.
    void launch(bool assisted) {
        const auto env = assisted ? desktop().env() : desktop().withoutBus();
        ASSERT_EQ(session.launch(MELQUAD_EXECUTABLE, env), "");
        keys = std::make_unique<player::Screen>(session.display());
        ASSERT_TRUE(keys->focus("MELQUAD"));
        if (!assisted) return;
        window = reader->window(session.game().pid(), 10s);
        ASSERT_TRUE(window) << "the window did not show on the accessibility bus";
        for (const Object& object : a11y::descendants(window))
            controls.push_back({a11y::nameOf(object), a11y::roleOf(object), object});
    }

    // The control whose name begins so, or whose role is this.
    Object control(const std::string& name, const std::string& role = {}) const {
        for (const auto& [n, r, object] : controls)
            if ((!name.empty() && n.rfind(name, 0) == 0) || (!role.empty() && r == role))
                return object;
        ADD_FAILURE() << "no control named " << name << role;
        return {};
    }
    Object quarter(char letter) const { return control(quarterNames[letters.find(letter)]); }

    // Waits until `done` holds, asking every 20 ms.
    static bool eventually(const std::function<bool()>& done, Clock::duration timeout = 2s) {
        for (const auto until = Clock::now() + timeout; !done();) {
            if (Clock::now() > until) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Waits for this quarter's flash, from frame `from` on: white, then its colour again.
    bool flashed(char letter, std::size_t from) {
        const std::size_t q = letters.find(letter);
        return session.eyes().waitFor(
                   from, [q](const auto& c) { return c[q] == white; }, 2s) &&
               session.eyes().waitFor(
                   from, [q](const auto& c) { return c[q] != white; }, 5s);
    }

    bool anyFlash(std::chrono::milliseconds within) {
        std::size_t from = player.mark();
        return session.eyes()
            .waitFor(
                from, [](const auto& c) { return !atRest(c); }, within)
            .has_value();
    }

    Session session{false, SCREENSHOT_DIR "/../screen-reader-game.log"};
    Player player{session};
    std::unique_ptr<a11y::Reader> reader;
    std::unique_ptr<player::Screen> keys;  // a connection of the keys' own
    Object window;
    struct Control {
        std::string name, role;
        Object object;
    };
    std::vector<Control> controls;
};

}  // namespace screen_reader
