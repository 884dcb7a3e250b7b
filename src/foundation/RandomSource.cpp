/*
 * Serves random numbers from one engine, guarded by a mutex.
 */
#include "RandomSource.h"

#include <mutex>
#include <random>

namespace random_source {
namespace {

struct Source {
    std::mutex mutex;
    std::mt19937_64 engine{std::random_device{}()};
};

Source& source() {
    // Built on first use, and the language makes that initialisation thread-safe.
    static Source s;
    return s;
}

} // namespace

std::uint32_t below(std::uint32_t bound) {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    // The distribution includes its upper end, hence bound - 1.
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(s.engine);
}

void reseedForTests(std::uint64_t seed) {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed);
}

} // namespace random_source
