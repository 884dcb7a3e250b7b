#pragma once
// The program's one source of random numbers (scrambler prefixes, padding digits): seeded
// once per process, never re-seeded per call, so two calls within one clock tick still
// differ. Tests replace the seed to get repeatable sequences.

#include <cstdint>

namespace random_source {

// A uniformly distributed number from 0 to bound - 1 (bound > 0). Thread-safe.
std::uint32_t below(std::uint32_t bound);

// Restarts the sequence from a fixed seed (tests only).
void reseedForTests(std::uint64_t seed);

} // namespace random_source
