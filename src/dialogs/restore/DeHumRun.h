// The DeHum runs of a source wave window: the notcher processor over the whole file, or over the
// visible part or the block with 40000 frames of run-in and run-out read around it where the file
// has them (only the range itself is written, into a copy of the source), in one pass or, for linear
// phase, in two through a time-reversed temporary file. RunDeHumWithParams is the Toolbox notch
// filter's single notch on the same runs.
#pragma once

#include "core/ProcessRunner.h"
#include "dialogs/filters/FilterRun.h"
#include "dialogs/process/RunResult.h"
#include "platform/base/WinTypes.h"
#include "processors/NotcherParams.h"

class CWaveWnd;

enum { DEHUM_MARGIN = 40000, DEHUM_RECORD_SIZE = 36, DEHUM_CANNOT_CREATE = 5408 };

// The Toolbox notch filter's settings: frequency, 3-dB rejection band (Hz), linear phase.
using NOTCHRECORD = NotchSettings;

// The program-wide notch filter settings (the last single notch run), the notch's last used.
extern NOTCHRECORD& g_notchSettings;

// The notcher's record of a single notch: its bandwidth in percent of the frequency.
CNotcherParams MakeNotchParams(const NOTCHRECORD& notch);

// The runner's source range, write window and sink start for frames nFirst..nLast (inclusive) of a
// file of nLength frames: the range read with DEHUM_MARGIN frames either side where the file has them,
// written from the first frame read, only the range itself kept.
void SetDeHumRange(CProcessRunner& runner, int nFirst, int nLast, int nLength);

// The runner's notcher with the record (the bandwidth as the user gave it; halved here for linear
// phase) from one file into another, in two passes for linear phase; the runner's result (0 done).
int RunDeHumPasses(CProcessRunner& runner, const CNotcherParams& params, LPCSTR lpszSource,
                   LPCSTR lpszDestination, BOOL bProgress, RUNPROGRESSPROC pfnProgress);

// The notcher with the record (the bandwidth as the user gave it; halved here for linear phase) over
// frames nFirst..nLast of the window's file into the destination: nFirst -1 the whole file (the
// destination made anew), otherwise the range written into a copy of the source (a failure of
// DEHUM_CANNOT_CREATE when the copy cannot be made). With bProgress the percent dialog is shown.
// Nothing is reported here.
CRunResult RunDeHum(CWaveWnd* pWnd, const CNotcherParams& params, int nFirst, int nLast,
                    LPCSTR lpszDestination, BOOL bProgress);

// The notcher with the record over frames nFirst..nLast of the window's file into a new file whose
// frame 0 is nFirst (no run-in, nothing else written), with the percent dialog. Nothing reported.
CRunResult RunDeHumStretch(CWaveWnd* pWnd, const CNotcherParams& params, int nFirst, int nLast,
                           LPCSTR lpszDestination);

// A single notch of the record (stored as the program-wide notch settings) over the whole file or
// the block (nFirst = nLast = -1; a whole-file run shows its result), or over frames nFirst..nLast
// into a new file whose frame 0 is nFirst (an audition). 0, or -1 after "Cannot create file."; the
// outcome goes to pOutcome when given.
int RunDeHumWithParams(CWaveWnd* pWnd, const NOTCHRECORD& notch, int nFirst, int nLast,
                       LPCSTR lpszDestination, CRunResult::EOutcome* pOutcome = nullptr);

// The history record of kind 22: four unused bytes, then the record's fields, little-endian.
void MakeDeHumRecord(const CNotcherParams& params, BYTE record[DEHUM_RECORD_SIZE]);
