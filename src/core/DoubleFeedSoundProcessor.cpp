/*
 * Gives a processor a second input that is read in step with the first. AttachFeed stores the
 * second feed while the switch is set and prepares the second buffer's format; ReadInputs then
 * takes the first input through Read and fills the second from its buffer, fetching from the
 * second feed whenever the buffer runs short.
 */
#include "core/DoubleFeedSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/Buffer.h"
#include "core/Feed.h"
#include "core/LockScope.h"
#include "platform/base/Sync.h"

#include <algorithm>

IMPLEMENT_SERIAL(CDoubleFeedSoundProcessor, CSoundProcessor, 1)

namespace {
int TransferFromFeed(CFeed* pFeed, CTransferRequest* pRequest)
{
  return pFeed->Transfer(pRequest);
}
}  // namespace

CDoubleFeedSoundProcessor::CDoubleFeedSoundProcessor() : m_secondInput(65536, RUNTIME_CLASS(CCyclicBuffer)) {}

CDoubleFeedSoundProcessor::~CDoubleFeedSoundProcessor() = default;

int CDoubleFeedSoundProcessor::AttachFeed(CFeed* pFeed)
{
  if (!m_bSecondInput) return CSoundProcessor::AttachFeed(pFeed);
  m_pSecondFeed = pFeed;
  m_pfnSecondFeedTransfer = TransferFromFeed;
  if (pFeed->IsReady() == 1) {
    WAVEFORMATEX format = {};
    pFeed->GetFormat(&format);
    CWaveHeader header(format);
    // Eight-bit input is staged as 16-bit when the processor refuses it, so the sizes derived from
    // the sample width double too: stereo goes from 2 to 4 bytes a frame.
    if (!AcceptsEightBit() && header.m_wBitsPerSample == 8) {
      header.m_wBitsPerSample = 16;
      header.m_nBlockAlign = WORD(header.m_nBlockAlign * 2);
      header.m_nAvgBytesPerSec *= 2;
    }
    m_secondInput.SetFormat(&header);
  }
  return 1;
}

int CDoubleFeedSoundProcessor::ReadInputs(void* pFirst, void* pSecond, int nFrames)
{
  CCountedLockScope scope(m_bufferLock);
  LONG nReadBefore = m_nFramesRead;
  int nFirst = Read(pFirst, nFrames);
  // The count is put back because it must advance by the shorter input: with 1000 and 800 frames
  // read it grows by 800.
  m_nFramesRead = nReadBefore;

  // The second input, by the rules of Read.
  BOOL bSecondEnded = FALSE;
  BYTE* pDst = static_cast<BYTE*>(pSecond);
  int nAlign = m_secondInput.GetBlockAlign();
  int nWanted = nFrames;
  int nSecond = 0;
  while (nWanted > 0 && !m_bStop) {
    int nRead = m_secondInput.Read(pDst, nWanted);
    if (nRead > 0) {
      DiscardRead(m_secondInput, nRead);
      pDst += nRead * nAlign;
      nWanted -= nRead;
      nSecond += nRead;
    }
    // This test follows the read, so frames fetched together with the end of the feed are still
    // taken before the loop stops.
    if (nWanted == 0 || bSecondEnded || !m_pSecondFeed) break;
    if (!FetchInput(scope, m_secondInput, m_pSecondFeed, m_pfnSecondFeedTransfer, bSecondEnded)) break;
  }
  if (bSecondEnded) m_bEndOfInput = TRUE;
  int nResult = std::min(nFirst, nSecond);
  m_nFramesRead += nResult;
  return nResult;
}
