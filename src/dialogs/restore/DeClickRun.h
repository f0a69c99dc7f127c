// The DeClick runs of a source wave window: DeClick over the whole file, the visible part or the
// block (the result and detection files reconciled with the source first), the test run's short
// range, Duplicate and ReTouch. The frame has taken the source and prepared the default names.
#pragma once

#include "platform/base/WinTypes.h"
#include "restoration/DeClickParams.h"

class CWaveWnd;

enum { DECLICK_RECORD_SIZE = 44 };

// Restore > DeClick and Restore > Test > DeClick on the window.
void OnRestoreDeClick(CWaveWnd* pWnd);
void OnTestDeClick(CWaveWnd* pWnd);
// The run; nFirst, nLast -1 (the scope chosen in the dialog decides the range).
void RunDeClick(CWaveWnd* pWnd, int nFirst, int nLast);
// Frames nFirst..nLast of the window's file into the named files (the output holds them at their
// own places, silence before) with the program-wide record; FALSE when the run failed or was stopped.
BOOL RunDeClickRange(CWaveWnd* pWnd, int nFirst, int nLast, LPCSTR lpszOutput, LPCSTR lpszDetection);
// Restore > Duplicate: a copy of the file as the result, with an empty detection file on request.
void OnRestoreDuplicate(CWaveWnd* pWnd);
// Restore > ReTouch: the marks of the detection file repaired again into the result.
void OnRestoreReTouch(CWaveWnd* pWnd);

// The history record of a DeClick run (kind 21, little-endian).
void MakeDeClickRecord(const CDeClickParams& params, const CDeClickResults& results, BOOL bStereo,
                       BYTE record[DECLICK_RECORD_SIZE]);
