#include "KeyRepeatFilter.h"

#include <algorithm>

namespace vernoa {

bool KeyRepeatFilter::press(std::uint32_t key, std::uint32_t time)
{
    const bool down = std::find(m_down.begin(), m_down.end(), key) != m_down.end();
    if (down)
        return false; // detectable auto-repeat: another press while the key is held
    m_down.push_back(key);
    // Without detectable auto-repeat the server sends a release and a press of the same moment.
    const bool repeat = m_lastRelease && m_lastRelease->key == key && m_lastRelease->time == time;
    return !repeat;
}

bool KeyRepeatFilter::release(std::uint32_t key, std::uint32_t time)
{
    const auto it = std::find(m_down.begin(), m_down.end(), key);
    if (it == m_down.end())
        return false;
    m_down.erase(it);
    m_lastRelease = Release{key, time};
    return true;
}

void KeyRepeatFilter::reset()
{
    m_down.clear();
    m_lastRelease.reset();
}

} // namespace vernoa
