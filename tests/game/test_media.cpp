/*
 * Builds the test catalogue from the media entry list. Images are stored as the bytes of their own
 * names, and clips as silent wave files with as many data bytes as the real clip. storage() builds
 * this list once, and every catalogue made from it refers to the same stored byte vectors. Because
 * of that, clipName can map played bytes back to a name by their contents, isStored can tell by
 * address whether bytes lie inside that storage, and clipLength gives the same durations as the
 * real clips.
 */
#include "test_media.h"

#include <algorithm>
#include <array>
#include <vector>

#include "media/items.h"
#include "media/wave.h"
#include "riff.h"

namespace fake {
namespace {

// The midpoint value of unsigned 8-bit samples.
constexpr std::uint8_t silence = 0x80;

struct Stored {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

const std::vector<Stored>& storage() {
    // A function-local static, initialised once on first use, so the vectors and their addresses
    // stay fixed for the whole run.
    static const std::vector<Stored> items = [] {
        std::vector<Stored> all;
        for (const media::Entry& entry : media::entries()) {
            const std::string name(entry.name);
            if (entry.kind != media::Kind::Clip) {
                all.push_back({name, std::vector<std::uint8_t>(name.begin(), name.end())});
                continue;
            }
            // The real clip is built only to measure its data chunk; its sound is replaced by
            // silence of the same length.
            const std::size_t samples = support::dataChunk(entry.make()).size();
            all.push_back({name, media::waveFile(std::vector<std::uint8_t>(samples, silence))});
        }
        return all;
    }();
    return items;
}

}  // namespace

// An empty name keeps every item. Any other name drops the item of that name, ignoring case, so a
// test can make one lookup fail.
media::Catalogue catalogue(std::string_view without) {
    std::vector<media::Item> items;
    for (const Stored& stored : storage())
        if (without.empty() || !media::sameIgnoringCase(stored.name, without))
            items.push_back({stored.name, stored.bytes});
    return media::Catalogue(std::move(items));
}

// Matches by content; bytes that equal no stored item give "?".
std::string clipName(std::span<const std::uint8_t> wave) {
    for (const Stored& stored : storage())
        if (std::ranges::equal(stored.bytes, wave)) return stored.name;
    return "?";
}

// Checks whether the bytes begin inside one of the stored vectors, comparing addresses, not
// contents.
bool isStored(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* start = bytes.data();
    return std::ranges::any_of(storage(), [&](const Stored& stored) {
        // std::less and std::less_equal give a total order even for pointers into different
        // vectors, where the plain operators do not. Empty vectors are skipped because they
        // contain no address.
        return !stored.bytes.empty() && std::less_equal<>{}(stored.bytes.data(), start) &&
               std::less<>{}(start, stored.bytes.data() + stored.bytes.size());
    });
}

std::chrono::microseconds clipLength(std::span<const std::uint8_t> wave) {
    const auto samples = static_cast<std::int64_t>(support::dataChunk(wave).size());
    // 64-bit arithmetic keeps samples × 1,000,000 from overflowing, and the division truncates.
    // For example, at 22050 samples per second, 13430 samples give 609070 µs.
    return std::chrono::microseconds(samples * 1'000'000 / media::sampleRate);
}

// Builds a fresh full catalogue on every call to find the clip's bytes.
std::chrono::microseconds clipLength(std::string_view clip) {
    return clipLength(catalogue().find(clip).bytes);
}

}  // namespace fake
