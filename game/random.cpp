/*
 * Reseeds the Mersenne Twister from milliseconds since UTC midnight, then draws uniform colour
 * indices 0..3.
 */
#include "random.h"

namespace game {

void ClockRandom::reseed() {
    using namespace std::chrono;
    const auto sinceMidnight = clock_().time_since_epoch() % days{1};
    engine_.seed(
        static_cast<std::mt19937::result_type>(duration_cast<milliseconds>(sinceMidnight).count()));
    // Clears cached distribution state, so draws after a reseed depend only on the seed.
    colour_.reset();
}

int ClockRandom::draw() { return colour_(engine_); }

}  // namespace game
