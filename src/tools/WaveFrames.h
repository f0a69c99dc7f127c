// 16-bit frame access to a wave file for the editing tools: 8-bit files are widened on the way in
// and narrowed on the way out; the file's own conversion setting is kept.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveFile;

// Reads nCount frames from nFirst into pFrames (channels interleaved); frames past the end of the file
// read as 0. Returns the frames read from the file.
int ReadFrames16(CWaveFile& file, int nFirst, int nCount, SHORT* pFrames);
// Writes nCount frames at nFirst; FALSE on a short write.
BOOL WriteFrames16(CWaveFile& file, int nFirst, int nCount, const SHORT* pFrames);
