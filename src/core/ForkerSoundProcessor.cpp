// CForkerSoundProcessor: a child processor run on its own thread, with its input relayed to it.
#include "core/ForkerSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "core/WaveBufferFeed.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <vector>

IMPLEMENT_SERIAL(CForkerSoundProcessor, CSoundProcessor, 1)

// clang-format off
BEGIN_MESSAGE_MAP(CForkerSoundProcessor, CSoundProcessor)
  ON_THREAD_MESSAGE(WM_PROCESSOR_START, OnForkerStart)
END_MESSAGE_MAP()
// clang-format on

namespace {

// Terminates a child thread and deletes the memory ends it used.
void DropChild(CSoundProcessor* pChild, CWaveBufferFeed* pFeed, CWaveBufferSink* pSink)
{
  if (pChild) pChild->Terminate();
  delete pFeed;
  delete pSink;
}

}  // namespace

CForkerSoundProcessor::CForkerSoundProcessor() = default;

CForkerSoundProcessor::~CForkerSoundProcessor()
{
  CSoundProcessor* pOld = m_pOldChild;
  m_pOldChild = nullptr;
  DropChild(pOld, m_pOldChildFeed, m_pOldChildSink);
  m_pOldChildFeed = nullptr;
  m_pOldChildSink = nullptr;
  CSoundProcessor* pChild = m_pChild;
  m_pChild = nullptr;
  DropChild(pChild, m_pChildFeed, m_pChildSink);
  m_pChildFeed = nullptr;
  m_pChildSink = nullptr;
  delete m_pChildParams;
}

BOOL CForkerSoundProcessor::IsOfChildClass(CSoundProcessor* pProcessor) const
{
  return pProcessor && m_pChildClass && pProcessor->GetRuntimeClass() == m_pChildClass;
}

