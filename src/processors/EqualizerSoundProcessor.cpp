#include "processors/EqualizerSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "dsp/Denormals.h"
#include "processors/PortEngine.h"
#include "processors/ProcessorPages.h"
#include "processors/ProcessorRecord.h"

IMPLEMENT_SERIAL(CEqualizerSoundProcessor, CSoundProcessor, 1)

CEqualizerSoundProcessor::~CEqualizerSoundProcessor() = default;

int CEqualizerSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  CCountedLockScope scope(m_engineLock);
  if (!ResetPortEngine(*this, m_pEngine, false, [] { return new CEqualizerEngine; })) return 0;
  m_pEngine->SetBypass(m_bBypass);
  return nResult;
}

int CEqualizerSoundProcessor::Process()
{
  // A decay into silence makes slow subnormal floats, far below a 16-bit step: flushed.
  CDenormalGuard denormals;
  if (!m_pEngine) return 1;
  // Init and Cleanup set the gains and banks that a parameter change rewrites: under the lock.
  auto cleanup = [this] {
    CCountedLockScope scope(m_engineLock);
    m_pEngine->Cleanup();
  };
  try {
    BOOL bReady;
    {
      CCountedLockScope scope(m_engineLock);
      // The record read and the engine prepared in one step: a change made meanwhile is posted to
      // the running engine.
      std::lock_guard<std::mutex> record(m_paramsMutex);
      bReady = m_pEngine->Init(m_params.GetSettings());
    }
    if (bReady) m_pEngine->ProcessBlock();
    cleanup();
  } catch (int nCode) {
    cleanup();
    return nCode;
  }
  return 0;
}

void CEqualizerSoundProcessor::Stop()
{
  CSoundProcessor::Stop();
  if (m_pEngine) m_pEngine->Stop();
}

BOOL CEqualizerSoundProcessor::SetParameters(CProcessParams* pParams)
{
  // The running engine takes the new gains before its next frames; the caller never waits for a
  // block being played.
  std::lock_guard<std::mutex> record(m_paramsMutex);
  if (!CopyRecordIn(*this, pParams, m_params)) return FALSE;
  if (m_pEngine) m_pEngine->UpdateParameters(m_params.GetSettings());
  return TRUE;
}

void CEqualizerSoundProcessor::GetParameters(CProcessParams* pParams)
{
  if (auto* pOut = dynamic_cast<CEqualizerParams*>(pParams)) {
    std::lock_guard<std::mutex> record(m_paramsMutex);
    *pOut = m_params;
  }
}

void CEqualizerSoundProcessor::SetBypass(BOOL bBypass)
{
  CSoundProcessor::SetBypass(bBypass);
  if (m_pEngine) m_pEngine->SetBypass(bBypass);
}

BOOL CEqualizerSoundProcessor::GetClipped() const
{
  return m_pEngine && m_pEngine->GetClipped();
}

void CEqualizerSoundProcessor::ClearClipped()
{
  if (m_pEngine) m_pEngine->SetClipped(FALSE);
}

CString* CEqualizerSoundProcessor::GetName(CString* pName)
{
  *pName = GetEqualizerProcessName();
  return pName;
}

CWnd* CEqualizerSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  return CreateProcessorPage(PAGE_EQUALIZER, pParent);
}

CSoundProcessor* StartEqualizerProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CEqualizerSoundProcessor), THREAD_PRIORITY_NORMAL));
}

const char* GetEqualizerProcessName()
{
  return "Equalizer";
}
