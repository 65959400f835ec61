#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vernoa {

// An xcb reply is the caller's to free(); held in this, it goes with its scope.
struct XcbFree
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// The server has RandR at version 1.`minor` or a later one.
bool hasRandr(xcb_connection_t* c, std::uint32_t minor);

} // namespace vernoa
