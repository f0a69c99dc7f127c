// The frame transfers a block engine makes during its run. The engine I/O base provides them
// in file mode (source and destination wave files) and port mode (a processor's call-backs).
#pragma once

#include "platform/base/WinTypes.h"

// The engines take mono and stereo PCM of 8 or 16 bits; each refuses anything else at its start.
inline bool IsEngineFormat(int nChannels, int nBitsPerSample)
{
  return (nChannels == 1 || nChannels == 2) && (nBitsPerSample == 8 || nBitsPerSample == 16);
}

// An engine's work on a contiguous run of frames, input to output of the same frame size.
typedef void (*ENGINE_FRAMES_PROC)(const void* pIn, void* pOut, int nFrames, void* pContext);

class CEngineIO {
 public:
  virtual ~CEngineIO() = default;

  // Fills the buffer with up to nFrames interleaved input frames; returns the frames
  // delivered, 0 at the end of the input, -1 when the source failed. May throw the
  // integer stop code of a processor.
  virtual int Read(void* pBuffer, int nFrames) = 0;
  // Takes nFrames output frames; returns the frames taken.
  virtual int Write(const void* pBuffer, int nFrames) = 0;
  // Read, the work and Write without the copies: pfnFrames runs, in order, over contiguous runs
  // of up to nFrames input frames where the I/O holds them, writing straight into its output.
  // Returns the frames done, 0 at the end of the input, -1 when the I/O does not offer it. May
  // throw the integer stop code of a processor.
  virtual int Transform(int nFrames, ENGINE_FRAMES_PROC pfnFrames, void* pContext) { return -1; }
  // The input format; left unchanged when none is known.
  virtual void GetInputFormat(WAVEFORMATEX& format) = 0;
  // The port's engine lock around one block (none in file mode).
  virtual void LockBlock() {}
  virtual void UnlockBlock() {}
};

// Holds the engine lock of an I/O for one block.
class CEngineBlockLock {
 public:
  explicit CEngineBlockLock(CEngineIO& io) : m_io(io) { m_io.LockBlock(); }
  ~CEngineBlockLock() { m_io.UnlockBlock(); }
  CEngineBlockLock(const CEngineBlockLock&) = delete;
  CEngineBlockLock& operator=(const CEngineBlockLock&) = delete;

 private:
  CEngineIO& m_io;
};
