// CSourceTap: the input frames of a processor kept by their number in the stream, so that an
// on-line preview can hand its sink the source in place of the processor's output, frame for frame,
// while the processor goes on working. For processors whose output frame n is made from input
// frame n (same length, same frame size). Used under the processor's buffer lock.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

class CWaveBuffer;

class CSourceTap {
 public:
  // Room for the last nFrames frames of nAlign bytes; the stream counts start at 0.
  void Allocate(int nFrames, int nAlign);
  BOOL IsOn() const { return !m_ring.empty(); }
  // The stream starts again from frame 0 (a second pass).
  void Restart();
  // The frames of the buffer from frame nFirst to its end (those a feed just added) are the next
  // frames of the input stream. The buffer's position is left after them.
  void Keep(CWaveBuffer& input, int nFirst);
  // Overwrites the frames held in the output buffer, the output stream's frames from the number of
  // those passed on, with the input frames of the same numbers where they are still kept.
  void Replace(CWaveBuffer& output);
  // nFrames frames of the output went on to the sink.
  void Passed(int nFrames) { m_nOut += nFrames; }

 private:
  void CopyOut(LONGLONG nFrame, BYTE* pOut, int nFrames) const;

  std::vector<BYTE> m_ring;
  int m_nFrames = 0;
  int m_nAlign = 0;
  LONGLONG m_nIn = 0;   // input frames kept so far
  LONGLONG m_nOut = 0;  // output frames passed on so far
};
