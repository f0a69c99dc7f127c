#include "dialogs/conversions/StereoFileCommands.h"

#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/process/RunResult.h"
#include "dialogs/conversions/SplitStereoDlg.h"
#include "dialogs/conversions/UniteStereoDlg.h"
#include "dialogs/ProcessingChoices.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"
#include "platform/base/TemporaryChange.h"
#include "resources/resource.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum { kSplitFrames = 8192, kAddFrames = 12288 };

// Names of the run: the last ones chosen, or the defaults while the flag is set.
SplitNames& g_split = ProcessingChoices().split;
UniteNames& g_unite = ProcessingChoices().unite;

// The percent done after a block; TRUE when the user asked to stop.
BOOL ReportBlock(CProgressDlg& progress, long long nTotal, long long nRemaining)
{
  return progress.SetPercent(int((nTotal - nRemaining) * 100 / nTotal), TRUE);
}

// An output created anew with the header; the windows that showed the old file close first. FALSE
// when it could not be, told by the file layer (naming the file), with bTold set.
BOOL CreateOutput(CWaveFile& file, LPCSTR lpszPath, const CWaveHeader& header, BOOL& bTold)
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->CloseWindowsShowing(lpszPath);
  BOOL bMade = file.Open(lpszPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
  if (bMade) {
    file.SetConvert8Bit(FALSE);
    bMade = file.SetHeader(header);
  }
  bTold |= !bMade;
  return bMade;
}

// The block written to the output, quietly: a short write is told once, naming the file, with
// bTold set. FALSE when the block was not written whole.
BOOL WriteBlock(CWaveFile& file, const BYTE* pBlock, int nFrames, BOOL& bTold)
{
  if (WriteTellingOnce(file, pBlock, nFrames)) return TRUE;
  bTold = TRUE;
  return FALSE;
}

// The header counts the frames written, also after a failed write. FALSE when it could not: that
// failure is told (naming the file) unless the run has told one already, and bTold is set.
BOOL FinishOutput(CWaveFile& file, BOOL& bTold)
{
  if (!file.IsOpened()) return TRUE;
  TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
  file.ResumeAfterFailure();
  const BOOL bCounted = file.FlushHeader() != 0;
  const DWORD dwError = ::GetLastError();
  const CString strName = file.GetShownName();
  const BOOL bClosed = file.Close() != 0;
  if (bCounted && bClosed) return TRUE;
  if (!bTold) {
    if (!bCounted) ::SetLastError(dwError);
    WriteFailureBoxId(IDS_WRITE_DISK_FULL, strName);
    bTold = TRUE;
  }
  return FALSE;
}

// A result the run began anew and left without a frame is removed; what remains opens, unless its
// header could not count its frames (bCounted FALSE): that failure has been told. A part that the
// program's end left is noted as such.
void EndResult(const CRunResult& run, LPCSTR lpszSource, LPCSTR lpszPath, BOOL bExisted, BOOL bCounted)
{
  if (run.RemoveUnwritten(lpszPath, bExisted) || !bCounted) return;
  // A header alone cannot be opened.
  if (!run.IsDone() && GetRawFileSize(lpszPath) <= 44) return;
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->ShowRunResult(lpszPath, EChartKind::wave, ERunFile::kept);
  run.NoteUnfinished(lpszSource, lpszPath);
}

// The outcome of a run that stopped with nRemaining frames left, bStopped when the user asked.
CRunResult Outcome(long long nRemaining, BOOL bStopped)
{
  if (nRemaining <= 0) return CRunResult(CRunResult::done);
  return CRunResult(bStopped ? CRunResult::cancelled : CRunResult::failed);
}

class CWaitScope {
 public:
  CWaitScope() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }
  ~CWaitScope() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }
};

