/*
 * Measures integrated loudness in four steps: the samples pass through the shelf and then the high
 * pass, each a biquad run from zero state; the weighted signal's mean square is taken over
 * overlapping blocks; the blocks are gated twice, absolutely and then relative to the first pass's
 * mean; and the mean that remains becomes LUFS.
 */
#include "loudness.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace media {
namespace {

struct Biquad {
    std::array<double, 3> b, a;  // a[0] == 1
};

// The K-weighting's two stages, from their analogue prototypes, for any sampling rate: a high
// shelf for the head's effect and a high pass.
Biquad highShelf(double rate) {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    // k is the bilinear transform's pre-warped frequency, so the stage's corner lands on f0 at any
    // rate; dividing by a0 makes a[0] equal 1.
    double k = std::tan(std::numbers::pi * f0 / rate);
    double vh = std::pow(10.0, gain / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    return {
        {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0},
        {1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0}};
}

Biquad highPass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(std::numbers::pi * f0 / rate);
    double a0 = 1.0 + k / q + k * k;
    return {{1.0, -2.0, 1.0}, {1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0}};
}

std::vector<double> filtered(std::span<const double> in, const Biquad& f) {
    std::vector<double> out(in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        double y = f.b[0] * in[i] + f.b[1] * x1 + f.b[2] * x2 - f.a[1] * y1 - f.a[2] * y2;
        x2 = x1, x1 = in[i], y2 = y1, y1 = y;
        out[i] = y;
    }
    return out;
}

// A silent block gives log10(0), which is -infinity and never passes either gate.
double toLufs(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

// Mean of the blocks' mean squares above a loudness threshold, and how many there were.
std::pair<double, std::size_t> gatedMean(const std::vector<double>& blocks, double threshold) {
    double sum = 0;
    std::size_t count = 0;
    for (double power : blocks)
        if (toLufs(power) > threshold) sum += power, ++count;
    return {count ? sum / double(count) : 0.0, count};
}

}  // namespace

double integratedLoudness(std::span<const double> samples, double rate) {
    std::vector<double> weighted = filtered(filtered(samples, highShelf(rate)), highPass(rate));
    // Both lengths round to whole samples: at 11025 Hz a block is 4410 samples and the step is
    // lround(1102.5) = 1103, so 10000 samples give six blocks, ending at 4410, 5513 and so on up
    // to 9925.
    auto blockLength = std::size_t(std::lround(0.4 * rate));
    auto step = std::size_t(std::lround(0.1 * rate));
    std::vector<double> blocks;
    for (std::size_t end = blockLength; end <= weighted.size(); end += step) {
        double sum = 0;
        for (std::size_t i = end - blockLength; i < end; ++i) sum += weighted[i] * weighted[i];
        blocks.push_back(sum / double(blockLength));
    }
    auto [ungated, aboveSilence] = gatedMean(blocks, -70.0);
    if (aboveSilence == 0) return -std::numeric_limits<double>::infinity();
    // The loudest block is at least the ungated mean, so this gate always keeps one block and
    // count is never zero.
    auto [gated, count] = gatedMean(blocks, toLufs(ungated) - 10.0);
    return toLufs(gated);
}

}  // namespace media
