// CNotcherSoundProcessor: the DeHum notch bank on a stream. Each step reads one block (the
// record's block length, in whole frames within [one frame, 4096 bytes], fixed when the bank
// is made) under the engine lock, so a new record reaches the bank between two blocks.
#pragma once

#include "core/SoundProcessor.h"
#include "processors/NotcherParams.h"

#include <memory>
#include <vector>

class CNotchBank;

class CNotcherSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CNotcherSoundProcessor)
 public:
  CNotcherSoundProcessor();
  ~CNotcherSoundProcessor() override;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 36; }
  CProcessParams* CreateParameters() override { return new CNotcherParams; }
  // Makes the bank from the format and the record (base frequency truncated to whole hertz).
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  // Variant 0 the comb-filter page, 1 the single-notch page.
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;

  const CNotchBank* GetBank() const { return m_pBank.get(); }
  // Frames read per step.
  int GetStepFrames() const;
  // With TRUE each run first reads the stream's first LEAD_SECONDS and starts the notches from
  // the hum it holds (CNotchBank::StartFromSignal), so the result has no hum fading out at its
  // start. Off for a live stream, which it would hold back by that much.
  void SetStartFromSignal(BOOL bStart) { m_bStartFromSignal = bStart; }
  BOOL StartsFromSignal() override { return m_bStartFromSignal; }
  enum { LEAD_SECONDS = 2 };

 private:
  BOOL FilterLead(int nFrames, int nAlign);

  std::unique_ptr<CNotchBank> m_pBank;
  BOOL m_bStartFromSignal = FALSE;
  CNotcherParams m_params;
  int m_nStepBytes = CNotcherParams::MAX_BLOCK_BYTES;
  std::vector<BYTE> m_in, m_out;
};

CSoundProcessor* StartNotcherProcessor();
// The notcher of a run from a file: it starts its notches from the file's first seconds.
CSoundProcessor* StartFileNotcherProcessor();
const char* GetDeHumName();
