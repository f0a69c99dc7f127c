/*
 * Runs a click-removal engine over a stream, with the engine fetching and delivering its audio
 * through this class's port calls. SetInputFormat builds the engine for one or two channels and
 * has to succeed before Process can do any work. New settings are copied under a mutex and marked
 * pending; the next PortRead carries them into the cores of the running engine. Bypass takes the
 * same path, by sending a record with its stages switched off.
 */
#include "processors/DeClickSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/Feed.h"
#include "core/LockScope.h"
#include "core/SoundEngineBase.h"
#include "processors/ProcessorPages.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <algorithm>

IMPLEMENT_SERIAL(CDeClickSoundProcessor, CSoundProcessor, 1)

namespace {

// Turns the record's switches into the core's working values, where a stage that is off gets a
// factor of 0. With m_bPostFilterOff at 1 and a post-filter threshold of 0.2, m_fPfThreshold
// becomes 0 and m_bPostFilter false.
void SetLiveFields(CRestoreCore& core, const CDeClickParams& p)
{
  core.m_bDetectionOff = p.m_bDetectionOff != 0;
  // Depends on the detection switch set in the line above, so the order matters.
  core.m_bPulseMode = p.m_bSpeechMusic != 0 && !core.m_bDetectionOff;
  core.m_fR = p.m_bSmoothingOff ? 0.0f : p.m_fSmoothing;
  core.m_fThreshold = p.m_fThreshold;
  core.m_fPfThreshold = p.m_bPostFilterOff ? 0.0f : p.m_fPostFilterThreshold;
  core.m_bPostFilter = core.m_fPfThreshold > 0.0f;
  // A zeroed record has an alarm length of 0, which is raised to 1 here.
  core.m_nMaxAlarm = std::max<int>(1, p.m_nMaxAlarmLength);
}

}  // namespace

CDeClickSoundProcessor::CDeClickSoundProcessor() : m_params(CDeClickProcessParams::ProcessorDefaults())
{
  SetBufferSizes(24576, 4096);
  // A first value for transfers of 8192 frames; SetInputFormat works it out again from the feed's
  // block size.
  m_nHistory = SEEK_BACK_FRAMES + 8192;
  m_saved = m_params;
}

CDeClickSoundProcessor::~CDeClickSoundProcessor()
{
  // The engine holds a plain pointer to the I/O object, so the engine goes first.
  m_pEngine.reset();
  m_pIO.reset();
}

int CDeClickSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  // Both are dropped before the channel check, so a format refused there leaves no engine and
  // Process returns 1.
  m_pEngine.reset();
  m_pIO.reset();
  int nChannels = m_input.m_format.m_nChannels;
  if (nChannels < 1 || nChannels > 2) return 0;

  // The pair seeks back up to 18431 frames behind its furthest read. The input buffer keeps
  // m_nHistory frames in all, of which up to one feed transfer may lie ahead of the read
  // position; and it takes one more transfer on top of the history.
  int nFeedBlock = std::max(m_pFeed ? int(m_pFeed->m_nBlock) : 8192, 1);
  int nAlign = std::max<int>(m_input.GetBlockAlign(), 1);
  m_nHistory = SEEK_BACK_FRAMES + nFeedBlock;
  // With a feed block of 8192 frames the history is 18432 + 8192 = 26624 frames and the buffer
  // needs 34816, which at 4 bytes a frame is 139264 bytes.
  int nNeeded = (m_nHistory + nFeedBlock) * nAlign;
  if (m_input.GetFreeFrames() * nAlign < nNeeded) m_input.Allocate(nNeeded);

  m_pIO.reset(new CEngineRestoreIO);
  GetPort(&m_pIO->m_port);
  if (nChannels == 1)
    m_pEngine.reset(new CDeClickEngine);
  else
    m_pEngine.reset(new CDeClickStereoEngine);
  m_pEngine->SetIO(m_pIO.get());
  return nResult;
}

int CDeClickSoundProcessor::Process()
{
  if (!m_pEngine) return 1;
  CDeClickParams run;
  {
    // The run starts from a copy, so SetParameters can change m_params meanwhile. The flag is
    // cleared because the copy already holds the latest settings.
    std::lock_guard<std::mutex> guard(m_paramsMutex);
    run = m_params;
    m_bLivePending = false;
  }
  try {
    return m_pEngine->Run(&run, &m_results, nullptr, nullptr, nullptr);
  } catch (int nCode) {
    // SeekInput ends a run by throwing 1, which becomes the result here.
    return nCode;
  }
}