void CForkerSoundProcessor::OnForkerStart(WPARAM wParam, LPARAM lParam)
{
  m_bBusy = TRUE;
  {
    CCountedLockScope scope(m_engineLock);
    if (m_pChild) PostThreadMessage(m_pChild->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  }
  RunStart();
}

void CForkerSoundProcessor::SetChild(CSoundProcessor* pNew)
{
  CCountedLockScope scope(m_engineLock);
  if (pNew == m_pChild) return;
  BOOL bHadChild = m_pChild != nullptr;
  CSoundProcessor* pPreviousOld = m_pOldChild;
  CWaveBufferFeed* pDropFeed = nullptr;
  CWaveBufferSink* pDropSink = nullptr;
  CSoundProcessor* pDropChild = nullptr;

  if (m_bBusy && m_pChild) {
    // Drain the current child of the frames in flight while the new one starts.
    pDropChild = pPreviousOld;
    pDropFeed = m_pOldChildFeed;
    pDropSink = m_pOldChildSink;
    m_pOldChild = m_pChild;
    m_pOldChildFeed = m_pChildFeed;
    m_pOldChildSink = m_pChildSink;
    m_bSwitching = TRUE;
    m_nDrainTotal = m_nFramesRead - m_nFramesWritten;
  } else {
    // Not running: nothing is in flight; the children go at once.
    if (m_pChild) {
      DropChild(m_pChild, m_pChildFeed, m_pChildSink);
      m_pChild = nullptr;
    }
    pDropChild = pPreviousOld;
    pDropFeed = m_pOldChildFeed;
    pDropSink = m_pOldChildSink;
    m_pOldChild = nullptr;
    m_pOldChildFeed = nullptr;
    m_pOldChildSink = nullptr;
    m_bSwitching = FALSE;
    m_nDrainTotal = 0;
  }
  m_nDrained = 0;
  m_pChildFeed = nullptr;
  m_pChildSink = nullptr;
  m_pChild = pNew;
  DropChild(pDropChild != pNew ? pDropChild : nullptr, pDropFeed, pDropSink);

  if (!bHadChild && !m_pChildParams && pNew) {
    m_pChildParams = pNew->CreateParameters();
    m_pChildClass = pNew->GetRuntimeClass();
  }
  if (pNew) {
    m_pChildFeed = new CWaveBufferFeed;
    m_pChildFeed->m_nBlock = 8192;
    m_pChildSink = new CWaveBufferSink;
    // The relay sleeps on this processor's signal: the children's ends wake it.
    m_pChildFeed->m_buffer.m_pAlsoNotify = &m_wake;
    m_pChildSink->m_buffer.m_pAlsoNotify = &m_wake;
    if (m_pFeed) {
      m_pChildFeed->m_buffer.SetFormat(&m_input.m_format);
      m_pChildSink->m_buffer.SetFormat(&m_input.m_format);
    }
    pNew->AttachFeed(m_pChildFeed);
    pNew->AttachSink(m_pChildSink);
    if (m_bBusy) PostThreadMessage(pNew->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  }
  m_wake.Notify();
}

void CForkerSoundProcessor::EndSwitch()
{
  CSoundProcessor* pOld = m_pOldChild;
  m_pOldChild = nullptr;
  DropChild(pOld, m_pOldChildFeed, m_pOldChildSink);
  m_pOldChildFeed = nullptr;
  m_pOldChildSink = nullptr;
  m_bSwitching = FALSE;
  m_nDrainTotal = 0;
  m_nDrained = 0;
}

int CForkerSoundProcessor::Process()
{
  if (m_bStop) return 0;
  std::vector<BYTE> block(65536);
  BOOL bInputClosed = FALSE;
  BOOL bInputDry = FALSE;
  // Registered for the whole run: whatever changes after a round found nothing to move wakes the
  // next wait.
  CWakeWait wait({&m_wake});
  while (!m_bStop) {
    if (IsInputOnHold() && !m_bSwitching) {
      WaitWhileInputOnHold();
      continue;
    }
    CCountedLockScope engine(m_engineLock);
    int nAlign = std::max(1, m_input.GetBlockAlign());
    int nMax = 65536 / nAlign;
    int nMoved = 0;
    int nRelayed = 0;

    // Input to the child (and to the old child while it is drained). Only this thread fills those
    // buffers, so their free space can only grow while Read runs.
    if (m_pChildFeed && !bInputClosed) {
      int n;
      {
        CCountedLockScope feedScope(m_pChildFeed->m_buffer.m_lock);
        n = std::min(nMax, m_pChildFeed->m_buffer.GetFreeFrames());
      }
      if (m_bSwitching && m_pOldChildFeed) {
        CCountedLockScope oldScope(m_pOldChildFeed->m_buffer.m_lock);
        n = std::min(n, m_pOldChildFeed->m_buffer.GetFreeFrames());
      }
      if (n > 0) {
        int nRead = Read(block.data(), n);
        if (nRead > 0) {
          // The children as they are now: a switch may have come while reading.
          for (CWaveBufferFeed* pFeed : {m_pChildFeed, m_bSwitching ? m_pOldChildFeed : nullptr}) {
            if (!pFeed) continue;
            CWaveBuffer& buffer = pFeed->m_buffer;
            CCountedLockScope scope(buffer.m_lock);
            buffer.Seek(buffer.GetFrameCount());
            buffer.Write(block.data(), nRead);
            buffer.Seek(0);
          }
          nMoved = nRead;
        }
        // The end of the feed leaves frames in the input buffer until a read comes back short.
        bInputDry = nRead < n && m_bEndOfInput;
      }
    }
    if (bInputDry && !bInputClosed) {
      // No more input: let the children deliver what they still hold, then finish.
      if (m_pChildFeed) m_pChildFeed->SetClosed(TRUE);
      if (m_pOldChildFeed) m_pOldChildFeed->SetClosed(TRUE);
      bInputClosed = TRUE;
    }

    // Output of the old child while it is drained, else of the child.
    CWaveBufferSink* pSink = m_bSwitching ? m_pOldChildSink : m_pChildSink;
    if (pSink) {
      CWaveBuffer& sinkBuffer = pSink->m_buffer;
      CCountedLockScope sinkScope(sinkBuffer.m_lock);
      int nWant = nMax;
      if (m_bSwitching) nWant = std::min<int>(nWant, m_nDrainTotal - m_nDrained);
      if (nWant > 0) {
        sinkBuffer.Seek(0);
        int nRead = sinkBuffer.Read(block.data(), nWant);
        if (nRead > 0) sinkBuffer.Discard(nRead);
        sinkBuffer.Seek(0);
        nRelayed = std::max(0, nRead);
      }
    }
    if (nRelayed > 0 && !m_bStop) Write(block.data(), nRelayed);
    if (m_bSwitching) {
      m_nDrained += nRelayed;
      BOOL bOldDone =
        m_pOldChild && m_pOldChild->IsFinished() && m_pOldChildSink->m_buffer.GetFrameCount() == 0;
      if (m_nDrained >= m_nDrainTotal || bOldDone) EndSwitch();
    }
    BOOL bDone = bInputClosed && !m_bSwitching &&
                 (!m_pChild || (m_pChild->IsFinished() && m_pChildSink->m_buffer.GetFrameCount() == 0));
    engine.Unlock();
    if (bDone) break;
    // A child that ends says so to nobody: near the end the relay looks again every millisecond.
    if (nMoved == 0 && nRelayed == 0) wait.Wait(bInputClosed ? 1 : kSignalledWaitMs);
  }
  return 0;
}

BOOL CForkerSoundProcessor::SetParameters(CProcessParams* pParams)
{
  if (!m_pChild) return FALSE;
  if (m_pChild->CanApplyParameters(pParams)) return m_pChild->SetParameters(pParams);
  if (m_pfnChildFactory) {
    CSoundProcessor* pNew = m_pfnChildFactory();
    if (pNew) {
      pNew->SetParameters(pParams);
      SetChild(pNew);
    }
  }
  return FALSE;
}

void CForkerSoundProcessor::SetBypass(BOOL bBypass)
{
  if (m_pChild) {
    if (IsOfChildClass(m_pChild) && m_pChild->CanBypassInPlace()) {
      m_pChild->SetBypass(bBypass);
      m_bBypass = bBypass;
      return;
    }
    if (bBypass && !m_bBypass) {
      if (IsOfChildClass(m_pChild) && m_pChildParams) m_pChild->GetParameters(m_pChildParams);
      if (CSoundProcessor* pThrough = StartSoundProcessor()) SetChild(pThrough);
    } else if (!bBypass && m_bBypass && m_pfnChildFactory) {
      if (CSoundProcessor* pNew = m_pfnChildFactory()) {
        if (IsOfChildClass(pNew) && m_pChildParams) pNew->SetParameters(m_pChildParams);
        SetChild(pNew);
      }
    }
  }
  m_bBypass = bBypass;
}

int CForkerSoundProcessor::AttachFeed(CFeed* pFeed)
{
  int nResult = CSoundProcessor::AttachFeed(pFeed);
  if (pFeed->IsReady() == 1) {
    // The children work on the frames of this processor's input buffer (8-bit input widened).
    if (m_pChildFeed) m_pChildFeed->m_buffer.SetFormat(&m_input.m_format);
    if (m_pOldChildFeed) m_pOldChildFeed->m_buffer.SetFormat(&m_input.m_format);
    if (m_pChild) {
      WAVEFORMATEX format = {};
      m_input.m_format.GetFormat(format);
      if (!m_pChild->SetInputFormat(&format, FALSE)) nResult = 0;
      WAVEFORMATEX result = {};
      m_pChild->GetOutputBufferFormat(&result);
      if (m_pChildSink) m_pChildSink->SetFormat(&result);
      InitOutputFormat();
    }
  }
  return nResult;
}

int CForkerSoundProcessor::InitOutputFormat()
{
  CSoundProcessor::InitOutputFormat();
  if (m_pChild) {
    // The output is the child's: its output buffer format here, its result format for the sink.
    m_output.SetFormat(&m_pChild->m_output.m_format);
    CWaveHeader result = m_pChild->m_resultFormat;
    if (m_sourceFormat.m_wBitsPerSample == 8 && result.m_wBitsPerSample == 16 &&
        m_input.m_format.m_wBitsPerSample == 16) {
      // The child saw widened 8-bit input; the result stays in the source's sample size.
      result.m_wBitsPerSample = 8;
      result.m_nBlockAlign = WORD(result.m_nBlockAlign / 2);
      result.m_nAvgBytesPerSec /= 2;
    }
    m_resultFormat = result;
  }
  return 1;
}

void CForkerSoundProcessor::GetParameters(CProcessParams* pParams)
{
  if (m_pChild) m_pChild->GetParameters(pParams);
}

int CForkerSoundProcessor::GetParametersSize()
{
  return m_pChild ? m_pChild->GetParametersSize() : 0;
}

CProcessParams* CForkerSoundProcessor::CreateParameters()
{
  return m_pChild ? m_pChild->CreateParameters() : nullptr;
}

CString* CForkerSoundProcessor::GetName(CString* pName)
{
  if (m_pChild) return m_pChild->GetName(pName);
  pName->Empty();
  return pName;
}

BOOL CForkerSoundProcessor::HasParametersPage()
{
  return m_pChild ? m_pChild->HasParametersPage() : FALSE;
}

CWnd* CForkerSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  return m_pChild ? m_pChild->CreateParametersPage(pParent, nVariant) : nullptr;
}

BOOL CForkerSoundProcessor::AcceptsEightBit()
{
  return m_pChild ? m_pChild->AcceptsEightBit() : FALSE;
}

BOOL CForkerSoundProcessor::ChangesLength()
{
  return m_pChild ? m_pChild->ChangesLength() : FALSE;
}

BOOL CForkerSoundProcessor::IsOutputComplete()
{
  return m_pChild ? m_pChild->IsOutputComplete() : TRUE;
}

BOOL CForkerSoundProcessor::CanApplyParameters(CProcessParams* pParams)
{
  return m_pChild ? m_pChild->CanApplyParameters(pParams) : TRUE;
}

int CForkerSoundProcessor::GetLatency()
{
  return m_pChild ? m_pChild->GetLatency() : 0;
}

int CForkerSoundProcessor::MapInputToOutput(int nFrames)
{
  return m_pChild ? m_pChild->MapInputToOutput(nFrames) : nFrames;
}
