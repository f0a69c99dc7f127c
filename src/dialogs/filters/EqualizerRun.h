// Toolbox > Equalize: the band layout by the source's rate, the equalizer dialog, and the run of the
// equalizer processor from file to file (the whole file, the selected block inside a copy of the
// source, or a stretch for the dialog's audition), in two passes for linear phase.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWaveWnd;
class CEqualizerParams;

// What the equalizer keeps for the rest of the run besides the band values of the workspace files:
// the overall gain in dB (the dialog's OK) and the linear-phase flag (the command after OK).
struct CEqualizerSettings {
  SHORT m_nGain = 0;
  int m_nLinearPhase = 0;
};
CEqualizerSettings& GetEqualizerSettings();

enum { EQUALIZER_DONE = 0, EQUALIZER_NO_OUTPUT = -1, EQUALIZER_INCOMPLETE = 1, EQUALIZER_UNCHANGED = 2 };

// 8 bands up to 11025 Hz, 9 up to 22050 Hz, 10 above.
int EqualizerBandCountFor(int nRate);
// The records of the two passes of a linear-phase run: each pass applies half of every band
// (toward zero) and the two passes together the whole overall gain (the forward pass the half
// toward zero, the backward pass the rest).
void SplitEqualizerPasses(const CEqualizerParams& full, CEqualizerParams& forward,
                          CEqualizerParams& backward);
// The 24-byte history record of kind 4.
void MakeEqualizerHistoryRecord(int nBands, const int* pBands, int nLinearPhase, BYTE record[24]);

// nFirst = -1: the whole file, or the source's block inside a copy of the source; otherwise the frames
// nFirst..nLast go to the output from its frame 0. EQUALIZER_DONE, EQUALIZER_NO_OUTPUT (the copy
// for a block could not be made; nothing ran), EQUALIZER_INCOMPLETE (cancelled or failed) or
// EQUALIZER_UNCHANGED (two passes stopped before their result was complete: the output is as it was).
int RunEqualizer(CWaveWnd* pSource, int nBands, const int* pBands, int nGain, int nFirst, int nLast,
                 int nLinearPhase, LPCSTR lpszOutput);
// The source window's part of the command: dialog, run, history record, destination.
void DoToolboxEqualize(CWaveWnd* pSource, LPCSTR lpszOutput);
// The frame's part: source, destination, the window's part, the destination activated.
void OnFrameToolboxEqualize();
