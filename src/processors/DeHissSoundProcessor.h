// CDeHissSoundProcessor: the DeHiss/DeNoise engine on a stream in port mode. The engine holds
// the engine lock for each frame, so a new record lands between two frames; a new frame size is
// not taken by a running engine (CanApplyParameters answers FALSE and the automatic processor
// starts a new child instead). Bypass is not in place.
// The engine works against the processor's own copy of the current noiseprint and print-channel
// switch, taken on the owner's thread with each record (and when the format is set), so that the
// owner may edit the current print while the engine runs.
//
// CAutoDeHissSoundProcessor: a forker whose child is a DeHiss processor started by
// StartDeHissProcessor; it swaps the child for bypass and for a new frame size.
#pragma once

#include "core/ForkerSoundProcessor.h"
#include "processors/DeHissProcessParams.h"
#include "restoration/NoisePrint.h"

#include <memory>

class CDeHissEngine;
class CDeHissEngineIO;

class CDeHissSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CDeHissSoundProcessor)
 public:
  enum { LATENCY_FRAMES = 65536 };

  CDeHissSoundProcessor();
  ~CDeHissSoundProcessor() override;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  int GetParametersSize() override { return 88; }
  CProcessParams* CreateParameters() override { return new CDeHissProcessParams; }
  int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages) override;
  BOOL CanBypassInPlace() override { return FALSE; }
  // TRUE for a record of the frame size the processor runs with.
  BOOL CanApplyParameters(CProcessParams* pParams) override;
  CString* GetName(CString* pName) override;
  BOOL HasParametersPage() override { return TRUE; }
  // Variant 0 the DeHiss page, 1 the DeNoise page, any other none.
  CWnd* CreateParametersPage(CWnd* pParent, int nVariant) override;
  int GetLatency() override { return LATENCY_FRAMES; }
  int PortRead(void* pFrames, int nFrames) override { return PortReadChecked(pFrames, nFrames); }
  int PortWrite(const void* pFrames, int nFrames) override { return PortWriteChecked(pFrames, nFrames); }

 private:
  // Owner's thread: a copy of the current print and switch for DeNoise, handed over under the lock
  // when they changed (TRUE then).
  BOOL TakeNoisePrint(BOOL bDeNoise);

  std::unique_ptr<CDeHissEngineIO> m_pIO;
  std::unique_ptr<CNoisePrint> m_pPrint = std::make_unique<CNoisePrint>();
  int m_nPrintSwitch = 0;
  std::unique_ptr<CDeHissEngine> m_pEngine;
  CDeHissParams m_params;
  int m_nRunFrameSize = -1;  // frame-size index of the running engine, -1 before a run
};

class CAutoDeHissSoundProcessor : public CForkerSoundProcessor {
  DECLARE_DYNCREATE(CAutoDeHissSoundProcessor)
 public:
  // Stores the child factory and starts the first DeHiss child.
  CAutoDeHissSoundProcessor();
};

CSoundProcessor* StartDeHissProcessor();
CSoundProcessor* StartAutoDeHissProcessor();
