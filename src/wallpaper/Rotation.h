#pragma once

#include "common/RandomBetween.h"

#include <cstdint>
#include <vector>

namespace vernoa {

// Rotation order of the pictures: the "順序" choice.
enum class ChangeOrder : std::int16_t
{
    Ascending = 1,
    Descending = 2,
    Random = 3
};

// Which picture comes next. The random order shows every picture of the folder once before any
// comes again and never picks the one on screen; the flags remember what this cycle showed.
class Rotation
{
public:
    // A new folder list (or the same one reloaded): a fresh cycle for `count` entries.
    void reset(int count);
    // The same folder's list read again after pictures were added or removed: entry i of the
    // new list was entry `previous[i]` of the old one, or is new (-1). The cycle goes on: each
    // remaining entry keeps its flag, a new one has not been shown yet.
    void follow(const std::vector<int>& previous);
    int count() const { return m_count; }
    const std::vector<bool>& usedFlags() const { return m_used; }

    // The next selection index from `index` (-1 for none) by `order`. Callers make sure the
    // list is not empty. Random picks set their entry's flag; a full cycle clears them all.
    int advance(int index, ChangeOrder order);

    RandomGenerator& generator() { return m_generator; }

private:
    int advanceRandom(int index);

    int m_count = 0;
    std::vector<bool> m_used = std::vector<bool>(1, false);
    RandomGenerator m_generator{systemTimerReading()};
};

} // namespace vernoa
