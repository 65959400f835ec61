/*
 * Draws integers in an inclusive range from one 64-bit state, which each draw first mixes with a
 * timer reading. stir XORs the mixed timer reading into the state. next advances the state by a
 * fixed step and mixes the result. nextUnit keeps the top 24 bits as a float in [0, 1).
 */
#include "RandomBetween.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vernoa {

namespace {
std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

void RandomGenerator::stir(std::uint64_t timerReading)
{
    m_state ^= splitMix(timerReading);
}

std::uint64_t RandomGenerator::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    return splitMix(m_state);
}

float RandomGenerator::nextUnit()
{
    // 24 random bits: every value is exact in single precision and below 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

std::uint64_t systemTimerReading()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::int32_t randomBetween(std::int32_t low, std::int32_t high, RandomGenerator& generator,
                           std::uint64_t timerReading)
{
    if (low == 0 && high == 0)
        high = 1;
    generator.stir(timerReading);
    const double r = generator.nextUnit();
    // The span is computed in double so that the widest range, -2147483648 to 2147483647, reaches
    // 2^32 without overflow. For example, 1 to 6 with r = 0.5 gives floor(6 * 0.5 + 1) = 4.
    const double span = static_cast<double>(high) - static_cast<double>(low) + 1.0;
    auto value = static_cast<std::int64_t>(std::floor(span * r + low));
    // Guards a reversed range; in range the formula never leaves [low, high].
    if (value < std::min(low, high))
        value = std::min(low, high);
    if (value > std::max(low, high))
        value = std::max(low, high);
    return static_cast<std::int32_t>(value);
}

} // namespace vernoa
