// Test hook on the memory blocks VirtualAlloc gives: a system slow to give a page its memory.
#pragma once

#include "platform/base/Memory.h"
#include "platform/base/WinTypes.h"

// Test hook: the pages of the blocks of nHoldBlocksFrom bytes and more that VirtualAlloc gives from now
// on hold each first touch (the thread stops there, as where the system is slow to find and clear a
// large page) until the hook is set again without it. FALSE when the system offers no way to do it
// (nothing is held then).
struct OrvaMemoryFaults {
  SIZE_T nHoldBlocksFrom = 0;  // 0: none
};
BOOL OrvaSetMemoryFaults(const OrvaMemoryFaults& faults);
// The first touches the hook holds now.
int OrvaHeldFirstTouches();

// For VirtualAlloc: the block [p, p + nLength) was just mapped.
void OrvaWatchNewBlock(void* p, SIZE_T nLength);
