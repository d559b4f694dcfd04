// Playback through a private PipeWire's pulse server, as Debian's desktops have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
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

// The graph resamples the clips (22050 Hz to its own rate and back), so they are found as
// stretches of sound with about as many sounding samples as the clips have; PipeWire's fill of a
// stream's gaps with full-scale samples, a click at each clip's end, would add a quantum's worth.
TEST(PipeWire, ClipsAreHeardInOrderWithoutClicksAndPlaysLastTheirClips) {
    if (!support::PrivatePipeWire::available())
        GTEST_SKIP() << "PipeWire cannot be started here: pipewire, pipewire-pulse, wireplumber, "
                        "dbus-daemon, pactl or parec missing";
    const support::TempDir dir("melquad_pipewire");
    support::PrivatePipeWire server(dir.path());
    if (!server.start())
        GTEST_SKIP() << "a private PipeWire did not come up (see " << dir.path() / "server.log"
                     << ")";
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    Sound sound;
    sound.play(waveImage(samples(1000, 40)));  // connects
    support::Recorder recorder(server.address(), dir.path() / "recording.wav");
    std::this_thread::sleep_for(1s);

    const Bytes clips[] = {samples(13430, 41), samples(9443, 42), samples(10951, 43)};
    std::vector<double> late;
    for (const Bytes& clip : clips) {
        const auto start = Clock::now();
        sound.play(waveImage(clip));
        const double played = ms(Clock::now() - start), length = lengthMs(clip.size());
        std::cout << "  clip " << length << " ms, play " << played << " ms\n";
        EXPECT_GE(played, length);
        late.push_back(played - length);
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

}  // namespace
