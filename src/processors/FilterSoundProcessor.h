// CFilterSoundProcessor: the IIR filter engine (low-pass, high-pass, band-pass, notch,
// band-stop) on a stream in port mode. A record while running (of the same kind or another) is
// posted to the engine, which fades over to the new design; a kind outside 1..5 passes the sound
// through.
#pragma once

#include "core/SoundProcessor.h"
#include "dsp/FilterEngine.h"
#include "processors/FilterParams.h"

#include <memory>
#include <mutex>

class CFilterSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CFilterSoundProcessor)
 public:
  CFilterSoundProcessor() = default;
  ~CFilterSoundProcessor() override;

  int Process() override;
  void Stop() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 24; }
  CProcessParams* CreateParameters() override { return new CFilterParams; }
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  void SetBypass(BOOL bBypass) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  // Variant = kind: 1 low-pass, 2 high-pass, 3 band-pass, 5 band-stop pages; any other the
  // filter-type page.
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  int GetLatency() override { return 4096; }
  // The engine filters 8-bit samples as they are, as the Toolbox filter runs do.
  BOOL AcceptsEightBit() override { return TRUE; }
  int PortRead(void* pFrames, int nFrames) override { return PortReadChecked(pFrames, nFrames); }
  int PortWrite(const void* pFrames, int nFrames) override { return PortWriteChecked(pFrames, nFrames); }

 private:
  // The engine's bypass: the user's flag, or a kind the engine cannot run.
  void UpdateEngineBypass();
  void FinishEngine();

  std::unique_ptr<CFilterEngine> m_pEngine;
  // The record, and whether the engine runs (takes new designs as it goes), under m_paramsMutex.
  std::mutex m_paramsMutex;
  CFilterParams m_params;
  BOOL m_bRunning = FALSE;
};

CSoundProcessor* StartFilterProcessor();
