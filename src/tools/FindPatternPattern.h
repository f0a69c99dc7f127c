// CFindPatternPattern: one named reference pattern of the Find pattern library (up to 500 samples of one
// channel), archived as its count, its name and its samples.
#pragma once

#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CFindPatternPattern : public CObject {
  DECLARE_SERIAL(CFindPatternPattern)
 public:
  enum { MAX_SAMPLES = 500 };
  CFindPatternPattern() = default;
  // A stored count outside 0..500 ends the load with an archive exception (a damaged library).
  void Serialize(CArchive& ar) override;

  DWORD m_nCount = 0;
  CString m_strName;
  SHORT m_samples[MAX_SAMPLES] = {};
};
