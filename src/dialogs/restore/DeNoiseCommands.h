// The DeHiss and DeNoise commands of the frame and of the source window, and the noiseprint studio.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveWnd;
class CWnd;

// The run forms on the source window with the destination the frame prepared; the dialog's run
// result (0 done, -1 stopped, 1 failed or cancelled).
int RestoreDeHiss(CWaveWnd* pSource, LPCSTR lpszDestination);
int RestoreDeNoise(CWaveWnd* pSource, LPCSTR lpszDestination);
// The test-run forms on the source window.
void TestDeHiss(CWaveWnd* pSource);
void TestDeNoise(CWaveWnd* pSource);
// The DeNoise test run with the noiseprint manager on top.
BOOL RunNoiseStudio(CWaveWnd* pSource, CWnd* pParent);

// The frame's commands ID_RESTORE_DEHISS, ID_RESTORE_DENOISE, ID_TEST_DEHISS, ID_TEST_DENOISE and
// ID_RESTORE_NOISEPRINT: the source is taken (a message without one), registration offered and the
// destination prepared for a run.
void OnFrameDeHiss();
void OnFrameDeNoise();
void OnFrameTestDeHiss();
void OnFrameTestDeNoise();
void OnFrameNoiseStudio();
