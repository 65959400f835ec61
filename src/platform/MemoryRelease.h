#pragma once

namespace vernoa {

// Gives the memory freed after a composition back to the system. The C library keeps freed
// blocks for reuse, and the worker thread's arena held a decoded picture and a screen-sized
// canvas: a program that idles all day in the tray should not keep them.
void releaseFreedMemory();

} // namespace vernoa
