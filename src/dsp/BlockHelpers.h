// Helpers on raw blocks of 8- or 16-bit, mono or interleaved stereo frames.
#pragma once

#include "platform/base/WinTypes.h"

// Reverses the order of the frames in place; the samples of a stereo frame keep their order.
void ReverseBlock(void* pBlock, WORD nFrames, BOOL b16Bit, BOOL bMono);

// Sets the frames of the block to 0 bytes.
void ZeroBlock(void* pBlock, WORD nFrames, BOOL b16Bit, BOOL bMono);

// TRUE when a sample of the block sits at a limit of its format (0 or 255 for 8-bit,
// -32768 or 32767 for 16-bit); both channels of a stereo block are examined.
BOOL BlockHasClippedSamples(const void* pBlock, int nFrames, BOOL b16Bit, BOOL bMono);
