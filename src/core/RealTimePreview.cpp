#include "core/RealTimePreview.h"

#include "core/DoubleFeedSoundProcessor.h"
#include "core/LockScope.h"
#include "platform/afx/Exception.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CRealTimePreview, CObject)

CRealTimePreview::CRealTimePreview() = default;

CRealTimePreview::~CRealTimePreview()
{
  TerminateProcessor();
}

void CRealTimePreview::TerminateProcessor()
{
  // Forget the processor first: Terminate pumps messages, and a handler that runs meanwhile must not
  // reach the object that deletes itself.
  CSoundProcessor* pProcessor = m_pProcessor;
  m_pProcessor = nullptr;
  m_bStarted = FALSE;
  if (pProcessor) pProcessor->Terminate();
}

namespace {

// Frames the tap keeps: more than a processor holds in its buffers and its engine's latency.
const int kTapFrames = 1 << 19;

// Bytes of a device block of about 50 ms in the output's format: at most 8192, whole frames.
int OutputBlockBytes(const CWaveBuffer& output)
{
  const int nAlign = std::max(output.GetBlockAlign(), 1);
  const int nFrames = std::max<int>(int(output.m_format.m_nSamplesPerSec / 20), 64);
  return std::clamp(nFrames * nAlign, nAlign, 8192 / nAlign * nAlign);
}

}  // namespace

BOOL CRealTimePreview::PrepareHeardOutput(CSoundProcessor* pProcessor, BOOL bSourceHeard)
{
  BOOL bTapped = FALSE;
  if (!pProcessor->ChangesLength() && pProcessor->MapInputToOutput(4096) == 4096)
    bTapped = pProcessor->EnableSourceTap(kTapFrames);
  if (bTapped)
    pProcessor->SetSourceHeard(bSourceHeard);
  else if (bSourceHeard)
    pProcessor->SetBypass(TRUE);
  CCountedLockScope scope(pProcessor->GetBufferLock());
  pProcessor->m_output.Allocate(OutputBlockBytes(pProcessor->m_output));
  return bTapped;
}

void CRealTimePreview::PrepareStart()
{
  PrepareHeardOutput(m_pProcessor, m_bSourceHeard);
}

void CRealTimePreview::CreateProcessor()
{
  TerminateProcessor();
  m_bSourceHeard = FALSE;
  if (!m_pfnFactory) return;
  m_pProcessor = m_pfnFactory();
  if (m_pProcessor) m_pProcessor->SetBufferSizes(0x20000, 8192);
}

