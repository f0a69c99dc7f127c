/*
 * Drives a stereo restoration by calling one channel engine, then the other, until one of them
 * returns a final code. Both engines work with one CRestoreBlocks that the pair owns, and each
 * holds the other as its partner. SetIO must come before Run. Run allocates the shared blocks
 * first, because the channels refuse to allocate without them, then hands over the parameters,
 * alternates the Process calls and frees the buffers. The DeClick pair differs in the channel
 * class that the constructor picks.
 */
#include "restoration/StereoEngine.h"

#include "restoration/RestoreIO.h"

namespace {
const char kStereoOutOfMemory[] = "Out of memory. Please restart ORVA and try again.";
}

CReTouchChannelEngine::CReTouchChannelEngine(int nChannel)
{
  m_nChannel = nChannel;
  m_nChannels = 2;
  m_nBlock = HALF_BLOCK;
  // Channel 0 keeps the core's own mark bits; channel 1 takes the right-hand ones, as both
  // channels use the pair's one flag block.
  if (nChannel == 1) {
    m_core.m_bitAlarm = CRestoreCore::MARK_ALARM_RIGHT;
    m_core.m_bitBlock = CRestoreCore::MARK_BLOCK_RIGHT;
    m_core.m_bitPulse = CRestoreCore::MARK_PULSE_RIGHT;
  }
}

CDeClickChannelEngine::CDeClickChannelEngine(int nChannel) : CReTouchChannelEngine(nChannel)
{
  m_core.m_bReTouch = FALSE;
}

int CReTouchChannelEngine::AllocateBuffers()
{
  // The output, second-output and flag blocks are the pair's.
  if (!m_pBlocks || !m_pBlocks->m_pOut || !m_pBlocks->m_pOut2 || !m_pBlocks->m_pFlags) {
    if (m_pIO) m_pIO->ErrorMessage(0, kStereoOutOfMemory);
    return 1;
  }
  return CReTouchEngine::AllocateBuffers();
}

CReTouchStereoEngine::CReTouchStereoEngine() : CReTouchStereoEngine(FALSE) {}

CReTouchStereoEngine::CReTouchStereoEngine(BOOL bDeClick)
{
  for (int c = 0; c < 2; c++) {
    m_pChannels[c] = bDeClick ? new CDeClickChannelEngine(c) : new CReTouchChannelEngine(c);
    m_pChannels[c]->SetBlocks(&m_blocks);
  }
  m_pChannels[0]->SetPartner(m_pChannels[1]);
  m_pChannels[1]->SetPartner(m_pChannels[0]);
}

CDeClickStereoEngine::CDeClickStereoEngine() : CReTouchStereoEngine(TRUE) {}

CReTouchStereoEngine::~CReTouchStereoEngine()
{
  // The channels go first, as they hold a pointer to m_blocks.
  delete m_pChannels[0];
  delete m_pChannels[1];
  m_blocks.Free();
}

void CReTouchStereoEngine::SetIO(CRestoreIO* pIO)
{
  m_pIO = pIO;
  m_pChannels[0]->SetIO(pIO);
  m_pChannels[1]->SetIO(pIO);
}

void CReTouchStereoEngine::SetProgressCallback(RestoreProgressCallback callback)
{
  m_pChannels[0]->SetProgressCallback(callback);
  m_pChannels[1]->SetProgressCallback(callback);
}

int CReTouchStereoEngine::CheckDetectionFile(LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection)
{
  return ScanDetectionFile(m_pIO, nFirst, nLast, nMaxAlarm, pszDetection, 2, 4096, 16384);
}

int CReTouchStereoEngine::Run(CDeClickParams* pParams, CDeClickResults* pResults, const char* pszSource,
                              const char* pszOutput, const char* pszDetection)
{
  if (!m_pIO || !pParams) return RESTORE_FAILED;
  CDenormalGuard denormals;
  CReTouchChannelEngine* pLeft = m_pChannels[0];
  CReTouchChannelEngine* pRight = m_pChannels[1];

  // Fresh zero-filled blocks for every run.
  m_blocks.Free();
  if (!m_blocks.Allocate(2, m_nAllocBudget)) {
    m_blocks.Free();
    m_pIO->ErrorMessage(0, kStereoOutOfMemory);
    return RESTORE_OUT_OF_MEMORY;
  }
  for (CReTouchChannelEngine* pChannel : m_pChannels) {
    pChannel->m_nAllocBudget = m_nAllocBudget;
    const int nFailed = pChannel->AllocateBuffers();
    // The count goes into the channel and comes back, so the right channel starts with what the
    // left one has left over.
    m_nAllocBudget = pChannel->m_nAllocBudget;
    if (nFailed) {
      // Both are freed even when the left one failed, so FreeBuffers has to accept a channel that
      // has allocated nothing yet.
      pLeft->FreeBuffers();
      pRight->FreeBuffers();
      m_blocks.Free();
      return RESTORE_OUT_OF_MEMORY;
    }
    pChannel->SetParameters(pParams, pResults, pszSource, pszOutput, pszDetection);
  }

  const BOOL bPort = m_pIO->IsPortMode();
  BOOL bWindow = FALSE;
  if (!pLeft->HasCallback() && !bPort) {
    m_pIO->OpenProgress(pParams->m_nRangeStart < 0 || pParams->m_nRangeEnd < 0 ? RESTORE_PROGRESS_PLAIN
                                                                               : RESTORE_PROGRESS_TIMED);
    bWindow = TRUE;
  }
  if (!bPort) pRight->ReportProgress(0.0);
  // This also resets the failed and started flags, so the checks after the loop concern this run.
  pLeft->ClearInterrupted();
  pRight->ClearInterrupted();

  int nLast = 0;
  BOOL bLeftEnded = FALSE;
  for (;;) {
    if (!bLeftEnded) {
      nLast = pLeft->Process(pLeft->GetRangeStart(), pLeft->GetRangeEnd(),
                             pLeft->GetRangeStart() == -1 && pLeft->GetReportFlag());
      // Codes from 10000 up ask for more turns, and 11000 ends the left channel's turns alone.
      // Left 10000, right 10000, left 11000, right 10000, right 0 ends the loop with nLast 0.
      if (nLast < 10000) break;
      bLeftEnded = nLast == 11000;
    }
    nLast = pRight->Process(pRight->GetRangeStart(), pRight->GetRangeEnd(),
                            pRight->GetRangeStart() == -1 && pRight->GetReportFlag());
    if (nLast < 10000) break;
  }

  if (bWindow) m_pIO->CloseProgress();
  pLeft->FreeBuffers();
  pRight->FreeBuffers();
  m_blocks.Free();
  // A failure outranks an interruption when both are set.
  if (nLast != 0 || pLeft->HasFailed() || pRight->HasFailed()) return RESTORE_FAILED;
  if (pLeft->IsInterrupted() || pRight->IsInterrupted()) return RESTORE_INTERRUPTED;
  return RESTORE_DONE;
}
