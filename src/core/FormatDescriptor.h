// CFormatDescriptor: the common base of every sample source (feed) and destination (sink) of a
// sound processor: whether it can give a format yet, and that format.
#pragma once

#include "platform/afx/Object.h"
#include "platform/base/WinTypes.h"

class CFormatDescriptor : public CObject {
  DECLARE_DYNCREATE(CFormatDescriptor)
 public:
  // FALSE in the base: no format can be given yet.
  virtual BOOL IsReady() { return FALSE; }
  // Bytes of the format record; 0 in the base, 18 (a WAVEFORMATEX) in the wave feeds and sinks.
  virtual int GetFormatSize() { return 0; }
  // Fills *pFormat (extra size 0) and returns 18; the base writes nothing and returns 0.
  virtual int GetFormat(WAVEFORMATEX* pFormat) { return 0; }
};
