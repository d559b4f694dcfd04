#include "real_timing.h"

#include <QAccessible>
#include <QCoreApplication>
#include <future>
#include <system_error>
#include <thread>

#include "sound.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest a call from assistive technology waits while the game pauses or plays. A screen
// reader makes a hundred calls or so, one after another, before it speaks a new line: at 5 ms
// each, Orca spoke the round's announcement up to a second late, over its first colours; at 1 ms
// it speaks within about a tenth of a second. The waking costs little, and only under assistive
// technology.
constexpr std::chrono::milliseconds answerEvery{1};

// Sends the calls posted from other threads (a D-Bus call to the window's accessible objects is
// one); paint requests, timers and input are other kinds of event and stay queued.
void answerCalls() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

}  // namespace

bool RealTiming::defaultActive() { return QAccessible::isActive(); }

void RealTiming::pause(std::chrono::milliseconds duration) {
    if (!assistive_()) return std::this_thread::sleep_for(duration);
    const Clock::time_point deadline = Clock::now() + duration;
    for (;;) {
        answerCalls();
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_until(std::min(deadline, now + answerEvery));
        if (Clock::now() >= deadline) return;
    }
}

void RealTiming::play(std::span<const std::uint8_t> wave) {
    if (!assistive_()) return sound_.play(wave);
    std::future<void> played;
    try {
        played = std::async(std::launch::async, [this, wave] { sound_.play(wave); });
    } catch (const std::system_error&) {
        // No thread to be had: the clip is still heard whole, its calls answered after it.
        return sound_.play(wave);
    }
    while (played.wait_for(answerEvery) != std::future_status::ready) answerCalls();
    played.get();
}
