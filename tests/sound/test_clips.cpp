/*
 * Helpers for the sound tests: seeded runs of 8-bit samples that never hold the silence value,
 * WAVE images built from them (optionally with a format tag no player accepts), and searches of
 * recorded bytes for those runs, for silence and for stretches of sound.
 */
#include "tests/sound/test_clips.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "media/wave.h"

Bytes samples(std::size_t count, std::uint32_t seed) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> value(0, 254);
    Bytes out(count);
    for (auto& s : out) {
        const int v = value(draw);
        // Draws 0..254 and lifts every draw of 0x80 or more by one, so 0x80 never appears: 127
        // stays 127, 128 becomes 129, 254 becomes 255.
        s = static_cast<std::uint8_t>(v < 0x80 ? v : v + 1);
    }
    return out;
}

// The catalogue's own writer, with the format tag replaced where an unplayable image is asked for.
Bytes waveImage(std::span<const std::uint8_t> data, std::uint16_t formatTag) {
    Bytes out = media::waveFile(data);
    constexpr std::size_t formatTagAt = 20;  // after "RIFF", its size, "WAVE", "fmt " and its size
    // The tag is written little-endian over the writer's own, so tag 99 becomes bytes 99, 0.
    out[formatTagAt] = static_cast<std::uint8_t>(formatTag);
    out[formatTagAt + 1] = static_cast<std::uint8_t>(formatTag >> 8);
    return out;
}

double lengthMs(std::size_t sampleCount) {
    return static_cast<double>(sampleCount) * 1000.0 / 22050;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t find(const Bytes& bytes, const Bytes& run, std::size_t from) {
    // A from past the end is clamped, so the search then finds nothing and the result is
    // bytes.size().
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size()));
    return static_cast<std::size_t>(std::search(start, bytes.end(), run.begin(), run.end()) -
                                    bytes.begin());
}

bool silent(const Bytes& bytes, std::size_t from, std::size_t to) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to),
                       [](std::uint8_t s) { return s == 0x80; });
}

// 127, 128 and 129 all count as silence, so a step of one from 0x80 is not sound.
bool sounding(std::uint8_t sample) { return std::abs(sample - 128) > 1; }

std::vector<Stretch> stretches(const Bytes& recording) {
    // 22050 / 20 truncates to 1102 samples, about 50 ms.
    constexpr std::size_t gap = 22050 / 20;
    std::vector<Stretch> out;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        if (!sounding(recording[i])) continue;
        // A new stretch starts only when this sample lies a gap or more past the last one's end:
        // sound at 10 and then at 1000 gives 1000 - 11 = 989, below 1102, so both fall in one
        // stretch.
        if (out.empty() || i - out.back().end >= gap) out.push_back({i, i, 0});
        out.back().end = i + 1;
        ++out.back().sounding;
    }
    return out;
}
