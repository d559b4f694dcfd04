// Output where no sound server listens: ALSA's default device, or silence.
#include "app/sound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lateness.h"
#include "tests/sound/test_clips.h"

namespace {

using namespace std::chrono_literals;

double playMs(Sound& sound, std::span<const std::uint8_t> wave) {
    const auto start = std::chrono::steady_clock::now();
    sound.play(wave);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What the output is handed for 8-bit samples: signed 16-bit, little-endian, every value kept.
Bytes asOutput(const Bytes& clip) {
    Bytes out;
    for (std::uint8_t s : clip) {
        const auto wide = static_cast<std::uint16_t>((s - 128) * 256);
        out.push_back(static_cast<std::uint8_t>(wide & 0xff));
        out.push_back(static_cast<std::uint8_t>(wide >> 8));
    }
    return out;
}

// No sound server, and an ALSA configuration of the test's own in place of the machine's.
class AlsaOutput : public testing::Test {
protected:
    void SetUp() override {
        file_ = base_ + ".raw";
        setenv("PULSE_SERVER", "unix:/nonexistent/melquad-sound-test/native", 1);
        useCard();
    }
    void TearDown() override {
        // A play ends once its last sample has been heard, a little after its clip's length.
        if (!late_.empty()) support::expectOnTime("play - clip", late_, {-1, -1, 15, 100, 100});
        std::remove((base_ + ".card.conf").c_str());
        std::remove((base_ + ".none.conf").c_str());
        std::remove(file_.c_str());
    }

    // A card stands in as a file plugin that writes what it is given over a null device.
    void useCard() {
        use("card", "pcm.!default { type file slave.pcm \"nothing\" file \"" + file_ +
                        "\" format \"raw\" }\npcm.nothing { type null }\n");
    }
    void useNoCard() { use("none", "pcm.!default { type hw card 31 }\n"); }
    Bytes output() const { return readFile(file_); }
    void notePlay(double playedMs, std::size_t sampleCount) {
        const double clipMs = lengthMs(sampleCount);
        std::cout << "  " << sampleCount << " samples: clip " << clipMs << " ms, play " << playedMs
                  << " ms\n";
        late_.push_back(playedMs - clipMs);
    }

    const Bytes a_ = samples(4001, 1);
    const Bytes b_ = samples(2999, 2);

private:
    // libasound reads its configuration again when the path changes (a rewritten file within
    // the same second would go unseen).
    void use(const std::string& name, const std::string& text) {
        const std::string path = base_ + "." + name + ".conf";
        std::ofstream(path) << text;
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }

    const std::string base_ = testing::TempDir() + "sound_test_" + std::to_string(getpid());
    std::string file_;
    std::vector<double> late_;
};

TEST_F(AlsaOutput, SamplesReachTheDeviceExactlyAndInOrderAndPlaysLastTheirClips) {
    {
        Sound sound;
        notePlay(playMs(sound, waveImage(a_)), a_.size());
        notePlay(playMs(sound, waveImage(b_)), b_.size());
    }
    Bytes expected = asOutput(a_);
    const Bytes second = asOutput(b_);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(output(), expected) << "only the clips' samples, nothing between or after them";
}

// Images that cannot be played still last their data chunk's length, and none of it is heard.
TEST_F(AlsaOutput, UnplayableClipIsSilentForItsLength) {
    Bytes noFormat = waveImage(a_);
    std::copy_n("junk", 4, noFormat.begin() + 12);
    {
        Sound sound;
        notePlay(playMs(sound, waveImage(a_, 99)), a_.size());
        notePlay(playMs(sound, noFormat), a_.size());
        // Without a data chunk there is nothing to wait for (no connection's or deadline's wait).
        EXPECT_LE(playMs(sound, Bytes{}), 50);
        EXPECT_LE(playMs(sound, Bytes{'R', 'I', 'F', 'F'}), 50);
        sound.play(waveImage(b_));  // the device still works afterwards
    }
    EXPECT_EQ(output(), asOutput(b_));
}

TEST_F(AlsaOutput, DeviceThatAppearsLaterIsUsed) {
    useNoCard();
    testing::internal::CaptureStderr();
    auto sound = std::make_unique<Sound>();
    notePlay(playMs(*sound, waveImage(a_)), a_.size());
    useCard();
    std::this_thread::sleep_for(2500ms);  // the device is looked for again only every few seconds
    notePlay(playMs(*sound, waveImage(b_)), b_.size());
    sound.reset();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output(), asOutput(b_));
    EXPECT_EQ(told.find("melquad: no sound output (sound server: "), 0u) << told;
    EXPECT_NE(told.find("; the game goes on silently\nmelquad: sound output is back\n"),
              std::string::npos)
        << told;
}

TEST_F(AlsaOutput, WithNeitherPlaysLastTheirLengthSilentlyAndSaySoOnce) {
    useNoCard();
    const Bytes clips[] = {a_, b_, a_};
    std::vector<double> played;
    testing::internal::CaptureStderr();
    {
        Sound sound;
        for (const Bytes& clip : clips) played.push_back(playMs(sound, waveImage(clip)));
    }
    const std::string told = testing::internal::GetCapturedStderr();
    for (std::size_t i = 0; i < played.size(); ++i) notePlay(played[i], clips[i].size());
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << "libasound's lines too:\n" << told;
    EXPECT_EQ(told.find("melquad: no sound output ("), 0u) << told;
}

// With an output open, SIGINT and SIGTERM still end the process as they would without sound.
class StopSignal : public AlsaOutput, public testing::WithParamInterface<int> {};

TEST_P(StopSignal, EndsTheProcess) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Sound sound;
        sound.play(waveImage(samples(100, 5)));
        if (write(ready[1], "r", 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, GetParam());
    int status = 0;
    for (const auto until = std::chrono::steady_clock::now() + 3s;
         waitpid(child, &status, WNOHANG) == 0;) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the signal did not end the process";
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sound, StopSignal, testing::Values(SIGINT, SIGTERM));

}  // namespace
