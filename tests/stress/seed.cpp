/*
 * Reads a stress run's seed and action count from the environment, and reports which counted
 * events a run never met. Each result is printed and recorded as a test property, so a run can be
 * repeated and its gaps seen.
 */
#include "seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace stress {

std::uint64_t seed() {
    std::uint64_t value = 0;
    if (const char* given = std::getenv("MELQUAD_STRESS_SEED"); given && *given)
        value = std::stoull(given);
    else
        value = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    std::cout << "seed " << value << " (MELQUAD_STRESS_SEED=" << value << " repeats this run)"
              << std::endl;
    testing::Test::RecordProperty("seed", std::to_string(value));
    return value;
}

long countFromEnv(const char* name, long fallback) {
    const char* given = std::getenv(name);
    // An empty variable counts as unset; std::stol throws on text that is not a number.
    return given && *given ? std::stol(given) : fallback;
}

void reportUnreached(std::initializer_list<std::pair<const char*, long>> counts) {
    std::string unreached;
    for (const auto& [what, count] : counts)
        if (count == 0) unreached += (unreached.empty() ? "" : ", ") + std::string(what);
    if (unreached.empty()) return;
    std::cout << "this run reached no " << unreached << "\n";
    testing::Test::RecordProperty("unreached", unreached);
}

}  // namespace stress
