#pragma once

#include <span>

namespace media {

// Integrated loudness in LUFS of a mono signal (full scale at 1.0), as ITU-R BS.1770 defines it:
// K-weighted, over 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU below the mean.
// Blocks that would run past the end are not measured, so a signal shorter than one block has
// none and measures -infinity.
double integratedLoudness(std::span<const double> samples, double rate);

}  // namespace media
