#include "processors/FilterSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "dsp/Denormals.h"
#include "processors/PortEngine.h"
#include "processors/ProcessorPages.h"
#include "processors/ProcessorRecord.h"

IMPLEMENT_SERIAL(CFilterSoundProcessor, CSoundProcessor, 1)

CFilterSoundProcessor::~CFilterSoundProcessor() = default;

int CFilterSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  CCountedLockScope scope(m_engineLock);
  if (!ResetPortEngine(*this, m_pEngine, false, [] { return new CFilterEngine; })) return 0;
  LendBuffers(&m_pEngine->m_port);
  return nResult;
}

void CFilterSoundProcessor::UpdateEngineBypass()
{
  if (m_pEngine) m_pEngine->SetBypass(m_bBypass || !CFilterParams::IsValidKind(m_params.m_nKind));
}

int CFilterSoundProcessor::Process()
{
  // A decay into silence makes slow subnormal floats, far below a 16-bit step: flushed.
  CDenormalGuard denormals;
  if (!m_pEngine) return 1;
  try {
    {
      CCountedLockScope scope(m_engineLock);
      // The record read and the engine started in one step: a change made meanwhile is posted to
      // the running engine.
      std::lock_guard<std::mutex> record(m_paramsMutex);
      // A kind outside 1..5 is run as a low-pass that is bypassed: the sound passes unchanged.
      int nKind = CFilterParams::IsValidKind(m_params.m_nKind) ? m_params.m_nKind : 1;
      CFilterParams design = m_params;
      if (nKind != m_params.m_nKind) design = CFilterParams();
      m_pEngine->SetKind(nKind);
      m_pEngine->SetOrder(design.m_nPassOrder);
      UpdateEngineBypass();
      WAVEFORMATEX format = {};
      m_input.m_format.GetFormat(format);
      if (!m_pEngine->Start(&design.m_block, format)) return 1;
      m_bRunning = TRUE;
    }
    m_pEngine->ProcessBlock();
  } catch (int nCode) {
    FinishEngine();
    return nCode;
  }
  FinishEngine();
  return 0;
}

void CFilterSoundProcessor::FinishEngine()
{
  CCountedLockScope scope(m_engineLock);
  std::lock_guard<std::mutex> record(m_paramsMutex);
  m_pEngine->Finish();
  m_bRunning = FALSE;
}

void CFilterSoundProcessor::Stop()
{
  CSoundProcessor::Stop();
  if (m_pEngine) m_pEngine->Stop();
}

BOOL CFilterSoundProcessor::SetParameters(CProcessParams* pParams)
{
  // The running engine takes the new design between two runs of frames; the caller never waits for
  // a block being played.
  std::lock_guard<std::mutex> record(m_paramsMutex);
  if (!CopyRecordIn(*this, pParams, m_params)) return FALSE;
  UpdateEngineBypass();
  if (m_pEngine && m_bRunning && CFilterParams::IsValidKind(m_params.m_nKind))
    m_pEngine->UpdateDesign(m_params.m_nKind, m_params.m_nPassOrder, &m_params.m_block);
  return TRUE;
}

void CFilterSoundProcessor::GetParameters(CProcessParams* pParams)
{
  if (auto* pOut = dynamic_cast<CFilterParams*>(pParams)) {
    std::lock_guard<std::mutex> record(m_paramsMutex);
    *pOut = m_params;
  }
}

void CFilterSoundProcessor::SetBypass(BOOL bBypass)
{
  CSoundProcessor::SetBypass(bBypass);
  std::lock_guard<std::mutex> record(m_paramsMutex);
  UpdateEngineBypass();
}

CString* CFilterSoundProcessor::GetName(CString* pName)
{
  *pName = "Filter";
  return pName;
}

CWnd* CFilterSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  switch (nVariant) {
    case 1:
      return CreateProcessorPage(PAGE_LOWPASS, pParent);
    case 2:
      return CreateProcessorPage(PAGE_HIGHPASS, pParent);
    case 3:
      return CreateProcessorPage(PAGE_BANDPASS, pParent);
    case 5:
      return CreateProcessorPage(PAGE_BANDSTOP, pParent);
    default:
      return CreateProcessorPage(PAGE_FILTERTYPE, pParent);
  }
}

CSoundProcessor* StartFilterProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CFilterSoundProcessor), THREAD_PRIORITY_NORMAL));
}
