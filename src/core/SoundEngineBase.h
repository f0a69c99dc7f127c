// The I/O base of the block engines. In file mode an engine reads a source wave file and writes a
// destination wave file; in port mode, which a sound processor switches on by filling the port, every
// transfer goes through the processor's call-backs. Frames are 16-bit interleaved. A call-back may
// throw an integer to stop the engine; it passes through the base unchanged.
#pragma once

#include "core/CountedLock.h"
#include "core/WaveFile.h"

typedef int (*PORT_READ_PROC)(void* pBuffer, int nFrames, void* pUser);
typedef int (*PORT_WRITE_PROC)(const void* pBuffer, int nFrames, void* pUser);
// nOrigin 0 absolute, 1 relative.
typedef int (*PORT_SEEK_PROC)(int nFrame, int nOrigin, void* pUser);
typedef int (*PORT_POSITION_PROC)(void* pUser);
typedef void (*PORT_HEADER_PROC)(CWaveHeader& header, void* pUser);
// The engine's work on a contiguous run of frames, input to output of the same frame size.
typedef void (*PORT_FRAMES_PROC)(const void* pIn, void* pOut, int nFrames, void* pContext);
// Runs the work over up to nFrames frames where the processor's buffers hold them: the frames
// done, 0 at the end, -1 when the buffers cannot be lent (the engine then reads and writes).
typedef int (*PORT_TRANSFORM_PROC)(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext, void* pUser);

// Filled whole by the processor that runs the engine.
struct CStreamPort {
  BOOL m_bActive;
  CCountedLock* m_pLock;  // the processor's engine lock, or NULL
  void* m_pUser;          // handed to every call-back
  PORT_READ_PROC m_pfnRead;
  PORT_WRITE_PROC m_pfnWrite;
  PORT_SEEK_PROC m_pfnSeekInput;
  PORT_SEEK_PROC m_pfnSeekOutput;
  PORT_POSITION_PROC m_pfnGetInputPos;
  PORT_POSITION_PROC m_pfnGetOutputPos;
  PORT_HEADER_PROC m_pfnGetInputHeader;
  PORT_TRANSFORM_PROC m_pfnTransform;  // NULL: the engine reads and writes
};

class CSoundEngineBase {
 public:
  CSoundEngineBase();
  virtual ~CSoundEngineBase();

  // Frames read (0 at the end or without a read call-back, -1 from a failing file).
  int Read(void* pBuffer, int nFrames);
  int Write(const void* pBuffer, int nFrames);
  // The port's transform; -1 in file mode or without one.
  int Transform(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext);
  int SeekInput(int nFrame, int nOrigin);
  void SeekOutput(int nFrame, int nOrigin);
  // Leaves the record unchanged when the format cannot be had.
  void GetInputFormat(CWaveHeader& header);
  BOOL HasFeedAndSink() const { return !m_port.m_bActive; }
  BOOL IsCallbackMode() const { return m_port.m_bActive; }

  CWaveFile* m_pSource;
  CWaveFile* m_pDest;
  CStreamPort m_port;
};