// Frame i's channel c of an interleaved block of stored samples (nBytes each) into a mono block.
void TakeChannel(const BYTE* pIn, BYTE* pOut, int nFrames, int nBytes, int nChannel)
{
  const int nStride = 2 * nBytes;
  pIn += nChannel * nBytes;
  if (nBytes == 1) {
    for (int i = 0; i < nFrames; i++) pOut[i] = pIn[i * nStride];
  } else {
    for (int i = 0; i < nFrames; i++) std::memcpy(pOut + 2 * i, pIn + i * nStride, 2);
  }
}

void Interleave(const BYTE* pLeft, const BYTE* pRight, BYTE* pOut, int nFrames, int nBytes)
{
  if (nBytes == 1) {
    for (int i = 0; i < nFrames; i++) pOut[2 * i] = pLeft[i], pOut[2 * i + 1] = pRight[i];
  } else {
    for (int i = 0; i < nFrames; i++) {
      std::memcpy(pOut + 4 * i, pLeft + 2 * i, 2);
      std::memcpy(pOut + 4 * i + 2, pRight + 2 * i, 2);
    }
  }
}

void AddBlock(BYTE* pA, const BYTE* pB, int nSamples, int nBytes)
{
  if (nBytes == 1) {
    for (int i = 0; i < nSamples; i++) pA[i] = BYTE(AddSamples8(pA[i], pB[i]));
    return;
  }
  for (int i = 0; i < nSamples; i++) {
    int a = int16_t(pA[2 * i] | (pA[2 * i + 1] << 8));
    int b = int16_t(pB[2 * i] | (pB[2 * i + 1] << 8));
    int s = AddSamples16(a, b);
    pA[2 * i] = BYTE(s & 0xFF);
    pA[2 * i + 1] = BYTE((s >> 8) & 0xFF);
  }
}

// The destination window as the second input; without one, message nMissingId and null.
CWaveWnd* SecondInputWnd(UINT nMissingId)
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSecond = pFrame ? pFrame->GetDestinationWnd() : nullptr;
  if (!pSecond) ErrorBoxId(nMissingId);
  return pSecond;
}

// Reads both inputs from their starts in blocks of up to nBlock frames, up to nTotal frames, into pA
// and pB; join(n) makes the output block of n frames and returns it. Stops at the shorter input, a
// short write (told, with bTold set) or the user's stop, and tells how the run ended.
template <class Join>
CRunResult JoinBlocks(CWaveFile& a, BYTE* pA, CWaveFile& b, BYTE* pB, int nBlock, CWaveFile& output,
                      long long nTotal, CProgressDlg& progress, BOOL& bTold, Join join)
{
  if (a.Seek(0, 0) < 0 || b.Seek(0, 0) < 0) return CRunResult(CRunResult::failed);
  long long nRemaining = nTotal;
  BOOL bStopped = FALSE;
  while (nRemaining > 0 && !bStopped) {
    const int nWant = int(std::min<long long>(nBlock, nRemaining));
    const int n = std::min(a.Read(pA, nWant), b.Read(pB, nWant));
    if (n <= 0) break;
    if (!WriteBlock(output, join(n), n, bTold)) break;
    nRemaining -= n;
    bStopped = ReportBlock(progress, nTotal, nRemaining);
  }
  return Outcome(nRemaining, bStopped);
}

}  // namespace

