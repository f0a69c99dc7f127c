// CEqualizerSoundProcessor: the graphic-equalizer engine on a stream in port mode. The engine
// takes the engine lock around each block of 4096 frames, so new gains apply from the next
// block; it ends on a short read, a failed write or its own stop flag (unchecked port).
#pragma once

#include "core/SoundProcessor.h"
#include "processors/EqualizerParams.h"

#include <memory>
#include <mutex>

class CEqualizerSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CEqualizerSoundProcessor)
 public:
  CEqualizerSoundProcessor() = default;
  ~CEqualizerSoundProcessor() override;

  int Process() override;
  void Stop() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 30; }
  CProcessParams* CreateParameters() override { return new CEqualizerParams; }
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  void SetBypass(BOOL bBypass) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  int GetLatency() override { return 4096; }

  // The engine's clip flag (the page's lamp); FALSE without an engine.
  BOOL GetClipped() const;
  void ClearClipped();

 private:
  std::unique_ptr<CEqualizerEngine> m_pEngine;
  std::mutex m_paramsMutex;  // guards the record
  CEqualizerParams m_params;
};

CSoundProcessor* StartEqualizerProcessor();
const char* GetEqualizerProcessName();
