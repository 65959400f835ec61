#include "Rotation.h"

#include <algorithm>
#include <utility>

namespace vernoa {

void Rotation::reset(int count)
{
    m_count = std::max(count, 0);
    m_used.assign(static_cast<std::size_t>(std::max(m_count - 1, 0)) + 1, false);
}

void Rotation::follow(const std::vector<int>& previous)
{
    const std::vector<bool> before = std::exchange(m_used, {});
    reset(static_cast<int>(previous.size()));
    for (std::size_t i = 0; i < previous.size(); ++i) {
        const int old = previous[i];
        if (old >= 0 && old < static_cast<int>(before.size()))
            m_used[i] = before[static_cast<std::size_t>(old)];
    }
}

int Rotation::advance(int index, ChangeOrder order)
{
    if (m_count <= 0)
        return -1;
    switch (order) {
    case ChangeOrder::Ascending:
        // From the last entry round to the first; from no selection to the first.
        return index + 1 >= m_count ? 0 : index + 1;
    case ChangeOrder::Descending:
        // From the first entry round to the last; from no selection (-1) to the last too.
        return index > 0 && index <= m_count ? index - 1 : m_count - 1;
    case ChangeOrder::Random:
        return advanceRandom(index);
    }
    return index;
}

int Rotation::advanceRandom(int index)
{
    auto isCandidate = [&](int c) {
        return !m_used[static_cast<std::size_t>(c)] && c != index;
    };
    auto anyCandidate = [&] {
        for (int c = 0; c < m_count; ++c) {
            if (isCandidate(c))
                return true;
        }
        return false;
    };
    // With no entry left to pick (one entry only, or the user picked the last unused entry by
    // hand), drawing until a candidate turns up would never end: start a new cycle instead, and
    // a single entry is simply shown again.
    if (!anyCandidate()) {
        std::fill(m_used.begin(), m_used.end(), false);
        if (!anyCandidate()) {
            m_used[0] = false;
            return 0;
        }
    }
    int c = 0;
    do {
        c = randomBetween(0, m_count - 1, m_generator);
    } while (c >= m_count || !isCandidate(c));

    m_used[static_cast<std::size_t>(c)] = true;
    if (std::all_of(m_used.begin(), m_used.begin() + m_count, [](bool used) { return used; }))
        std::fill(m_used.begin(), m_used.end(), false);
    return c;
}

} // namespace vernoa