void DoSplitStereo(CWaveWnd* pSource)
{
  CWaveFile& input = pSource->GetWaveFile();
  const CWaveHeader header = input.Header();
  if (header.m_nChannels != 2) {
    ErrorBoxId(5115);
    return;
  }
  CWaveHeader mono = header;
  mono.m_nChannels = 1;
  mono.m_nAvgBytesPerSec /= 2;
  mono.m_nBlockAlign /= 2;
  if (g_split.bDefaults) {
    g_split.strLeft = MakePathInCurrentDir("LEFT.WAV");
    g_split.strRight = MakePathInCurrentDir("RIGHT.WAV");
    g_split.bDefaults = FALSE;
  }
  CString strLeft = g_split.strLeft, strRight = g_split.strRight;
  CSplitStereoDlg dialog(pSource, pSource->GetPathName(), strLeft, strRight);
  if (dialog.DoModal() != IDOK) {
    g_split.bDefaults = TRUE;
    return;
  }
  g_split.strLeft = strLeft;
  g_split.strRight = strRight;

  CWaitScope wait;
  CStoredSamplesScope stored(&input);
  const int nBytes = header.m_wBitsPerSample / 8;
  const long long nTotal = input.GetLength();
  if (nTotal < 2) return;
  std::vector<BYTE> in(size_t(kSplitFrames) * 2 * nBytes), left(size_t(kSplitFrames) * nBytes),
    right(size_t(kSplitFrames) * nBytes);
  CProgressDlg progress(pSource);
  CWaveFile outLeft, outRight;
  const BOOL bLeftExisted = FileExists(strLeft), bRightExisted = FileExists(strRight);
  long long nRemaining = nTotal;
  BOOL bStopped = FALSE, bTold = FALSE;
  if (CreateOutput(outLeft, strLeft, mono, bTold) && CreateOutput(outRight, strRight, mono, bTold) &&
      input.Seek(0, 0) >= 0) {
    while (nRemaining > 0 && !bStopped) {
      int n = input.Read(in.data(), int(std::min<long long>(kSplitFrames, nRemaining)));
      if (n <= 0) break;
      TakeChannel(in.data(), left.data(), n, nBytes, 0);
      TakeChannel(in.data(), right.data(), n, nBytes, 1);
      if (!WriteBlock(outLeft, left.data(), n, bTold) || !WriteBlock(outRight, right.data(), n, bTold)) break;
      nRemaining -= n;
      bStopped = ReportBlock(progress, nTotal, nRemaining);
    }
  }
  const BOOL bLeftCounted = FinishOutput(outLeft, bTold);
  const BOOL bRightCounted = FinishOutput(outRight, bTold);
  progress.Close();
  const CRunResult run = Outcome(nRemaining, bStopped);
  // The source's name, read before the results' windows open.
  const CString strSource = pSource->GetPathName();
  EndResult(run, strSource, strLeft, bLeftExisted, bLeftCounted);
  EndResult(run, strSource, strRight, bRightExisted, bRightCounted);
}

void DoUniteStereo(CWaveWnd* pSource)
{
  CWaveWnd* pRight = SecondInputWnd(5081);
  if (!pRight) return;
  CWaveFile& left = pSource->GetWaveFile();
  CWaveFile& right = pRight->GetWaveFile();
  const CWaveHeader hLeft = left.Header(), hRight = right.Header();
  if (hLeft.m_nChannels != 1) {
    ErrorBoxId(5119);
    return;
  }
  if (hRight.m_nChannels != 1) {
    ErrorBoxId(5120);
    return;
  }
  if (hLeft.m_wBitsPerSample != hRight.m_wBitsPerSample) {
    ErrorBoxId(5121);
    return;
  }
  // Channels at two rates would play at one.
  if (hLeft.m_nSamplesPerSec != hRight.m_nSamplesPerSec) {
    ErrorBoxId(0x7EC0);
    return;
  }
  CWaveHeader stereo = hRight.m_dwDataSize < hLeft.m_dwDataSize ? hRight : hLeft;
  stereo.m_nChannels = 2;
  stereo.m_nBlockAlign *= 2;
  stereo.m_nAvgBytesPerSec *= 2;
  const long long nTotal = std::min(left.GetLength(), right.GetLength());
  if (g_unite.bDefaults) {
    g_unite.strOutput = MakePathInCurrentDir("STEREO.WAV");
    g_unite.bDefaults = FALSE;
  }
  CString strOutput = g_unite.strOutput;
  CUniteStereoDlg dialog(pSource, pSource->GetPathName(), pRight->GetPathName(), strOutput);
  if (dialog.DoModal() != IDOK) {
    g_unite.bDefaults = TRUE;
    return;
  }
  g_unite.strOutput = strOutput;

  CWaitScope wait;
  CStoredSamplesScope storedLeft(&left), storedRight(&right);
  if (nTotal < 2) return;
  const int nBytes = hLeft.m_wBitsPerSample / 8;
  std::vector<BYTE> inLeft(size_t(kSplitFrames) * nBytes), inRight(size_t(kSplitFrames) * nBytes),
    out(size_t(kSplitFrames) * 2 * nBytes);
  CProgressDlg progress(pSource);
  CWaveFile output;
  const BOOL bExisted = FileExists(strOutput);
  CRunResult run(CRunResult::failed);
  BOOL bTold = FALSE;
  if (CreateOutput(output, strOutput, stereo, bTold))
    run = JoinBlocks(left, inLeft.data(), right, inRight.data(), kSplitFrames, output, nTotal, progress,
                     bTold, [&](int n) {
                       Interleave(inLeft.data(), inRight.data(), out.data(), n, nBytes);
                       return out.data();
                     });
  const BOOL bCounted = FinishOutput(output, bTold);
  progress.Close();
  EndResult(run, pSource->GetPathName(), strOutput, bExisted, bCounted);
}

