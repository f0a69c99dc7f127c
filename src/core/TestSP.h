// CTestSP: a small test processor that repeats every 16-bit sample n times (n = 2), lengthening a
// mono 16-bit stream n times.
#pragma once

#include "core/SoundProcessor.h"

class CTestSP : public CSoundProcessor {
  DECLARE_SERIAL(CTestSP)
 public:
  int Process() override;

  LONG m_nRepeat = 2;
};
