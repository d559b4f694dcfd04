// Playback through a private PipeWire's pulse server, as Debian's desktops have it, at the graph's
// default quantum. The tests share one server: each takes seconds to come up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/sound.h"
#include "lateness.h"
#include "pulse.h"
#include "temp_dir.h"
#include "tests/sound/test_clips.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How much longer than its clip a play lasted.
double playLate(Sound& sound, const Bytes& clip) {
    const auto start = Clock::now();
    sound.play(waveImage(clip));
    return ms(Clock::now() - start) - lengthMs(clip.size());
}

class PipeWire : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!support::PrivatePipeWire::available()) return;
        dir_ = new support::TempDir("melquad_pipewire");
        server_ = new support::PrivatePipeWire(dir_->path());
        up_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        delete dir_;
        server_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!support::PrivatePipeWire::available())
            GTEST_SKIP() << "PipeWire cannot be started here: pipewire, pipewire-pulse, "
                            "wireplumber, dbus-daemon, pactl or parec missing";
        if (!up_)
            GTEST_SKIP() << "a private PipeWire did not come up (see "
                         << dir_->path() / "server.log" << ")";
        setenv("PULSE_SERVER", server_->address().c_str(), 1);
    }

    // Whether the server holds the program's one playback stream corked: "yes" or "no".
    static std::string corked() {
        const std::string streams = support::output(
            "PULSE_SERVER=" + server_->address() + " pactl list sink-inputs 2>/dev/null");
        const auto at = streams.find("Corked: ");
        return at == std::string::npos ? "no stream"
                                       : streams.substr(at + 8, streams.find('\n', at) - at - 8);
    }

    static inline support::TempDir* dir_ = nullptr;
    static inline support::PrivatePipeWire* server_ = nullptr;
    static inline bool up_ = false;
};

// The graph resamples the clips (22050 Hz to its own rate and back), so they are found as
// stretches of sound with about as many sounding samples as the clips have; PipeWire's fill of a
// stream's gaps with full-scale samples, a click at each clip's end, would add a quantum's worth.
TEST_F(PipeWire, ClipsAreHeardInOrderWithoutClicksAndPlaysLastTheirClips) {
    Sound sound;
    sound.play(waveImage(samples(1000, 40)));  // connects
    support::Recorder recorder(server_->address(), dir_->path() / "recording.wav");
    std::this_thread::sleep_for(1s);

    const Bytes clips[] = {samples(13430, 41), samples(9443, 42), samples(10951, 43)};
    std::vector<double> late;
    for (const Bytes& clip : clips) {
        late.push_back(playLate(sound, clip));
        std::cout << "  clip " << lengthMs(clip.size()) << " ms, play - clip " << late.back()
                  << " ms\n";
        EXPECT_GE(late.back(), 0);
        std::this_thread::sleep_for(100ms);
    }
    // A few quanta late at most; held to the output's 250 ms deadline would be a fault.
    support::expectOnTime("play - clip", late, {-1, -1, 60, 200, 200});
    std::this_thread::sleep_for(300ms);
    const auto found = stretches(recorder.finish());
    ASSERT_EQ(found.size(), std::size(clips)) << "clips lost, or sound between them";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto expected = static_cast<std::size_t>(std::ranges::count_if(clips[i], sounding));
        std::cout << "  heard " << lengthMs(found[i].end - found[i].first) << " ms, "
                  << found[i].sounding << " samples sounding of " << expected << " expected\n";
        // The resampler and a starved graph each take sounding samples away: a few, and under
        // load a gap of tens of milliseconds (30 ms seen with the sanitizers and two CPU hogs).
        EXPECT_LE(found[i].sounding, expected + 60) << "a click in clip " << i;
        EXPECT_GE(found[i].sounding, expected * 3 / 4) << "clip " << i << " not heard";
    }
}

// Another client on the graph (here a recorder that asks for no latency, on a desktop any other
// stream) keeps it running at its default quantum of 21 ms, and a stream of the output's smaller
// quantum started from rest then waits 50-60 ms for the graph to change over; one that keeps
// running between clips starts the next within a quantum or two. A clip in a run of clips, or
// one that follows a press made 80 ms before it (a person's click lasts that long from press to
// release), finds it running; over 3 s after its last clip the stream is corked again, and nothing
// runs for it.
TEST_F(PipeWire, AClipAfterAPressOrInARunFindsTheGraphRunning) {
    const support::Recorder other(server_->address(), dir_->path() / "other.wav",
                                  support::Recorder::Asks::nothing);
    const Bytes clip = samples(4000, 60);
    Sound sound;
    sound.prepare();
    playLate(sound, clip);  // connects
    std::vector<double> inRun, pressed;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(150ms);
        inRun.push_back(playLate(sound, clip));
    }
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(corked(), "no") << "the stream rests between the clips of a run";
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(3400ms);
        EXPECT_EQ(corked(), "yes") << "the stream plays on at rest";
        sound.wake();
        std::this_thread::sleep_for(80ms);
        pressed.push_back(playLate(sound, clip));
    }
    support::expectNoLater("a clip 80 ms after a press, after a rest: play - clip", pressed,
                           "a clip in a run", inRun, 15);
}

}  // namespace
