// The resampling run that Trim length and Adjust RPM rate share, and the opening of a command's
// result as the new destination.
#pragma once

#include "dialogs/process/RunResult.h"
#include "platform/base/WinTypes.h"

class CWaveFile;
class CWaveWnd;
class CWaveHeader;

// Frames nFirst..nEnd-1 of the window's file converted at nRate into the destination (nFrames output
// frames, or -1 as the rates give); bTiming shows the processing time / play time ratio. TRUE when
// the run was complete.
BOOL ResampleRun(CWaveWnd* pSource, int nFirst, int nEnd, CWaveFile& destination, int nRate, int nOrder,
                 BOOL bTiming, int nFrames);
// The whole of the window's file resampled into a new file at lpszDestination with the source's
// header (as ResampleRun), which then declares nDeclaredRate. Windows showing the destination are
// closed first; a failed run removes a result it began that holds no frame. Done when complete.
CRunResult ResampleToFile(CWaveWnd* pSource, LPCSTR lpszDestination, const CWaveHeader& header, int nRate,
                          int nOrder, int nFrames, int nDeclaredRate);
// The window showing the file is reloaded, or the file opened; it becomes the destination and is
// activated.
void OpenProcessResult(LPCSTR lpszPath);
