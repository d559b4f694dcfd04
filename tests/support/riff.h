#pragma once

#include <cstdint>
#include <span>

namespace support {

// The bytes of a RIFF WAVE image's data chunk: empty when there is none, cut short when the
// image is.
std::span<const std::uint8_t> dataChunk(std::span<const std::uint8_t> wave);

}  // namespace support
