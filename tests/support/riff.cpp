/*
 * Finds the data chunk of a RIFF WAVE image by walking the chunks after its 12-byte header, each
 * with a 4-byte id and a 4-byte size.
 */
#include "riff.h"

#include <algorithm>
#include <string_view>

#include "media/bytes.h"

namespace support {

std::span<const std::uint8_t> dataChunk(std::span<const std::uint8_t> wave) {
    for (std::size_t at = 12; at + 8 <= wave.size();) {
        const std::size_t size = media::get32(&wave[at + 4]);
        if (std::ranges::equal(wave.subspan(at, 4), std::string_view("data")))
            return wave.subspan(at + 8, std::min(size, wave.size() - at - 8));
        // A chunk of odd size is followed by a pad byte: a chunk of size 17 advances 8 + 17 + 1 =
        // 26.
        at += 8 + size + size % 2;
    }
    return {};
}

}  // namespace support