BOOL CDeClickSoundProcessor::SetParameters(CProcessParams* pParams)
{
  CSoundProcessor::SetParameters(pParams);
  auto* pRecord = dynamic_cast<CDeClickProcessParams*>(pParams);
  if (pRecord) {
    std::lock_guard<std::mutex> guard(m_paramsMutex);
    m_params = pRecord->m_params;
    m_bLivePending = true;
  }
  return m_pEngine != nullptr;
}

void CDeClickSoundProcessor::GetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CDeClickProcessParams*>(pParams);
  if (!pRecord) return;
  std::lock_guard<std::mutex> guard(m_paramsMutex);
  pRecord->m_params = m_params;
}

void CDeClickSoundProcessor::SetBypass(BOOL bBypass)
{
  BOOL bWas = m_bBypass;
  CSoundProcessor::SetBypass(bBypass);
  // Saving again on a repeated bypass would overwrite m_saved with the switched-off record.
  if (bWas == bBypass) return;
  CDeClickProcessParams record;
  if (bBypass) {
    {
      std::lock_guard<std::mutex> guard(m_paramsMutex);
      m_saved = m_params;
      record.m_params = m_params;
    }
    record.m_params.m_bDetectionOff = 1;
    record.m_params.m_bSmoothingOff = 1;
    record.m_params.m_bPostFilterOff = 1;
  } else {
    std::lock_guard<std::mutex> guard(m_paramsMutex);
    record.m_params = m_saved;
  }
  // Called once the guards above are released, because SetParameters locks the same non-recursive
  // mutex.
  SetParameters(&record);
}

void CDeClickSoundProcessor::ForEachCore(void (*pfn)(CRestoreCore&, const CDeClickParams&),
                                         const CDeClickParams& params)
{
  if (auto* pPair = dynamic_cast<CReTouchStereoEngine*>(m_pEngine.get())) {
    for (int i = 0; i < 2; ++i)
      if (pPair->GetChannel(i)) pfn(pPair->GetChannel(i)->GetCore(), params);
  } else if (auto* pMono = dynamic_cast<CReTouchEngine*>(m_pEngine.get())) {
    pfn(pMono->GetCore(), params);
  }
}

void CDeClickSoundProcessor::ApplyLiveFields()
{
  CDeClickParams live;
  {
    std::lock_guard<std::mutex> guard(m_paramsMutex);
    // Flag and record are handled under one lock, so a change arriving later sets the flag again
    // and is applied at the next read.
    if (!m_bLivePending) return;
    m_bLivePending = false;
    live = m_params;
  }
  ForEachCore(SetLiveFields, live);
}

int CDeClickSoundProcessor::PortRead(void* pFrames, int nFrames)
{
  ApplyLiveFields();
  return PortReadChecked(pFrames, nFrames);
}

int CDeClickSoundProcessor::PortWrite(const void* pFrames, int nFrames)
{
  return PortWriteChecked(pFrames, nFrames);
}

int CDeClickSoundProcessor::SeekInput(int nFrame, int nOrigin)
{
  if (m_bStop) throw 1;
  if (nOrigin == 0 && m_bEndOfInput) {
    // A frame past the end of the input: the stream has ended there.
    CCountedLockScope scope(m_bufferLock);
    // Discarded plus buffered frames give the end of the stream: with 100000 discarded and 5000
    // held, a seek to 105000 goes on to the base class and one to 105001 stops the run.
    if (nFrame > m_input.GetDiscardedFrames() + m_input.GetFrameCount()) {
      m_bStop = TRUE;
      throw 1;
    }
  }
  return CSoundProcessor::SeekInput(nFrame, nOrigin);
}

CString* CDeClickSoundProcessor::GetName(CString* pName)
{
  *pName = GetDeClickProcessName();
  return pName;
}

CWnd* CDeClickSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  return CreateProcessorPage(PAGE_DECLICK, pParent);
}

CSoundProcessor* StartDeClickProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CDeClickSoundProcessor), THREAD_PRIORITY_NORMAL));
}

const char* GetDeClickProcessName()
{
  return "DeClick";
}
