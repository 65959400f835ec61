#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vernoa {

// Tells a real key press from the presses a held key repeats by itself. The X server reports a
// held key in one of two ways: with "detectable auto-repeat" (which Qt asks for) as presses
// without releases in between, otherwise as release/press pairs that carry the same time stamp.
// Both count as repeats here. Keys are X keycodes, times X server milliseconds.
class KeyRepeatFilter
{
public:
    // A press of `key` at `time`: true for a new press, false for a repeat.
    bool press(std::uint32_t key, std::uint32_t time);
    // A release of `key` at `time`: true when the key had been seen going down.
    bool release(std::uint32_t key, std::uint32_t time);
    // Forgets every key (after the keys being watched changed).
    void reset();

private:
    struct Release
    {
        std::uint32_t key;
        std::uint32_t time;
    };
    std::vector<std::uint32_t> m_down;
    std::optional<Release> m_lastRelease;
};

} // namespace vernoa