BOOL CRealTimePreview::Start()
{
  if (!m_pProcessor) return FALSE;
  try {
    m_feed.m_nBlock = 8192;
    m_feed.Open(m_strSource);
    m_feed.m_nDelivered = 0;
    if (!m_feed.AttachTo(m_pProcessor)) return FALSE;
    m_feed.m_bLoop = TRUE;
    if (m_nSeekStart >= 0) m_feed.Seek(m_nSeekStart);
    if (!m_sink.AttachTo(m_pProcessor)) return FALSE;
    m_sink.m_nFramesPlayed = 0;
    m_pProcessor->ResetCounters();
    PrepareStart();
    m_bStarted = TRUE;
    PostThreadMessage(m_pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
    return !m_pProcessor->HasError();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

int CRealTimePreview::Stop()
{
  // The processor is terminated before its feed is closed.
  TerminateProcessor();
  m_feed.Close();
  m_sink.Stop();
  return 0;
}

int CRealTimePreview::ToggleSource()
{
  m_feed.SetHold(!m_feed.IsOnHold());
  return 0;
}

int CRealTimePreview::SetParameters(CProcessParams* pParams)
{
  if (m_pProcessor) {
    m_pProcessor->SetParameters(pParams);
    if (!m_bSourceHeard) m_nChangeMark = m_pProcessor->GetFramesRead();
  }
  return 0;
}

int CRealTimePreview::SetBypass(BOOL bBypass)
{
  m_bSourceHeard = bBypass;
  if (m_pProcessor && m_bStarted) {
    if (m_pProcessor->IsSourceTapped())
      m_pProcessor->SetSourceHeard(bBypass);
    else
      m_pProcessor->SetBypass(bBypass);
    m_nChangeMark = m_pProcessor->GetFramesRead();
  }
  return 0;
}

void CRealTimePreview::Seek(int nFrame)
{
  m_feed.Seek(nFrame);
  m_nSeekStart = nFrame;
}

void CRealTimePreview::SetRange(int nFirst, int nEnd)
{
  m_nFirst = nFirst;
  m_nEnd = nEnd;
  m_feed.SetRange(nFirst, nEnd);
}

int CRealTimePreview::GetPosition()
{
  int nPos = m_feed.GetPosition();
  if (m_pProcessor && m_pProcessor->MapInputToOutput(4096) == 4096) {
    // Frames delivered but not yet heard.
    nPos += m_sink.GetFramesPlayed() - m_feed.m_nDelivered;
    LONG nFirst = m_feed.m_nFirst;
    LONG nEnd = m_feed.m_nEnd;
    int nLow = std::max<int>(nFirst, 0);
    if (nPos < nLow) {
      if (!m_feed.IsLooping()) {
        nPos = nFirst < 0 ? 0 : nFirst;
      } else if (nFirst >= 0) {
        int nSpan = (nEnd >= 0 ? nEnd : m_feed.GetLength()) - nFirst;
        if (nSpan > 0) {
          // The heard frame lies before the wrap (possibly several loops back).
          while (nPos < nLow) nPos += nSpan;
        }
      } else {
        int nLength = m_feed.GetLength();
        if (nLength > 0) {
          while (nPos < nLow) nPos += nLength;
        }
      }
    }
    if (nPos < 0) nPos = 0;
  }
  return nPos;
}

BOOL CRealTimePreview::IsFinished()
{
  if (m_pProcessor && m_pProcessor->ChangesLength()) return m_pProcessor->IsOutputComplete();
  return m_sink.GetFramesPlayed() > m_nChangeMark;
}

namespace {

// The mix ends with the shorter input, so both inputs loop over the frames they have in common: each
// looping over its own length would put one out of step with the other at every round. A range that
// starts beyond the shorter input is left as it is (that input then ends the mix at once).
void LoopOverCommonFrames(CWaveFileFeed& first, CWaveFileFeed& second)
{
  const LONG nCommon = std::min(first.GetLength(), second.GetLength());
  for (CWaveFileFeed* pFeed : {&first, &second}) {
    const LONG nFirst = std::max<LONG>(pFeed->m_nFirst, 0);
    if (nFirst < nCommon && (pFeed->m_nEnd < 0 || pFeed->m_nEnd > nCommon)) pFeed->SetRange(nFirst, nCommon);
  }
}

}  // namespace

CMixRealTimePreview::CMixRealTimePreview() = default;

CMixRealTimePreview::~CMixRealTimePreview()
{
  TerminateProcessor();
}

BOOL CMixRealTimePreview::Start()
{
  CDoubleFeedSoundProcessor* pMix = DYNAMIC_DOWNCAST(CDoubleFeedSoundProcessor, m_pProcessor);
  if (!pMix) return FALSE;
  try {
    m_feed.m_nBlock = 8192;
    m_feed.Open(m_strSource);
    m_feed.m_nDelivered = 0;
    pMix->SetSecondInputSwitch(FALSE);
    if (!m_feed.AttachTo(pMix)) return FALSE;
    m_feed.m_bLoop = TRUE;
    m_secondFeed.m_nBlock = 8192;
    m_secondFeed.Open(m_strSecondSource);
    m_secondFeed.m_nDelivered = 0;
    pMix->SetSecondInputSwitch(TRUE);
    BOOL bAttached = m_secondFeed.AttachTo(pMix);
    pMix->SetSecondInputSwitch(FALSE);
    if (!bAttached) return FALSE;
    m_secondFeed.m_bLoop = TRUE;
    LoopOverCommonFrames(m_feed, m_secondFeed);
    if (!m_sink.AttachTo(pMix)) return FALSE;
    m_sink.m_nFramesPlayed = 0;
    pMix->ResetCounters();
    PrepareStart();
    m_bStarted = TRUE;
    PostThreadMessage(pMix->m_nThreadID, WM_PROCESSOR_START, 0, 0);
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

int CMixRealTimePreview::Stop()
{
  CRealTimePreview::Stop();
  m_secondFeed.Close();
  return 0;
}

int CMixRealTimePreview::ToggleSource()
{
  CRealTimePreview::ToggleSource();
  m_secondFeed.SetHold(!m_secondFeed.IsOnHold());
  return 0;
}

void CMixRealTimePreview::Seek(int nFrame)
{
  CRealTimePreview::Seek(nFrame);
  m_secondFeed.Seek(nFrame);
}

void CMixRealTimePreview::SetRange(int nFirst, int nEnd)
{
  CRealTimePreview::SetRange(nFirst, nEnd);
  m_secondFeed.SetRange(nFirst, nEnd);
}
