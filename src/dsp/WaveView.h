// What the spectrum job and the noiseprint estimation read of a wave window: its file's path,
// format, length and stored frames, its block and its cursor. The wave window provides it.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWaveFile;

class CWaveView {
 public:
  virtual ~CWaveView() = default;

  virtual WORD GetChannels() const = 0;
  virtual WORD GetBitsPerSample() const = 0;
  virtual DWORD GetSampleRate() const = 0;
  // Frames in the file.
  virtual LONG GetLength() const = 0;
  // Reads frames as stored (8-bit samples as unsigned bytes) from a frame index; returns the
  // frames read, or -1 when the file failed.
  virtual int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) = 0;
  // The selected block (start -1 without one) and the cursor's frame.
  virtual void GetBlock(LONG& nStart, LONG& nEnd) const = 0;
  virtual LONG GetCursor() const = 0;
  // The file's path; empty for a view of frames that no file holds.
  virtual CString GetPathName() const { return CString(); }
  // The open file the view shows; NULL for a view of frames that no file holds.
  virtual CWaveFile* GetWaveFile() const { return nullptr; }
};
