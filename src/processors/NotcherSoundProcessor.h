// CNotcherSoundProcessor: the DeHum notch bank on a stream. Each step reads one block (the
// record's block length, in whole frames within [one frame, 4096 bytes], fixed when the bank
// is made); a new record reaches the stream at its next step, which fades over to it.
#pragma once

#include "core/SoundProcessor.h"
#include "dsp/FrameHistory.h"
#include "processors/NotcherParams.h"

#include <atomic>
#include <memory>
#include <mutex>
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

  // Frames over which a new record takes over from the design heard.
  enum { FADE_FRAMES = 2048 };

 private:
  BOOL FilterLead(int nFrames, int nAlign);
  void FilterStep(const BYTE* pIn, int nRead, int nAlign);
  // Designs the record into the other bank, warmed over the input kept, and starts the fade.
  void TakeUpdate(int nAlign);

  std::unique_ptr<CNotchBank> m_pBank, m_pNextBank;
  BOOL m_bStartFromSignal = FALSE;
  std::mutex m_paramsMutex;  // guards the record and the flag of a new one
  CNotcherParams m_params;
  std::atomic<bool> m_bUpdate{false};
  int m_nStepBytes = CNotcherParams::MAX_BLOCK_BYTES;
  std::vector<BYTE> m_in, m_out, m_fade;
  CFrameHistory m_history;  // the last second of input
  int m_nFadeDone = -1;     // frames of the fade to the other bank done; -1: no fade
};

CSoundProcessor* StartNotcherProcessor();
// The notcher of a run from a file: it starts its notches from the file's first seconds.
CSoundProcessor* StartFileNotcherProcessor();
const char* GetDeHumName();
