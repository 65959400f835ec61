#pragma once

#include <cstdint>

namespace vernoa {

// The pseudo-random generator behind the random rotation. Every draw first stirs the state
// with a reading of the system timer: the sequence is not restarted, so two draws within the
// same timer tick still differ.
class RandomGenerator
{
public:
    explicit RandomGenerator(std::uint64_t seed = 0x9E3779B97F4A7C15ull) : m_state(seed) {}

    void stir(std::uint64_t timerReading);
    // 0 <= r < 1, single precision.
    float nextUnit();

private:
    std::uint64_t next();
    std::uint64_t m_state;
};

// A reading of a fast system timer (nanoseconds of a monotonic clock).
std::uint64_t systemTimerReading();

// An integer from low to high inclusive; low and high both 0 count as 0 to 1, the classic rule.
// The generator is stirred with `timerReading` first.
std::int32_t randomBetween(std::int32_t low, std::int32_t high, RandomGenerator& generator,
                           std::uint64_t timerReading = systemTimerReading());

} // namespace vernoa
