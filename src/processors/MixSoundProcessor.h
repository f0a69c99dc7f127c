// CMixSoundProcessor: mixes two 16-bit streams of one format: the first input is the ordinary
// feed, the second the second feed of the base. out = ((1 - r) * s1 * in1 + r * s2 * in2) * gain
// with r the record's ratio (the share of the second input), limited to the 16-bit range with a
// clipping flag. The mix ends with the shorter input. Bypass passes the second input when the
// ratio is above 0.5, else the first.
#pragma once

#include "core/DoubleFeedSoundProcessor.h"
#include "processors/MixParams.h"

#include <vector>

class CMixSoundProcessor : public CDoubleFeedSoundProcessor {
  DECLARE_SERIAL(CMixSoundProcessor)
 public:
  enum { STEP_FRAMES = 512 };

  CMixSoundProcessor() = default;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 28; }
  CProcessParams* CreateParameters() override { return new CMixParams; }
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;

  BOOL GetClipped() const { return m_bClipped; }
  void SetClipped(BOOL bClipped) { m_bClipped = bClipped; }

  // One mixed sample: the formula, truncated toward zero and limited; bClipped set on a limit.
  static SHORT MixSample(int a, int b, const CMixParams& params, BOOL& bClipped);

 private:
  std::atomic<BOOL> m_bClipped{FALSE};
  CMixParams m_params;
  std::vector<SHORT> m_first, m_second, m_out;
};

CSoundProcessor* StartMixProcessor();
