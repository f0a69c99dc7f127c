// CDeClickSoundProcessor: the DeClick engine on a stream: a CDeClickEngine for mono input, a
// CDeClickStereoEngine pair for stereo, both in port mode. The input buffer keeps enough history
// behind the read position for the pair's backward seeks of up to 18431 frames.
#pragma once

#include "core/SoundProcessor.h"
#include "processors/DeClickProcessParams.h"

#include <memory>
#include <mutex>

class CEngineRestoreIO;
class CRestoreEngine;
class CRestoreCore;

class CDeClickSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CDeClickSoundProcessor)
 public:
  enum { SEEK_BACK_FRAMES = 18432, LATENCY_FRAMES = 16384 };

  CDeClickSoundProcessor();
  ~CDeClickSoundProcessor() override;

  int Process() override;
  // Copies the record; the live fields (mode, detection switch, smoothing, threshold,
  // post-filter factor, alarm length) reach a running engine at its next port call. FALSE when
  // there is no engine yet.
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 58; }
  CProcessParams* CreateParameters() override { return new CDeClickProcessParams; }
  // Makes the engine for the input's channels; sizes the history and enlarges the input buffer
  // to it plus one feed transfer. 0 for more than two channels or without an engine.
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  // Bypass switches detection, smoothing and post-filter off and restores the record after.
  void SetBypass(BOOL bBypass) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  int GetLatency() override { return LATENCY_FRAMES; }
  int PortRead(void* pFrames, int nFrames) override;
  int PortWrite(const void* pFrames, int nFrames) override;
  // After the end of the input (or a stop) a seek ends the engine as a read would.
  int SeekInput(int nFrame, int nOrigin) override;

  BOOL HasEngine() const { return m_pEngine != nullptr; }
  CDeClickResults GetResults() const { return m_results; }

 private:
  // Hands the pending live fields to the channel cores (processor thread, between blocks).
  void ApplyLiveFields();
  void ForEachCore(void (*pfn)(CRestoreCore&, const CDeClickParams&), const CDeClickParams& params);

  std::unique_ptr<CEngineRestoreIO> m_pIO;
  std::unique_ptr<CRestoreEngine> m_pEngine;
  std::mutex m_paramsMutex;  // guards m_params, m_saved and the pending flag
  CDeClickParams m_params;
  CDeClickParams m_saved;
  CDeClickResults m_results;
  bool m_bLivePending = false;
};

CSoundProcessor* StartDeClickProcessor();
const char* GetDeClickProcessName();