void DoAddFiles(CWaveWnd* pSource)
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSecond = SecondInputWnd(5418);
  if (!pSecond) return;
  CWaveFile& first = pSource->GetWaveFile();
  CWaveFile& second = pSecond->GetWaveFile();
  const CWaveHeader header = first.Header();
  if (!SameSampleFormat(header, second.Header())) {
    ErrorBoxId(5282);
    return;
  }
  CString strOutput = "result.wav";
  // The output may be neither input, under any name; a refused name ends the command.
  if (!COutputChooser::Choose(
        pSource, 5285, strOutput, OutputFiles::waveOnly, OutputRefused::end, [&](const CString& strName) {
          return pFrame->CheckTwoInputs(pSource->GetPathName(), pSecond->GetPathName(), strName, TRUE, 0) ==
                   0 &&
                 pFrame->CheckOverwrite(strName, TRUE) == 0;
        }))
    return;

  CProgressDlg progress(pSource);
  CWaitScope wait;
  CStoredSamplesScope storedFirst(&first), storedSecond(&second);
  const int nFrameSize = header.m_nBlockAlign;
  const int nBytes = header.m_wBitsPerSample / 8;
  std::vector<BYTE> a(size_t(kAddFrames) * nFrameSize), b(size_t(kAddFrames) * nFrameSize);
  const long long nTotal = std::min(first.GetLength(), second.GetLength());
  CWaveFile output;
  const BOOL bExisted = FileExists(strOutput);
  CRunResult run(CRunResult::failed);
  BOOL bTold = FALSE;
  if (CreateOutput(output, strOutput, header, bTold))
    run =
      JoinBlocks(first, a.data(), second, b.data(), kAddFrames, output, nTotal, progress, bTold, [&](int n) {
        AddBlock(a.data(), b.data(), n * nFrameSize / nBytes, nBytes);
        return a.data();
      });
  const BOOL bCounted = FinishOutput(output, bTold);
  progress.Close();
  EndResult(run, pSource->GetPathName(), strOutput, bExisted, bCounted);
}

// ---------------------------------------------------------------- the commands

void CDialogCommands::OnSplitStereo()
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
  if (!pSource) {
    ErrorBoxId(5080);
    return;
  }
  pFrame->MDIActivate(pSource);
  DoSplitStereo(pSource);
}

void CDialogCommands::OnUniteStereo()
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
  if (!pSource || !pFrame->GetDestinationWnd()) {
    ErrorBoxId(5081);
    return;
  }
  DoUniteStereo(pSource);
  pFrame->MDIActivate(pSource);
}

void CDialogCommands::OnAddFiles()
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
  if (!pSource || !pFrame->GetDestinationWnd()) {
    ErrorBoxId(5078);
    return;
  }
  pFrame->MDIActivate(pSource);
  DoAddFiles(pSource);
}
