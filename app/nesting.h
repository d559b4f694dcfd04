#pragma once

#include <QEventLoop>

// How deeply event handlers run inside each other. A handler dispatched at a pump runs inside
// the handler that pumped, on the same stack; a flash costs about 3.6 KiB of it, so clicks
// queued by the thousand while the game is busy would otherwise nest until the stack overflows
// (near 2,300 flashes with the default 8 MiB). At the limit a pump paints and dispatches
// everything but player input, which stays queued in order until the depth falls. 64 levels
// take about 230 KiB, a small share of any thread's stack, and lie far beyond what a player
// meets: 64 clicks queued ahead are half a minute of flashes.
class Nesting {
public:
    static constexpr int limit = 64;

    class Level {
    public:
        explicit Level(int& depth) : depth_(depth) { ++depth_; }
        ~Level() { --depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        int& depth_;
    };

    [[nodiscard]] Level enter() { return Level(depth_); }
    bool busy() const { return depth_ > 0; }
    int depth() const { return depth_; }
    // What a pump may dispatch at the current depth.
    QEventLoop::ProcessEventsFlags pumpFlags() const {
        return depth_ >= limit ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    }

private:
    int depth_ = 0;
};
