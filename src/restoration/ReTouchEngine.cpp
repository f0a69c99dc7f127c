/*
 * Drives a restoration core over an audio source, sample by sample, and writes the repaired audio,
 * an optional second output and one mark byte per frame. Run allocates, sets the parameters and
 * calls Process, which primes the core with the look-ahead, loops over the samples and completes
 * the outputs. Two engines can form a stereo pair working in shared interleaved blocks: the left
 * one opens the files, the right one writes for both, and Process returns at each full block to be
 * called again. A separate scan judges the marks of an existing detection file.
 */
#include "restoration/ReTouchEngine.h"

#include "resources/resource.h"
#include "restoration/RestoreIO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char kOutOfMemory[] = "Out of memory. Please restart ORVA and try again.";
const char kTooShort[] = "The input file is too short for a correct initialization of the algorithm";
const char kNumerical[] = "Numerical error. Please contact the technical support.";
const char kCloseError[] = "Error while closing files.";
const char kDiskFull[] = "Disk full.";
const char kReadError[] = "Error while reading the source file.";

// A budget of 0 refuses, a positive one drops by one per call, and a negative one never runs out:
// with 2, two calls may allocate and the third returns null. The memory is zeroed and is released
// with std::free.
void* BudgetAlloc(size_t nBytes, int& nBudget)
{
  if (nBudget == 0) return nullptr;
  if (nBudget > 0) nBudget--;
  return std::calloc(1, nBytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// Blocks

BOOL CRestoreBlocks::Allocate(int nChannels, int& nBudget)
{
  const size_t nValues = size_t(CReTouchEngine::OUT_BLOCK + CReTouchEngine::BLOCK_SPARE) * nChannels;
  // Buffers that exist are kept, so a repeated call adds just what is missing, and each step waits
  // for the one before it. Samples are interleaved by channel, while marks take one byte per frame
  // whatever the channel count.
  if (!m_pOut) m_pOut = static_cast<SHORT*>(BudgetAlloc(nValues * sizeof(SHORT), nBudget));
  if (m_pOut && !m_pOut2) m_pOut2 = static_cast<SHORT*>(BudgetAlloc(nValues * sizeof(SHORT), nBudget));
  if (m_pOut2 && !m_pFlags)
    m_pFlags =
      static_cast<BYTE*>(BudgetAlloc(CReTouchEngine::OUT_BLOCK + CReTouchEngine::BLOCK_SPARE, nBudget));
  return m_pOut && m_pOut2 && m_pFlags;
}

void CRestoreBlocks::Free()
{
  std::free(m_pOut);
  std::free(m_pOut2);
  std::free(m_pFlags);
  m_pOut = m_pOut2 = nullptr;
  m_pFlags = nullptr;
}

// ---------------------------------------------------------------------------
// Names

std::string MakeSecondOutputName(const std::string& strOutput)
{
  const size_t nSlash = strOutput.find_last_of('/');
  const size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
  // A dot before the last slash belongs to a folder name and is not taken as an extension.
  const size_t nDot = strOutput.find_last_of('.');
  std::string strBase =
    (nDot != std::string::npos && nDot >= nNameStart) ? strOutput.substr(0, nDot + 1) : strOutput;
  std::string strName = strBase + "raw";
  // "song.wav" gives "song.raw". For "song.raw" that would name the output itself, so it becomes
  // "song_f.raw"; case is ignored in the test.
  if (strcasecmp(strName.c_str(), strOutput.c_str()) == 0) {
    if (!strBase.empty() && strBase.back() == '.') strBase.pop_back();
    strName = strBase + "_f.raw";
  }
  return strName;
}

// ---------------------------------------------------------------------------
// Detection-file check

namespace {

// Measures one channel's marks, fed in file order: the longest alarm run, the longest block, and
// whether two blocks lie too near each other. The two bit masks come first because the scan sets
// them by aggregate initialization.
struct CScanCounters {
  BYTE bitAlarm, bitBlock;
  LONG nRun = 0, nLongest = 0;
  LONG nBlock = 0, nLongestBlock = 0, nEarlier = 0, nGap = 0;
  BOOL bHaveEarlier = FALSE, bClose = FALSE;

  void Feed(BYTE b, LONG j, LONG nFirst)
  {
    if (b & bitAlarm) {
      nRun++;
    } else {
      nLongest = std::max(nLongest, nRun);
      nRun = 0;
    }
    if ((b & bitBlock) && j >= nFirst) {
      if (nBlock == 0) {
        // The gap is compared with the length of the block before it plus 1500: after a block of
        // 400 frames, a gap of 1800 counts as close and one of 1900 does not. Block marks before
        // nFirst count as gap.
        if (nGap > 0 && bHaveEarlier && nGap < nEarlier + 1500) bClose = TRUE;
        nGap = 0;
      }
      nBlock++;
    } else {
      nGap++;
      if (nBlock > 0) {
        nLongestBlock = std::max(nLongestBlock, nBlock);
        nEarlier = nBlock;
        bHaveEarlier = TRUE;
        nBlock = 0;
      }
    }
  }
  // Runs still open at the end of the scan count too.
  void Finish()
  {
    nLongest = std::max(nLongest, nRun);
    nLongestBlock = std::max(nLongestBlock, nBlock);
  }
};

}  // namespace

// Returns CHECK_ bits for what the marks show, and 0 also when there is no I/O object or the file
// cannot be opened. nChunk must not exceed nBufferSize, nor nChannels the two counters below.
int ScanDetectionFile(CRestoreIO* pIO, LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection,
                      int nChannels, int nChunk, int nBufferSize)
{
  if (!pIO) return 0;
  const LONG nLength = pIO->OpenScan(pszDetection ? pszDetection : "");
  if (nLength < 0) return 0;
  BYTE* pBuffer = static_cast<BYTE*>(std::malloc(nBufferSize));
  if (!pBuffer) {
    pIO->ErrorMessage(IDS_OUT_OF_MEMORY, "Out of memory.");
    pIO->CloseScan();
    return 1;
  }
  if (nFirst == -1) nFirst = 0;
  if (nLast == -1) nLast = nLength - 1;
  // The scan reaches this far before and after the range; a longer scan than
  // kDialogBytes shows its progress.
  constexpr LONG kBefore = 7000, kAfter = 2200, kDialogBytes = 30000;
  // For a range 10000..40000 in a file of 100000 marks, a is 3000 and b is 42200; the 39200 marks
  // between exceed kDialogBytes, so progress is shown.
  const LONG a = std::max<LONG>(0, nFirst - kBefore);
  const LONG b = std::min<LONG>(nLast + kAfter, nLength - 1);
  const LONG n = b - a;
  const BOOL bDialog = n > kDialogBytes;
  if (bDialog) pIO->OpenProgress(RESTORE_PROGRESS_SCAN);

  CScanCounters counters[2] = {{CRestoreCore::MARK_ALARM, CRestoreCore::MARK_BLOCK},
                               {CRestoreCore::MARK_ALARM_RIGHT, CRestoreCore::MARK_BLOCK_RIGHT}};
  LONG pos = a;
  while (pos < b) {
    // A cancelled scan is still judged by the marks read so far.
    if (bDialog && pIO->SetPercent((int)((double)(pos - a) / n * 100.0), TRUE)) break;
    const int nWant = (int)std::min<LONG>(nChunk, b - pos);
    const int nGot = pIO->ReadScan(pos, pBuffer, nWant);
    if (nGot <= 0) break;
    for (int q = 0; q < nGot; q++) {
      for (int c = 0; c < nChannels; c++) counters[c].Feed(pBuffer[q], pos + q + 1, nFirst);
    }
    pos += nGot;
  }
  std::free(pBuffer);
  if (bDialog) pIO->CloseProgress();
  pIO->CloseScan();

  int nResult = 0;
  BOOL bAnyBlock = FALSE;
  for (int c = 0; c < nChannels; c++) {
    counters[c].Finish();
    if (counters[c].nLongest > nMaxAlarm) nResult |= CRestoreEngine::CHECK_LONG_RUN;
    if (counters[c].nLongestBlock > CRestoreEngine::CHECK_BLOCK_FRAMES)
      nResult |= CRestoreEngine::CHECK_LONG_BLOCK;
    if (counters[c].bClose) nResult |= CRestoreEngine::CHECK_CLOSE_BLOCKS;
    if (counters[c].nLongestBlock > 0) bAnyBlock = TRUE;
  }
  if (!bAnyBlock) nResult |= CRestoreEngine::CHECK_NO_BLOCK;
  return nResult;
}

// ---------------------------------------------------------------------------
// Engine

CReTouchEngine::CReTouchEngine() = default;

CReTouchEngine::~CReTouchEngine()
{
  FreeBuffers();
}

CDeClickEngine::CDeClickEngine()
{
  m_core.m_bReTouch = FALSE;
}

void CReTouchEngine::SetProgressCallback(RestoreProgressCallback callback)
{
  m_callback = std::move(callback);
  // Run then asks Process for no report, so the closing message is not shown.
  m_bReport = FALSE;
}

BOOL CReTouchEngine::IsPortMode() const
{
  return m_pIO && m_pIO->IsPortMode();
}

void* CReTouchEngine::AllocZero(size_t nBytes)
{
  return BudgetAlloc(nBytes, m_nAllocBudget);
}

int CReTouchEngine::AllocateBuffers()
{
  // The core draws on the same budget: the count is lent to it and taken back, so one number
  // limits the allocations of both.
  m_core.m_nAllocBudget = m_nAllocBudget;
  BOOL bOk = m_core.Allocate();
  m_nAllocBudget = m_core.m_nAllocBudget;
  const int nChannels = m_nChannels;
  if (bOk && !m_pIn)
    bOk = (m_pIn = static_cast<SHORT*>(AllocZero(sizeof(SHORT) * (IO_BLOCK + BLOCK_SPARE) * nChannels))) !=
          nullptr;
  if (bOk && !m_pMarks) bOk = (m_pMarks = static_cast<BYTE*>(AllocZero(IO_BLOCK + BLOCK_SPARE))) != nullptr;
  if (bOk && !m_pRing)
    bOk = (m_pRing = static_cast<float*>(AllocZero(sizeof(float) * CRestoreCore::RING))) != nullptr;
  if (bOk && !m_pRingMarks)
    bOk = (m_pRingMarks = static_cast<BYTE*>(AllocZero(CRestoreCore::RING))) != nullptr;
  // A channel of a pair works in shared blocks; a mono engine allocates its own set.
  if (bOk && !IsChannel()) bOk = m_ownBlocks.Allocate(1, m_nAllocBudget);
  if (!bOk) {
    if (m_pIO) m_pIO->ErrorMessage(0, kOutOfMemory);
    return 1;
  }
  return 0;
}

void CReTouchEngine::FreeBuffers()
{
  m_core.Free();
  std::free(m_pIn);
  std::free(m_pMarks);
  std::free(m_pRing);
  std::free(m_pRingMarks);
  m_pIn = nullptr;
  m_pMarks = nullptr;
  m_pRing = nullptr;
  m_pRingMarks = nullptr;
  m_ownBlocks.Free();
}

// Sets defaults first and then overwrites them from pParams, so a null pParams leaves the
// defaults. The switches are set again for each run because StartProcessing changes
// m_bDetectionOff and m_bPulseMode.
void CReTouchEngine::SetParameters(const CDeClickParams* pParams, CDeClickResults* pResults,
                                   const char* pszSource, const char* pszOutput, const char* pszDetection)
{
  m_strSource = pszSource && *pszSource ? pszSource : "new.wav";
  if (pszOutput && *pszOutput) {
    m_strOutput = pszOutput;
    m_strSecond = MakeSecondOutputName(m_strOutput);
  } else {
    m_strOutput = "renov.wav";
    m_strSecond = "renov_f.wav";
  }
  m_strDetection = pszDetection && *pszDetection ? pszDetection : "detec.res";
  m_strRangeOutput.clear();

  CRestoreCore& c = m_core;
  c.m_nMaxAlarm = 50;
  c.m_fR = 0.0f;
  c.m_fThreshold = 3.5f;
  c.m_fPulseThreshold = 10.0f;
  c.m_fPulseAnalysisThreshold = 3.5f;
  c.m_fVarForget = 0.98f;
  c.m_fPfThreshold = 0.4f;
  c.m_fPfStepDown = -0.005f;
  c.m_fPfStepUp = 0.0005f;
  c.m_fPreEmphasis = 0.0f;
  c.m_bPulseMode = TRUE;
  c.m_bDetectionOff = FALSE;
  c.m_bSecondOutput = FALSE;
  c.m_bLargeBlocks = TRUE;
  c.m_nLargeBlockMode = 0;
  m_bDetectAnew = TRUE;
  m_nRangeStart = m_nRangeEnd = -1;
  m_bRangeGiven = FALSE;

  if (pParams) {
    const CDeClickParams& p = *pParams;
    c.m_nMaxAlarm = p.m_nMaxAlarmLength;
    c.m_fR = p.m_bSmoothingOff ? 0.0f : p.m_fSmoothing;
    c.m_fThreshold = p.m_fThreshold;
    c.m_fPfThreshold = p.m_bPostFilterOff ? 0.0f : p.m_fPostFilterThreshold;
    c.m_fPfStepDown = p.m_fPostFilterStepDown;
    c.m_fPfStepUp = p.m_fPostFilterStepUp;
    c.m_fPreEmphasis = p.m_fPreEmphasis;
    c.m_bDetectionOff = p.m_bDetectionOff != 0;
    c.m_bPulseMode = p.m_bSpeechMusic != 0 && !c.m_bDetectionOff;
    m_bDetectAnew = p.m_bDetectAnew != 0;
    c.m_nLargeBlockMode = p.m_nLargeBlockMode;
    // Only "before" (0) and "after" (1) are repair modes; anything else is off.
    c.m_bLargeBlocks = (p.m_nLargeBlockMode == 0 || p.m_nLargeBlockMode == 1) && !m_bDetectAnew;
    if (p.m_bRangeGiven) {
      m_bRangeGiven = TRUE;
      m_nRangeStart = std::abs(p.m_nRangeStart);
      m_nRangeEnd = std::abs(p.m_nRangeEnd);
      if (pszOutput && *pszOutput) m_strRangeOutput = pszOutput;
    }
  }
  // An alarm must be allowed at least one sample.
  if (c.m_nMaxAlarm < 1) c.m_nMaxAlarm = 1;
  c.m_bPostFilter = c.m_fPfThreshold > 0.0f;
  m_bSecondOutputWanted = pParams && pParams->m_bSecondOutput && c.m_bPostFilter;
  c.m_bSecondOutput = m_bSecondOutputWanted;
  c.m_nInterventions = 0;
  m_pResults = pResults;
}

// A nonzero result asks the loop to stop. Port mode reports nothing, and a callback takes the
// place of the progress window.
int CReTouchEngine::ReportProgress(double fraction, BOOL bInLoop)
{
  if (IsPortMode()) return 0;
  if (m_callback) return m_callback(fraction);
  if (!m_pIO) return 0;
  // Only the run's closing report is its end; a pair's loop may reach 1.0 at its last report.
  if (fraction == 1.0 && m_nRangeStart == -1 && !bInLoop) {
    m_pIO->SetPercent(101, TRUE);
    return 1;
  }
  return m_pIO->SetPercent((int)(fraction * 100.0), TRUE);
}

// One complete run of a mono engine, releasing the buffers on each path that allocated them.
// m_bFailed is tested as well as the return value, because Process returns 0 after a failed write.
// A failure takes precedence over an interruption.
int CReTouchEngine::Run(CDeClickParams* pParams, CDeClickResults* pResults, const char* pszSource,
                        const char* pszOutput, const char* pszDetection)
{
  m_pParams = pParams;
  if (!m_pIO || !pParams) return RESTORE_FAILED;
  CDenormalGuard denormals;
  if (AllocateBuffers()) {
    FreeBuffers();
    return RESTORE_OUT_OF_MEMORY;
  }
  SetParameters(pParams, pResults, pszSource, pszOutput, pszDetection);
  m_bProgressWindow = FALSE;
  if (!m_callback && !IsPortMode()) {
    m_pIO->OpenProgress(pParams->m_nRangeStart < 0 || pParams->m_nRangeEnd < 0 ? RESTORE_PROGRESS_PLAIN
                                                                               : RESTORE_PROGRESS_TIMED);
    m_bProgressWindow = TRUE;
  }
  if (!IsPortMode()) ReportProgress(0.0);
  m_bInterrupted = FALSE;
  m_bFailed = FALSE;
  m_bStarted = FALSE;
  const int nProcess = Process(m_nRangeStart, m_nRangeEnd, m_nRangeStart == -1 && m_bReport);
  if (m_bProgressWindow) m_pIO->CloseProgress();
  m_bProgressWindow = FALSE;
  FreeBuffers();
  if (nProcess != 0 || m_bFailed) return RESTORE_FAILED;
  return m_bInterrupted ? RESTORE_INTERRUPTED : RESTORE_DONE;
}

int CReTouchEngine::CheckDetectionFile(LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection)
{
  return ScanDetectionFile(m_pIO, nFirst, nLast, nMaxAlarm, pszDetection, 1, 8192, 32768);
}

// Moves m_S back one frame at a time until the 100 marks from there on hold no block, or frame 0
// is reached. With a block on 500..900 and m_S at 600 it stops at 400, whose window ends at 499.
// Processing thus does not start inside a block.
int CReTouchEngine::FindBlockStart()
{
  if (m_S == 0) return 0;
  if (m_pIO->OpenScan(m_strDetection) < 0) return -1;
  BYTE marks[100];
  for (;;) {
    const int nGot = m_pIO->ReadScan(m_S, marks, 100);
    BOOL bBlock = FALSE;
    for (int i = 0; i < nGot; i++) bBlock |= (marks[i] & m_core.m_bitBlock) != 0;
    if (!bBlock || m_S == 0) break;
    m_S--;
  }
  m_pIO->CloseScan();
  return 1;
}

BOOL CReTouchEngine::StartProcessing(LONG nStart, LONG nEnd)
{
  const BOOL bPort = IsPortMode();
  // The right channel starts after the left has opened the files, so it takes over the left's
  // finding: asking again could see a detection file made in between.
  const BOOL bRight = IsChannel() && m_nChannel == 1 && m_pPartner;
  if (bRight)
    m_bDetExists = m_pPartner->m_bDetExists;
  else
    m_bDetExists = !bPort && m_pIO->DetectionFileExists(m_strDetection);
  m_core.m_bRepairMarks = !m_bDetectAnew && m_bDetExists;
  m_bRangeOutput = m_core.m_bRepairMarks && nStart >= 0 && nEnd >= 1;

  // Processing begins WARM_UP frames ahead of the range, or at 0 when the range starts sooner or
  // is not given.
  m_S = nStart > WARM_UP ? nStart - WARM_UP : 0;
  if (m_bRangeOutput) FindBlockStart();
  if (m_core.m_bRepairMarks) m_core.m_bDetectionOff = TRUE;
  if (m_core.m_bLargeBlocks) m_core.m_bPulseMode = TRUE;

  if (!bRight && !bPort) {
    CRestoreOpenRequest request;
    request.m_strSource = m_strSource;
    request.m_strOutput = m_strOutput;
    request.m_strSecondOutput = m_strSecond;
    request.m_strDetection = m_strDetection;
    request.m_strRangeOutput = m_strRangeOutput;
    request.m_bDetectAnew = m_bDetectAnew;
    request.m_bRangeGiven = m_bRangeGiven;
    request.m_nRangeStart = nStart;
    request.m_nRangeEnd = nEnd;
    request.m_nChannels = m_nChannels;
    request.m_bRangeOutput = m_bRangeOutput;
    request.m_bSecondOutput = m_core.m_bSecondOutput;
    request.m_bWriteMarks = !m_core.m_bRepairMarks;
    if (!m_pIO->OpenFiles(request)) return FALSE;
  }

  const int ch = m_nChannels;
  int nRead = m_pIO->ReadSource(m_S, m_pIn, CRestoreCore::LOOKAHEAD);
  if (nRead < 0) {
    m_pIO->ErrorMessage(0, kReadError);
    return FALSE;
  }
  // Takes this channel out of the interleaved frames: in stereo, frame 3 of channel 1 is element
  // 7.
  for (int i = 0; i < nRead; i++) m_pRing[i] = m_pIn[i * ch + m_nChannel];

  m_F = m_S + CRestoreCore::LOOKAHEAD;
  const LONG nLength = bPort ? 0x7fffffff : m_pIO->GetSourceLength();
  m_E = nLength;
  // The sum is formed in 64 bits because nEnd may lie near the largest LONG.
  if (m_bRangeGiven && nEnd > 0) m_E = (LONG)std::min<LONGLONG>(nLength, (LONGLONG)nEnd + 2048 + END_MARGIN);
  m_core.m_nReadStart = m_S;
  m_core.m_nFirst = m_F;
  m_core.m_nLoopEnd = m_E;

  const BOOL bMarks = m_core.m_bRepairMarks && !bPort;
  if (bMarks) {
    std::memset(m_pRingMarks, 0, CRestoreCore::RING);
    m_pIO->ReadMarks(m_S, m_pRingMarks, CRestoreCore::LOOKAHEAD);
  }
  m_core.Start(m_pRing, nRead, m_core.m_bRepairMarks ? m_pRingMarks : nullptr);

  // m_pIn can be reused for the first loop block, since the ring already holds the look-ahead
  // samples.
  if (nRead == CRestoreCore::LOOKAHEAD && m_pIO->ReadSource(m_F, m_pIn, m_nBlock) < 0) {
    m_pIO->ErrorMessage(0, kReadError);
    return FALSE;
  }
  if (bMarks) m_pIO->ReadMarks(m_F, m_pMarks, IO_BLOCK);
  m_ib = 0;
  m_mb = 0;

  m_core.m_pOut = m_pBlocks->m_pOut;
  m_core.m_pOut2 = m_pBlocks->m_pOut2;
  m_core.m_pFlags = m_pBlocks->m_pFlags;
  m_core.m_nStride = ch;
  m_core.m_nOffset = m_nChannel;
  m_core.m_bWriteFlags = !m_core.m_bRepairMarks;
  if (m_bRangeGiven) {
    // The window is relative to m_S, the first frame read: a range start of 10000 with m_S at 8000
    // gives 2000. Without a range it is wide open.
    m_core.m_nWinLo = nStart - m_S;
    m_core.m_nWinHi = nEnd - m_S;
  } else {
    m_core.m_nWinLo = -1;
    m_core.m_nWinHi = 0x7fffffff;
  }

  if (nRead == CRestoreCore::LOOKAHEAD) return TRUE;
  if (nRead > 0) m_pIO->ErrorMessage(0, kTooShort);
  return FALSE;
}

// Writes the first nFrames of the blocks, to the range output alone or to the main and, when
// wanted, the second output. Marks follow in a run that does not read them. The counters advance
// after a successful write, since CompleteOutputs takes the tail position from them.
BOOL CReTouchEngine::WriteBlocks(int nFrames, BOOL bMoveTails)
{
  const BOOL bPort = IsPortMode();
  const int ch = m_nChannels;
  CRestoreBlocks& blk = *m_pBlocks;
  BOOL bOk = TRUE;
  if (nFrames > 0) {
    if (m_bRangeOutput) {
      bOk = m_pIO->WriteAudio(RESTORE_RANGE_OUTPUT, blk.m_pOut, nFrames) == nFrames;
    } else {
      bOk = m_pIO->WriteAudio(RESTORE_OUTPUT, blk.m_pOut, nFrames) == nFrames;
      if (bOk && m_core.m_bSecondOutput && !bPort)
        bOk = m_pIO->WriteAudio(RESTORE_SECOND_OUTPUT, blk.m_pOut2, nFrames) == nFrames;
    }
    if (bOk) blk.m_nOutWritten += nFrames;
    if (bOk && m_core.m_bWriteFlags && !bPort) {
      bOk = m_pIO->WriteMarks(blk.m_pFlags, nFrames) == nFrames;
      if (bOk) blk.m_nMarksWritten += nFrames;
    }
  }
  if (!bOk) {
    m_bFailed = TRUE;
    m_pIO->ErrorMessage(IDS_DISK_FULL, kDiskFull);
    return FALSE;
  }
  if (bMoveTails) {
    // The 200 frames beyond the written ones may already hold samples for the next block. They
    // move to the front, and Process lowers m_ob and m_fb to match when each channel resumes.
    std::memmove(blk.m_pOut, blk.m_pOut + nFrames * ch, sizeof(SHORT) * 200 * ch);
    std::memmove(blk.m_pOut2, blk.m_pOut2 + nFrames * ch, sizeof(SHORT) * 200 * ch);
    std::memmove(blk.m_pFlags, blk.m_pFlags + nFrames, 200);
  }
  return TRUE;
}

// A full output block at index m_n: a channel of a stereo pair hands over to the pair
// mid-iteration, a mono engine writes it. LOOP_END when written; a failed write counts the index
// as done.
int CReTouchEngine::EmitFullBlock(BOOL bChannel)
{
  if (bChannel) {
    // Tells RunLoop on the next call that index m_n has been fed to the core and that its report
    // and increment remain.
    m_bMidIteration = TRUE;
    return LOOP_HAND_OVER;
  }
  const int nFrames = m_core.m_ob;
  m_core.m_ob = 0;
  m_core.m_fb = 0;
  if (!WriteBlocks(nFrames, FALSE)) {
    m_n++;
    return LOOP_WRITE_FAILED;
  }
  return LOOP_END;
}

// Feeds the indexes from m_n up to m_E - 1 to the core. Stretches without a read or report go
// through the core's Run in bulk; an index that ends a block or is due for a report goes through
// Step. Both paths must keep m_ib, m_mb and m_n in step.
int CReTouchEngine::RunLoop()
{
  const int ch = m_nChannels;
  const BOOL bPort = IsPortMode();
  const BOOL bChannel = IsChannel();
  const BOOL bMarks = m_core.m_bRepairMarks;
  while (m_n < m_E) {
    if (!m_bMidIteration) {
      // Indexes that need no read and no progress report run in one go; the
      // last of an input or mark block and each reported index go one by one.
      const ULONG nStep = m_nProgressStep;
      LONG nRun = std::min<LONG>(m_nBlock - 1 - m_ib, m_E - m_n);
      if (bMarks) nRun = std::min<LONG>(nRun, IO_BLOCK - 1 - m_mb);
      // Stops short of the next multiple of the step: at m_n = 1000 with step 256 it allows 24
      // indexes, 1000..1023, and leaves 1024 to the single path.
      nRun = std::min<LONG>(nRun, (LONG)((nStep - (ULONG)m_n % nStep) % nStep));
      if (nRun > 0) {
        BOOL bError = FALSE;
        const int nDone = m_core.Run(m_n, &m_pIn[m_ib * ch + m_nChannel], ch,
                                     bMarks ? &m_pMarks[m_mb] : nullptr, (int)nRun, m_nBlock, bError);
        m_ib += nDone;
        if (bMarks) m_mb += nDone;
        m_n += nDone;
        if (bError) return LOOP_NUMERICAL;
        if (m_core.m_ob >= m_nBlock) {
          // The last index done filled the block; its report is not due.
          m_n--;
          // A channel leaves here with m_n on the finished index, and the resumed loop makes up
          // the increment.
          const int nResult = EmitFullBlock(bChannel);
          if (nResult != LOOP_END) return nResult;
          m_n++;
        }
        continue;
      }
      const LONG n = m_n;
      // Copied out before the refill below can overwrite m_pIn.
      const float x = m_pIn[m_ib * ch + m_nChannel];
      if (++m_ib == m_nBlock) {
        if (m_pIO->ReadSource(n + 1, m_pIn, m_nBlock) < 0) return LOOP_READ_FAILED;
        m_ib = 0;
      }
      BYTE mark = 0;
      if (m_core.m_bRepairMarks) {
        mark = m_pMarks[m_mb];
        if (++m_mb == IO_BLOCK) {
          if (!bPort) m_pIO->ReadMarks(n + 1, m_pMarks, IO_BLOCK);
          m_mb = 0;
        }
      }
      if (!m_core.Step(n, x, mark)) return LOOP_NUMERICAL;
      if (m_core.m_ob >= m_nBlock) {
        const int nResult = EmitFullBlock(bChannel);
        if (nResult != LOOP_END) return nResult;
      }
    }
    m_bMidIteration = FALSE;
    if ((ULONG)m_n % m_nProgressStep == 0) {
      double fraction;
      if (bChannel) {
        // Both channels add to one shared count, whose total is twice the length of one loop, so
        // the pair shows a single rising fraction.
        m_pBlocks->m_nProgressDone += (LONG)m_nProgressStep;
        fraction = m_pBlocks->m_nProgressTotal > 0
                     ? (double)m_pBlocks->m_nProgressDone / m_pBlocks->m_nProgressTotal
                     : 0.0;
      } else {
        fraction = (double)(m_n - m_F) / (double)(m_E - m_F);
      }
      if (ReportProgress(fraction, TRUE)) {
        m_n++;
        return LOOP_CANCEL;
      }
    }
    m_n++;
  }
  return LOOP_END;
}

// Returns 1 after an error, 0 when CompleteOutputs has run, 10001 or 10002 when a channel hands
// over and must be called again, and 11000 when the left channel is at its end. On 0, m_bFailed
// still has to be checked. In a pair the left channel is called first, because it opens the files
// and resets the shared totals.
int CReTouchEngine::Process(LONG nStart, LONG nEnd, BOOL bReport)
{
  const BOOL bChannel = IsChannel();
  if (!m_bStarted) {
    m_bFailed = FALSE;
    if (!StartProcessing(nStart, nEnd)) {
      // The run ends here; whatever the left channel or this engine opened is closed.
      if (!IsPortMode()) m_pIO->CloseFiles();
      return 1;
    }
    // Gives about 25 reports in a short run and steps of at most 256: 5767 frames give 5000 / 25 =
    // 200. The minimum of 1 keeps the modulo in RunLoop from dividing by zero.
    ULONG step = (ULONG)(m_E - m_S - 767) / 25;
    if (step > 256) step = 256;
    m_nProgressStep = step ? step : 1;
    m_bReportRun = bReport;
    m_tStart = time(nullptr);
    m_n = m_F;
    m_bMidIteration = FALSE;
    m_nResume = 0;
    m_bStarted = TRUE;
    if (!bChannel || m_nChannel == 0) {
      m_pBlocks->m_nOutWritten = 0;
      m_pBlocks->m_nMarksWritten = 0;
      m_pBlocks->m_nProgressDone = 0;
      // Port mode runs to 0x7fffffff: the total of both channels is clipped, not wrapped.
      m_pBlocks->m_nProgressTotal = (LONG)std::min<LONGLONG>(2LL * (m_E - m_F), 0x7fffffff);
      m_pBlocks->m_tStart = m_tStart;
    }
  } else if (m_nResume) {
    // Since the hand-over the right channel wrote HALF_BLOCK frames and moved the rest down, so
    // the write positions follow. With a range output (2) no marks are written and m_fb stays.
    if (m_nResume == 1 && m_core.m_bWriteFlags) m_core.m_fb -= HALF_BLOCK;
    m_core.m_ob -= HALF_BLOCK;
    m_nResume = 0;
  }

  int nLoop = RunLoop();
  if (nLoop == LOOP_HAND_OVER) {
    // The shared block is complete once both channels have filled it, so the right channel writes
    // for the two.
    if (m_nChannel == 1 && !WriteBlocks(HALF_BLOCK, TRUE)) {
      nLoop = LOOP_WRITE_FAILED;
    } else {
      m_nResume = m_bRangeOutput ? 2 : 1;
      return m_bRangeOutput ? 10002 : 10001;
    }
  }
  m_bStarted = FALSE;
  if (nLoop == LOOP_NUMERICAL || nLoop == LOOP_READ_FAILED) {
    m_pIO->ErrorMessage(0, nLoop == LOOP_NUMERICAL ? kNumerical : kReadError);
    m_bFailed = TRUE;
    m_bInterrupted = TRUE;
    if (!IsPortMode()) m_pIO->CloseFiles();
    return 1;
  }
  // A cancel and a failed write both count as interrupted. After the latter m_bFailed keeps
  // CompleteOutputs from writing more, but it still closes the files.
  m_bInterrupted = nLoop != LOOP_END;
  if (bChannel && m_nChannel == 0) {
    // At a normal end the left channel keeps m_ob and m_fb, which the right one needs in
    // AlignChannelEnds. An interrupted left channel drops its unfinished block and completes the
    // outputs itself.
    if (!m_bInterrupted) return 11000;
    m_core.m_ob = 0;
    m_core.m_fb = 0;
  }
  return CompleteOutputs();
}

// The channels of a pair that ran to the end finish with their own output
// counts: one whose last alarm was still open emitted fewer samples. Up to
// the larger count, the
// shorter channel takes the source of its frames, as the tail copy of a mono
// run gives them, and none of its marks. Returns the frames to write.
int CReTouchEngine::AlignChannelEnds()
{
  int nFrames = m_core.m_ob;
  if (!IsChannel() || m_nChannel != 1 || !m_pPartner || IsPortMode() || m_bInterrupted ||
      m_pPartner->m_bInterrupted)
    return nFrames;
  // With 900 frames from the left and 880 from the right, 900 are written and the right takes its
  // last 20 from the source.
  nFrames = std::max(nFrames, m_pPartner->m_core.m_ob);
  CRestoreBlocks& blk = *m_pBlocks;
  // Source frame at the start of the block: the first frame emitted plus the frames written.
  // Without a range m_nWinLo is -1 and counts as 0.
  const LONG nFirstFrame = m_S + std::max<LONG>(m_core.m_nWinLo, 0) + blk.m_nOutWritten;
  for (CReTouchEngine* pChannel : {this, m_pPartner}) {
    const CRestoreCore& core = pChannel->m_core;
    const int c = pChannel->m_nChannel;
    if (core.m_bWriteFlags) {
      // Clears this channel's bits alone, because the partner's marks share the byte.
      for (int k = core.m_fb; k < nFrames; k++)
        blk.m_pFlags[k] &= (BYTE) ~(core.m_bitAlarm | core.m_bitBlock | core.m_bitPulse);
    }
    const int nFrom = core.m_ob;
    if (nFrom >= nFrames) continue;
    // The loop is over, so m_pIn is free for this. A failed read counts as 0 frames, and frames
    // not read become silence.
    const int nGot = std::max(m_pIO->ReadSource(nFirstFrame + nFrom, m_pIn, nFrames - nFrom), 0);
    for (int k = 0; k < nFrames - nFrom; k++) {
      const SHORT v = k < nGot ? m_pIn[k * 2 + c] : 0;
      blk.m_pOut[(nFrom + k) * 2 + c] = v;
      blk.m_pOut2[(nFrom + k) * 2 + c] = v;
    }
  }
  return nFrames;
}

// Writes what the blocks still hold, then the unprocessed tail and blank marks, and flushes and
// closes before results are filled in. The return value is 0 even after a failure; m_bFailed
// carries the outcome.
int CReTouchEngine::CompleteOutputs()
{
  // Taken before the tail copy, so that work is not part of the processing time.
  const time_t tEnd = time(nullptr);
  ReportProgress(m_bReportRun ? 1.0 : 0.99);
  const BOOL bPort = IsPortMode();
  CRestoreBlocks& blk = *m_pBlocks;
  BOOL bOk = !m_bFailed;
  const int nFrames = bOk ? AlignChannelEnds() : m_core.m_ob;
  if (bOk && nFrames > 0) bOk = WriteBlocks(nFrames, FALSE);
  if (bOk && !m_bRangeOutput && !bPort && !m_bRangeGiven && !m_bInterrupted) {
    // The loop never delivers the last 2047 + p frames: copy them unprocessed.
    const LONG nLength = m_pIO->GetSourceLength();
    // A run without a range started at frame 0, so the count of written frames is also the source
    // position to go on from.
    LONG pos = blk.m_nOutWritten;
    while (bOk && pos < nLength) {
      const int nWant = (int)std::min<LONG>(m_nBlock, nLength - pos);
      const int nGot = m_pIO->ReadSource(pos, m_pIn, nWant);
      if (nGot <= 0) {
        m_bFailed = TRUE;
        m_pIO->ErrorMessage(0, kReadError);
        bOk = FALSE;
        break;
      }
      bOk = m_pIO->WriteAudio(RESTORE_OUTPUT, m_pIn, nGot) == nGot;
      if (bOk && m_core.m_bSecondOutput) bOk = m_pIO->WriteAudio(RESTORE_SECOND_OUTPUT, m_pIn, nGot) == nGot;
      pos += nGot;
    }
    if (bOk && m_core.m_bWriteFlags) {
      std::memset(blk.m_pFlags, 0, OUT_BLOCK);
      // Blank marks bring the detection file to one byte per source frame.
      LONG nMarks = blk.m_nMarksWritten;
      while (bOk && nMarks < nLength) {
        const int nWant = (int)std::min<LONG>(OUT_BLOCK, nLength - nMarks);
        bOk = m_pIO->WriteMarks(blk.m_pFlags, nWant) == nWant;
        nMarks += nWant;
      }
    }
    // A read error has already been reported and is not followed by a disk-full message.
    if (!bOk && !m_bFailed) {
      m_bFailed = TRUE;
      m_pIO->ErrorMessage(IDS_DISK_FULL, kDiskFull);
    }
  }
  if (!bPort && !m_bFailed && !m_pIO->FlushWrites()) {
    m_bFailed = TRUE;
    m_pIO->ErrorMessage(IDS_DISK_FULL, kDiskFull);
  }
  if (!bPort && !m_pIO->CloseFiles()) {
    m_pIO->ErrorMessage(0, kCloseError);
    m_bFailed = TRUE;
    return 0;
  }
  if (m_bFailed) return 0;

  // Results and the report box.
  const double elapsed = difftime(tEnd, IsChannel() ? blk.m_tStart : m_tStart);
  LONG nInterventions = m_core.m_nInterventions;
  if (IsChannel() && m_pPartner) nInterventions += m_pPartner->m_core.m_nInterventions;
  const LONG nRate = m_pIO->GetSampleRate();
  // Ten seconds of audio processed in two give a ratio of 0.2; an unknown rate of 0 gives a ratio
  // of 0 instead of a division by zero.
  const double played = nRate > 0 ? (double)(m_n - m_F + 1) / (double)nRate : 0.0;
  const float ratio = played > 0.0 ? (float)(elapsed / played) : 0.0f;
  if (m_pResults) {
    m_pResults->m_fTimeRatio = ratio;
    m_pResults->m_nInterventions = nInterventions;
    m_pResults->m_bInterrupted = m_bInterrupted;
  }
  if (m_bReportRun) {
    const long nSeconds = (long)elapsed;
    // An interrupted run names the frames it wrote; the loop had read past them.
    const LONG nSamples = m_bInterrupted ? blk.m_nOutWritten : m_n - std::max(m_nRangeStart, 0);
    char text[512];
    std::snprintf(
      text, sizeof(text),
      "%s Processing time for %u samples = %ld min.  %ld sec.\rProcessing time / play time ratio = "
      "%4.1f.\rNumber of interventions: %d.",
      m_bInterrupted ? "Processing interrupted by user." : "Processing completed succesfully.",
      (unsigned)nSamples, nSeconds / 60, nSeconds % 60, ratio, (int)nInterventions);
    m_pIO->InfoMessage(text);
  }
  return 0;
}
