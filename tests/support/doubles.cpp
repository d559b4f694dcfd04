/*
 * Supplies test doubles for the game's random source and timing. ScriptedRandom turns colour
 * letters into colour indices and hands them out first in, first out. FakeTiming does not wait at
 * a pause or a clip; it logs each one and names a clip by comparing its bytes with every clip in
 * the catalogue.
 */
#include "doubles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/colours.h"
#include "media/items.h"

namespace support {

void ScriptedRandom::script(std::string_view letters) {
    for (char letter : letters) {
        const game::Colour* colour = game::colourOf(letter);
        if (colour == nullptr) {
            ADD_FAILURE() << "no colour " << letter;
            continue;
        }
        // The value is the colour's position in game::colours, taken by pointer difference.
        draws.push_back(static_cast<int>(colour - game::colours.data()));
    }
}

void ScriptedRandom::reseed() {
    if (onReseed) onReseed();
}

int ScriptedRandom::draw() {
    if (draws.empty()) {
        ADD_FAILURE() << "more draws than scripted";
        // Returns 0 after reporting the failure, so the game can go on drawing.
        return 0;
    }
    const int value = draws.front();
    draws.pop_front();
    return value;
}

void FakeTiming::pause(std::chrono::milliseconds duration) {
    log.push_back("pause " + std::to_string(duration.count()));
    if (onStep) onStep(log.back());
}

void FakeTiming::play(std::span<const std::uint8_t> wave) {
    std::string name = "?";
    // Every clip is compared; a later match overwrites an earlier one, and the name stays "?" if
    // none matches.
    for (const std::string& clip : clipNames())
        try {
            if (std::ranges::equal(media_.find(clip).bytes, wave)) name = clip;
        } catch (const media::NotFound&) {
        }
    log.push_back(name);
    if (onStep) onStep(log.back());
}

std::vector<std::string> FakeTiming::clips() const {
    std::vector<std::string> played;
    // Every log entry that does not begin with "pause" is a clip name.
    for (const std::string& step : log)
        if (!step.starts_with("pause")) played.push_back(step);
    return played;
}

std::vector<std::string> clipNames() {
    std::vector<std::string> names;
    for (const media::Entry& entry : media::entries())
        if (entry.kind == media::Kind::Clip) names.emplace_back(entry.name);
    return names;
}

std::vector<std::string> itemNames() {
    std::vector<std::string> names;
    for (const media::Entry& entry : media::entries()) names.emplace_back(entry.name);
    return names;
}

}  // namespace support
