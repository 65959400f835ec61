#pragma once

namespace vernoa {

// Gives the memory freed after a composition back to the system. The C library keeps freed
// blocks for reuse, and the worker thread's arena held a decoded picture and a screen-sized
// canvas: a program that idles all day in the tray should not keep them.
void releaseFreedMemory();

// Large blocks (decoded pictures, canvases) always get memory of their own, given back as soon
// as they are freed. Without this the C library raises its threshold after the first large block
// and keeps later ones in the heap, where a hidden program would hold them all day. Called once,
// at the start of the program.
void returnLargeBlocksToTheSystem();

} // namespace vernoa
