/*
 * Gives the player tests the sample data of every clip and tracks down those clips in a recording.
 * Clip samples are pulled once from the media entries of the clip kind and kept by name, and they
 * are served as spans whose durations are taken at 22050 Hz. hear looks for each cue's clip in
 * order after the previous match and requires silence in every gap and after the last clip. It
 * gives back the start and end time of each clip it finds.
 */
#include "clips.h"

#include <algorithm>
#include <functional>
#include <map>

#include "media/bytes.h"
#include "media/items.h"
#include "riff.h"

namespace player {
namespace {

// Midpoint of unsigned 8-bit samples, that is, no sound.
constexpr std::uint8_t silence = 0x80;

const std::map<std::string, std::vector<std::uint8_t>, std::less<>>& clips() {
    // A function-local static, so the map is built on first use, and the spans that samplesOf
    // returns point into it for the rest of the run.
    static const auto all = [] {
        std::map<std::string, std::vector<std::uint8_t>, std::less<>> out;
        for (const media::Entry& entry : media::entries()) {
            if (entry.kind != media::Kind::Clip) continue;
            const media::Bytes wave = entry.make();
            const auto samples = support::dataChunk(wave);
            out[std::string(entry.name)].assign(samples.begin(), samples.end());
        }
        return out;
    }();
    return all;
}

}  // namespace

std::span<const std::uint8_t> samplesOf(std::string_view clip) {
    const auto found = clips().find(clip);
    // An unknown name gives an empty span, which hear reports as not found.
    if (found == clips().end()) return {};
    return found->second;
}

Clock::duration samplesLength(std::size_t count) {
    // Truncated to whole microseconds: 22050 samples give 1000000 µs, one sample 45 µs.
    return std::chrono::microseconds(static_cast<std::int64_t>(count) * 1'000'000 / 22050);
}

Clock::duration lengthOf(std::string_view clip) { return samplesLength(samplesOf(clip).size()); }

std::vector<Heard> hear(std::span<const std::uint8_t> recording, Clock::time_point start,
                        const std::vector<Cue>& cues, std::string& fault) {
    std::vector<Heard> heard;
    auto quiet = [&](std::size_t from, std::size_t to) {
        return std::all_of(recording.begin() + static_cast<std::ptrdiff_t>(from),
                           recording.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::uint8_t s) { return s == silence; });
    };
    std::size_t from = 0;
    for (const Cue& cue : cues) {
        const auto clip = samplesOf(cue.clip);
        // The search starts where the previous clip ended, so the clips must be heard in cue
        // order.
        const auto found =
            std::search(recording.begin() + static_cast<std::ptrdiff_t>(from), recording.end(),
                        std::boyer_moore_horspool_searcher(clip.begin(), clip.end()));
        if (clip.empty() || found == recording.end()) {
            fault = "clip " + std::to_string(heard.size() + 1) + " (" + cue.clip +
                    ") is not in the recording after the one before";
            return heard;
        }
        const auto at = static_cast<std::size_t>(found - recording.begin());
        if (!quiet(from, at)) {
            fault = "something else was heard before clip " + std::to_string(heard.size() + 1) +
                    " (" + cue.clip + ")";
            return heard;
        }
        Cue timed = cue;
        // A flash that follows one of its own colour shows nothing new: its clip is due after
        // the one before and the pause.
        if (!cue.exact && !heard.empty())
            timed.at = heard.back().end + std::chrono::milliseconds(100);
        from = at + clip.size();
        heard.push_back({timed, start + samplesLength(at), start + samplesLength(from)});
    }
    // Trailing sound sets the fault, but the clips found are still returned.
    if (!quiet(from, recording.size())) fault = "something was heard after the last clip";
    return heard;
}

}  // namespace player
