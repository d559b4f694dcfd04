// A real PulseAudio server whose answers about when a stream is heard are moved later or earlier:
// a sink that reports its clips starting far away, or on time, whatever it really plays.
#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/pulse_output.h"
#include "app/sound.h"
#include "pulse.h"
#include "temp_dir.h"
#include "tests/sound/test_clips.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How much later than the server says each stream's samples are heard (earlier if negative).
std::atomic<std::int64_t> reportedLaterUs{0};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

// The output's only view of a stream's timing: this program's definition is found before
// libpulse's, and hands on the server's answer with its timestamp moved.
extern "C" const pa_timing_info* pa_stream_get_timing_info(pa_stream* stream) {
    using Real = const pa_timing_info* (*)(pa_stream*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pa_stream_get_timing_info"));
    const pa_timing_info* info = real != nullptr ? real(stream) : nullptr;
    if (info == nullptr) return nullptr;
    thread_local pa_timing_info moved;
    moved = *info;
    const std::int64_t later = reportedLaterUs;
    if (later >= 0)
        pa_timeval_add(&moved.timestamp, static_cast<pa_usec_t>(later));
    else
        pa_timeval_sub(&moved.timestamp, static_cast<pa_usec_t>(-later));
    return &moved;
}

namespace {

class FarSink : public testing::Test {
protected:
    void SetUp() override {
        reportedLaterUs = 0;
        if (!support::PrivatePulse::available())
            GTEST_SKIP() << "pulseaudio, parec or pactl missing";
        setenv("PULSE_SERVER", pulse_.address().c_str(), 1);
        ASSERT_TRUE(pulse_.start()) << "server did not come up";
    }
    void TearDown() override { reportedLaterUs = 0; }

    static void reportLater(std::chrono::milliseconds by) {
        reportedLaterUs = std::chrono::microseconds(by).count();
    }

    bool streamAppears() {
        for (const auto until = Clock::now() + 5s; Clock::now() < until;
             std::this_thread::sleep_for(20ms))
            if (!support::playbackStreams(pulse_.address()).empty()) return true;
        return false;
    }

    support::TempDir dir_{"melquad_far_sink"};
    support::PrivatePulse pulse_{dir_.path(), true};
};

// A sink that says a clip will start 8 s from now holds the play no longer than the longest
// pre-roll a clip waits for (2.5 s), its length and a reply's deadline; the clip is then given up
// as cut short.
TEST_F(FarSink, AClipReportedToStartFarAwayIsGivenUpAfterTheLongestPreRoll) {
    const std::unique_ptr<sound::PulseOutput> output = sound::PulseOutput::connect();
    ASSERT_EQ(output->wait(Clock::now() + 5s), sound::PulseOutput::State::ready) << output->error();
    const std::vector<std::int16_t> clip(2205, 1000);  // 100 ms
    reportLater(8s);
    std::string why;
    const auto called = Clock::now();
    EXPECT_TRUE(output->play(clip, why)) << why;
    const double held = ms(Clock::now() - called);
    std::cout << "  play held " << held << " ms\n";
    // 2500 + 100 + 250 ms, with room for a loaded machine; uncapped it would be 8350 ms.
    EXPECT_LT(held, 2850 + 1500) << "the play waited for the reported start";
    EXPECT_GE(held, 2850 - 50) << "the play was given up before the longest pre-roll";
    EXPECT_TRUE(output->timing().cut);
}

// One line when clips start coming late, and one more only after a clip came on time: not one
// for every late clip.
TEST_F(FarSink, LateClipsAreToldOnceUntilOneIsOnTimeAgain) {
    testing::internal::CaptureStderr();
    {
        Sound sound;
        sound.prepare();
        if (!streamAppears()) {
            testing::internal::GetCapturedStderr();
            FAIL() << "the output did not connect";
        }
        const Bytes clip = waveImage(samples(1100, 7));  // 50 ms
        for (const auto shift : {250ms, 250ms, 250ms, -500ms, 250ms, 250ms}) {
            reportLater(std::chrono::milliseconds(shift));
            sound.play(clip);
        }
    }
    const std::string told = testing::internal::GetCapturedStderr();
    std::cout << told;
    std::istringstream lines(told);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.rfind("melquad: a sound started ", 0), 0u) << line;
    EXPECT_EQ(count, 2) << "three late clips, one on time, two late:\n" << told;
}

}  // namespace
