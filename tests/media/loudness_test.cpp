// The clips' loudness as the reference meter, libebur128 (ITU-R BS.1770), measures it.
#include "media/loudness.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <numbers>
#include <vector>

#include "le.h"
#include "media/embedded.h"

namespace {

// Sample rate in hertz of every clip and synthetic signal here; both meters are given it, so a
// signal built at another rate would be measured wrongly.
constexpr double rate = 22050;
const char* const colours[] = {"RED", "BLUE", "YELLOW", "GREEN"};
const char* const others[] = {"START", "ATARI", "HAZURE"};

// Samples scaled so that full scale is 1.
std::vector<double> samplesOf(const char* name) {
    // The item is a WAV image with the 44-byte canonical header; the 32-bit field at offset 40 is
    // the length of the sample data that follows it.
    auto wave = media::embedded().find(name).bytes;
    auto bytes = wave.subspan(44, u32(wave, 40));
    std::vector<double> samples;
    // Samples are 8-bit unsigned with 128 as silence: byte 0 gives -1.0, 128 gives 0 and 255 gives
    // 0.9921875.
    for (std::uint8_t b : bytes) samples.push_back((b - 128) / 128.0);
    return samples;
}

// Mono meter in integrated mode; the deleter passes the pointer's address because ebur128_destroy
// takes one. A failing call is recorded as a non-fatal test failure and a reading is still
// returned.
double reference(const std::vector<double>& samples) {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(1, unsigned(rate), EBUR128_MODE_I),
        [](ebur128_state* m) { ebur128_destroy(&m); });
    EXPECT_EQ(ebur128_add_frames_double(meter.get(), samples.data(), samples.size()),
              EBUR128_SUCCESS);
    double lufs = 0;
    EXPECT_EQ(ebur128_loudness_global(meter.get(), &lufs), EBUR128_SUCCESS);
    return lufs;
}

TEST(ClipLoudness, ColourTonesMatchAndTheOtherClipsStayClose) {
    std::vector<double> tones;
    for (const char* name : colours) tones.push_back(reference(samplesOf(name)));
    // Tones must lie within 0.5 LU of each other, and every other clip within 2 LU of both ends:
    // with tones from -12.3 to -12.0, the others must read between -14.0 and -10.3.
    auto [quietest, loudest] = std::ranges::minmax(tones);
    EXPECT_LE(loudest - quietest, 0.5);
    for (const char* name : others) {
        double lufs = reference(samplesOf(name));
        EXPECT_LE(lufs, quietest + 2.0) << name;
        EXPECT_GE(lufs, loudest - 2.0) << name;
    }
    std::cout << std::fixed << std::setprecision(2);
    for (const char* name : {"START", "RED", "BLUE", "YELLOW", "GREEN", "ATARI", "HAZURE"})
        std::cout << std::setw(8) << name << ' ' << reference(samplesOf(name)) << " LUFS\n";
}

TEST(ClipLoudness, IsClearlyAudible) {
    for (const char* name : {"START", "RED", "BLUE", "YELLOW", "GREEN", "ATARI", "HAZURE"})
        EXPECT_GT(reference(samplesOf(name)), -16.0) << name;
}

std::vector<double> sine(double hertz, double amplitude, double seconds) {
    // The length is truncated: 0.45 s gives 9922.5 samples, so 9922.
    std::vector<double> s(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2 * std::numbers::pi * hertz * double(i) / rate);
    return s;
}

// Quiet then loud: the relative gate leaves the quiet part out.
std::vector<double> quietThenLoud() {
    std::vector<double> s = sine(440, 0.01, 2.0);
    std::vector<double> loud = sine(440, 0.5, 1.0);
    s.insert(s.end(), loud.begin(), loud.end());
    return s;
}

// The generator balances the clips with a meter of its own, which must read as the reference.
TEST(LoudnessMeter, ReadsAsTheReferenceMeter) {
    const std::vector<std::pair<const char*, std::vector<double>>> signals = {
        {"997 Hz", sine(997, 0.1, 1.0)},  {"60 Hz", sine(60, 0.5, 1.0)},
        {"8 kHz", sine(8000, 0.5, 0.45)}, {"quiet then loud", quietThenLoud()},
        {"START", samplesOf("START")},    {"BLUE", samplesOf("BLUE")},
        {"HAZURE", samplesOf("HAZURE")},
    };
    // The same 0.01 LU tolerance holds for the low and high tones, the gated case and the real
    // clips.
    for (const auto& [what, samples] : signals)
        EXPECT_NEAR(media::integratedLoudness(samples, rate), reference(samples), 0.01) << what;
    // A full-scale 997 Hz sine reads -3.01 LUFS by the standard's definition.
    EXPECT_NEAR(media::integratedLoudness(sine(997, 1.0, 1.0), rate), -3.01, 0.05);
}

// One second of zeros lies wholly below the absolute gate, and 0.3 s is shorter than one 400 ms
// gating block, so in neither case is there a block to average.
TEST(LoudnessMeter, SilenceAndTooShortASignalReadMinusInfinity) {
    EXPECT_EQ(media::integratedLoudness(std::vector<double>(22050, 0.0), rate),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(media::integratedLoudness(sine(440, 0.5, 0.3), rate),
              -std::numeric_limits<double>::infinity());
}

}  // namespace
