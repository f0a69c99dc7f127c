/*
 * Runs the DeHiss engine on a stream and lets settings and noiseprint change during the run.
 * SetInputFormat creates the engine for mono or stereo input, Process initialises it with the
 * processor's own record and runs it, and SetParameters passes changes to an engine that is
 * already initialised. m_engineLock covers the exchange of settings, noiseprint and engine but not
 * the run itself, so changes can get through meanwhile. For DeNoise the processor keeps its own
 * copy of the current noiseprint.
 */
#include "processors/DeHissSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "processors/ProcessorPages.h"
#include "restoration/DeHissEngine.h"
#include "restoration/DeHissEngineIO.h"

IMPLEMENT_SERIAL(CDeHissSoundProcessor, CSoundProcessor, 1)
IMPLEMENT_DYNCREATE(CAutoDeHissSoundProcessor, CForkerSoundProcessor)

namespace {

// The fields a page or host sets; the engine's own pointers, names and out fields stay.
void TakeSettings(CDeHissParams& to, const CDeHissParams& from)
{
  to.m_nSmoothing = from.m_nSmoothing;
  to.m_nFrameSize = from.m_nFrameSize;
  to.m_nOverlay = from.m_nOverlay;
  to.m_nCarving = from.m_nCarving;
  to.m_nHissColour = from.m_nHissColour;
  to.m_bDeNoise = from.m_bDeNoise;
  to.m_fStrength = from.m_fStrength;
  to.m_nWeightChoice = from.m_nWeightChoice;
}

// Has to cover the same fields as TakeSettings; a field missing here could change in the record
// without the engine being told.
bool SameSettings(const CDeHissParams& a, const CDeHissParams& b)
{
  return a.m_nSmoothing == b.m_nSmoothing && a.m_nFrameSize == b.m_nFrameSize &&
         a.m_nOverlay == b.m_nOverlay && a.m_nCarving == b.m_nCarving && a.m_nHissColour == b.m_nHissColour &&
         a.m_bDeNoise == b.m_bDeNoise && a.m_fStrength == b.m_fStrength &&
         a.m_nWeightChoice == b.m_nWeightChoice;
}

// The model curves DeNoise works against are the same.
bool SameModels(const CNoisePrint& a, const CNoisePrint& b)
{
  if (a.m_nSets != b.m_nSets) return false;
  for (int s = 0; s < NOISEPRINT_MAX_SETS; ++s) {
    // The sizes must match first, because the loop below indexes both lists with one count.
    if (a.m_model[s].size() != b.m_model[s].size()) return false;
    for (size_t i = 0; i < a.m_model[s].size(); ++i)
      if (a.m_model[s][i].Values() != b.m_model[s][i].Values()) return false;
  }
  return true;
}

}  // namespace

CDeHissSoundProcessor::CDeHissSoundProcessor() : m_params(CDeHissProcessParams::ProcessorDefaults())
{
  SetBufferSizes(65536, 16384);
  m_nHistory = 2048;
}

CDeHissSoundProcessor::~CDeHissSoundProcessor()
{
  // The engine was built on the I/O object, so it is destroyed first.
  m_pEngine.reset();
  m_pIO.reset();
}

// Returns TRUE when the model curves or the channel switch differ from those in use. An unchanged
// print is not swapped in, which lets SetParameters leave a running engine alone.
BOOL CDeHissSoundProcessor::TakeNoisePrint(BOOL bDeNoise)
{
  // The copy is made outside the lock (only this thread writes the processor's print); a DeHiss
  // record leaves the engine's print alone.
  std::unique_ptr<CNoisePrint> pPrint;
  if (bDeNoise) pPrint = std::make_unique<CNoisePrint>(GetCurrentNoisePrint());
  const int nSwitch = g_nNoisePrintChannelSwitch;
  const BOOL bChanged = (pPrint && !SameModels(*pPrint, *m_pPrint)) || nSwitch != m_nPrintSwitch;
  if (!bChanged) return FALSE;
  CCountedLockScope scope(m_engineLock);
  // After the swap pPrint holds the previous print. It is freed on return, when the engine already
  // points to the new one and the lock is released.
  if (pPrint) m_pPrint.swap(pPrint);
  m_nPrintSwitch = nSwitch;
  if (m_pEngine) {
    m_pEngine->SetNoisePrint(m_pPrint.get());
    m_pEngine->SetPrintChannelSwitch(m_nPrintSwitch);
  }
  return TRUE;
}

int CDeHissSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  BOOL bDeNoise;
  {
    CCountedLockScope scope(m_engineLock);
    // The mode is read under a short lock of its own, released before TakeNoisePrint copies the
    // print and takes the lock itself.
    bDeNoise = m_params.m_bDeNoise;
  }
  TakeNoisePrint(bDeNoise);
  CCountedLockScope scope(m_engineLock);
  // With a channel count other than one or two no engine remains, and Process then returns 1.
  m_pEngine.reset();
  m_pIO.reset();
  int nChannels = m_input.m_format.m_nChannels;
  if (nChannels < 1 || nChannels > 2) return 0;
  m_pIO.reset(new CDeHissEngineIO);
  GetPort(&m_pIO->m_port);
  m_pEngine.reset(new CDeHissEngine(*m_pIO));
  m_pEngine->SetNoisePrint(m_pPrint.get());
  m_pEngine->SetPrintChannelSwitch(m_nPrintSwitch);
  m_nRunFrameSize = -1;
  return nResult;
}

int CDeHissSoundProcessor::Process()
{
  if (!m_pEngine) return 1;
  try {
    {
      CCountedLockScope scope(m_engineLock);
      // A stream has no file, window or range of its own, so these fields are reset at each run.
      m_params.m_nStart = -1;
      m_params.m_nEnd = -1;
      m_params.m_pSourceFile = nullptr;
      m_params.m_pSourceWindow = nullptr;
      m_params.m_pProgress = nullptr;
      m_params.m_strOutput.Empty();
      m_params.m_bTempOutput = FALSE;
      if (!m_pEngine->Init(&m_params)) return 0;
      m_nRunFrameSize = m_params.m_nFrameSize;
    }
    // Called with the lock released, since it lasts for the whole run and SetParameters needs the
    // lock to deliver changes.
    m_pEngine->Process(nullptr);
  } catch (int nCode) {
    return nCode;
  }
  return 0;
}

BOOL CDeHissSoundProcessor::SetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CDeHissProcessParams*>(pParams);
  // Done before the lock below, because copying the print can take a while. A new print counts as
  // a change even when the settings are equal.
  const BOOL bNewPrint = pRecord && TakeNoisePrint(pRecord->m_params.m_bDeNoise);
  CCountedLockScope scope(m_engineLock);
  CSoundProcessor::SetParameters(pParams);
  if (!pRecord) return FALSE;
  // The same settings again leave a running engine as it is: an update starts its level match anew.
  const bool bSame = SameSettings(m_params, pRecord->m_params) && !bNewPrint;
  TakeSettings(m_params, pRecord->m_params);
  // An engine not yet initialised needs no update, because Process hands the stored record to
  // Init.
  if (!bSame && m_pEngine && m_pEngine->IsInitialised()) m_pEngine->UpdateParameters(&m_params);
  return TRUE;
}

void CDeHissSoundProcessor::GetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CDeHissProcessParams*>(pParams);
  if (!pRecord) return;
  CCountedLockScope scope(m_engineLock);
  pRecord->m_params = m_params;
}

BOOL CDeHissSoundProcessor::CanApplyParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CDeHissProcessParams*>(pParams);
  if (!pRecord) return FALSE;
  CCountedLockScope scope(m_engineLock);
  // Only the frame size decides, so a record that differs in strength or smoothing alone can be
  // applied.
  return pRecord->m_params.m_nFrameSize == m_params.m_nFrameSize;
}

CString* CDeHissSoundProcessor::GetName(CString* pName)
{
  *pName = "DeHiss";
  return pName;
}

CWnd* CDeHissSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  if (nVariant == 0) return CreateProcessorPage(PAGE_DEHISS, pParent);
  if (nVariant == 1) return CreateProcessorPage(PAGE_DENOISE, pParent);
  return nullptr;
}

CAutoDeHissSoundProcessor::CAutoDeHissSoundProcessor()
{
  m_pfnChildFactory = StartDeHissProcessor;
  // The first child is started at once, on a thread of its own, by the same function that is
  // stored as the factory.
  SetChild(StartDeHissProcessor());
}

CSoundProcessor* StartDeHissProcessor()
{
  // AfxBeginThread creates the object from its runtime class and returns it as the thread base
  // class, hence the cast.
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CDeHissSoundProcessor), THREAD_PRIORITY_NORMAL));
}

CSoundProcessor* StartAutoDeHissProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CAutoDeHissSoundProcessor), THREAD_PRIORITY_NORMAL));
}
