/*
 * Carries a DeClick run from the form's OK to a registered result. The command handlers set the
 * window's run kind and call RunDeClick, which lets the dialog edit the program-wide record, turns
 * the chosen scope into frames, prepares the output files, runs the engine and shows the outcome.
 * A whole-file run starts from deleted outputs, while a partial run writes into full-length files,
 * so these must be reconciled with the source before the engine starts. A test run ends with its
 * dialog. RunDeClickRange processes one stretch on a private copy of the record and opens no
 * result windows.
 */
#include "dialogs/restore/DeClickRun.h"

#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/process/RunResult.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/LeBytes.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/BinaryWnd.h"
#include "windows/WaveWnd.h"

#include <memory>

namespace {

enum {
  kTemporaryFileId = 5179,
  kTooShortId = 5006,
  kDiskSpaceId = 5180,
  kOutOfMemoryId = 5281,
  // The shortest source RunDeClick accepts: 2048 frames pass, 2047 are refused before the form
  // opens.
  kMinimumFrames = 2048,
  IDD_RUN_RESULT_EXISTS = 172,
  IDD_RUN_RESULT_EXISTS_PROCESS = 11011,
  IDD_RUN_DETECTION_EXISTS = 11008,
  IDD_RUN_DETECTION_EXISTS_PROCESS = 11012
};

// The frame's automatic strip is off from here until the run ends, whatever way it ends.
class CAutoStripOff {
 public:
  explicit CAutoStripOff(CMainFrame* pFrame) : m_pFrame(pFrame), m_bSaved(pFrame->m_bAutoStrip)
  {
    pFrame->m_bAutoStrip = FALSE;
  }
  // Covers the early returns of RunDeClick, such as a cancelled reconciliation question.
  ~CAutoStripOff() { Restore(); }
  // Gives the frame its setting back before the run's last steps re-arrange the windows.
  void Restore()
  {
    // The explicit call and the destructor both come here; the flag keeps the second from
    // overwriting a setting changed in between.
    if (m_bRestored) return;
    m_pFrame->m_bAutoStrip = m_bSaved;
    m_bRestored = TRUE;
  }

 private:
  CMainFrame* m_pFrame;
  BOOL m_bSaved;
  BOOL m_bRestored = FALSE;
};

std::unique_ptr<CRestoreEngine> MakeDeClickEngine(CWaveWnd* pWnd)
{
  if (pWnd->IsStereo()) return std::make_unique<CDeClickStereoEngine>();
  return std::make_unique<CDeClickEngine>();
}

// A question of the reconciliation: IDOK process as it is, IDYES overwrite, IDNO copy the missing
// part, IDCANCEL.
int AskAboutExistingFile(UINT nTemplate, CWnd* pParent)
{
  COwnerDialog dialog(nTemplate, pParent, TRUE, 1, nullptr);
  return int(dialog.DoModal());
}

// The result wave file made ready for a partial run over frames ..nLast of a source of w frames;
// FALSE to stop. nAnswer receives the answer to the question (-1 when none was asked).
BOOL ReconcileResult(CWaveWnd* pWnd, LPCSTR lpszResult, int nLast, int& nAnswer)
{
  CString strSource = pWnd->GetPathName();
  const int w = pWnd->GetLength();
  nAnswer = -1;
  if (!FileExists(lpszResult)) return CopyFileWithProgress(strSource, lpszResult) == 0;
  const int v = GetWaveFileSampleCount(lpszResult);
  if (v == w) return TRUE;
  // The form that offers processing as it is appears when the range ends inside both files. With w
  // = 100000 and v = 60000, nLast = 50000 gets it, but nLast = 70000 gets the other form.
  nAnswer = AskAboutExistingFile(
    nLast < v && nLast < w ? IDD_RUN_RESULT_EXISTS_PROCESS : IDD_RUN_RESULT_EXISTS, pWnd);
  switch (nAnswer) {
    case IDOK:
      return TRUE;
    case IDYES:
      return CopyFileWithProgress(strSource, lpszResult) == 0;
    case IDNO: {
      CWaveFile result;
      if (!result.Open(lpszResult, DISKFILE_MODE_READWRITE)) return FALSE;
      // A short result gets the source's tail at the same position: with v = 60000 and w = 100000,
      // 40000 frames are copied from 60000 on. A longer one is cut at w, so either way the lengths
      // end up equal.
      if (v < w)
        return CopySampleRangeWave(pWnd->GetWaveFile(), result, v, w - v, v, TRUE, 0, 100, nullptr) == 0;
      return result.Seek(w, 0) >= 0 && result.Truncate();
    }
    default:
      return FALSE;
  }
}

// The result is written in its own folder: when the source is larger than the room there, the user
// is asked whether to go on.
BOOL MayFillTheDisk(CWaveWnd* pWnd, LPCSTR lpszResult)
{
  // The whole source size is compared even if a partial run follows later. An exact fit passes
  // without a question, and an answer other than Yes stops the run.
  return GetRawFileSize(pWnd->GetPathName()) <= GetDiskFreeBytes(lpszResult) ||
         QuestionBoxId(kDiskSpaceId, 0) == IDYES;
}

// The same for the detection file; the answer given about the result file applies here too.
BOOL ReconcileDetection(CWaveWnd* pWnd, LPCSTR lpszDetection, int nLast, int nAnswer)
{
  const int w = pWnd->GetLength();
  if (!FileExists(lpszDetection)) return WriteZeroFile(lpszDetection, w, -1) == w;
  const int d = GetDetFileLength(lpszDetection);
  if (d == w) return TRUE;
  // A negative answer means the result file raised no question, so the detection file needs its
  // own. Otherwise the user's earlier choice is applied without asking twice.
  if (nAnswer < 0)
    nAnswer = AskAboutExistingFile(
      nLast < d && nLast < w ? IDD_RUN_DETECTION_EXISTS_PROCESS : IDD_RUN_DETECTION_EXISTS, pWnd);
  switch (nAnswer) {
    case IDOK:
      return TRUE;
    case IDYES:
      ::DeleteFileA(lpszDetection);
      return WriteZeroFile(lpszDetection, w, -1) == w;
    case IDNO: {
      // Appends zeros for the missing frames and leaves the existing marks alone: d = 60000 and w
      // = 100000 add 40000 from position 60000.
      if (d < w) return WriteZeroFile(lpszDetection, w - d, d) == w - d;
      CDetFile det;
      if (!det.Open(lpszDetection, DISKFILE_MODE_READWRITE)) return FALSE;
      return det.Seek(w, 0) == w && det.Truncate();
    }
    default:
      return FALSE;
  }
}

// The frame range of a scope: All -1, -1; Window the visible frames; Block its ends (+ 2).
void RangeOfScope(CWaveWnd* pWnd, int nScope, int& nFirst, int& nLast)
{
  // This pair stands for the whole file, and it also remains when the scope is Block but the
  // window has no block.
  nFirst = nLast = -1;
  const int nLength = pWnd->GetLength();
  if (nScope == 1) {
    nFirst = pWnd->GetFirstVisible();
    // First visible frame 1000, chart width 801 and resolution 10 give 1000 + 800 * 10 = 9000. In
    // a file of 8000 frames the next line turns that into 7999.
    nLast = nFirst + (pWnd->GetChartWidth() + 1 - 2) * pWnd->GetResolution();
    if (nLast > nLength) nLast = nLength - 1;
  } else if (nScope == 2 && pWnd->HasBlock()) {
    nFirst = pWnd->GetBlockStart();
    // Not limited to the file here; RunDeClick cuts it to the length afterwards.
    nLast = pWnd->GetBlockEnd() + 2;
  }
}

// A new temporary file, empty, for the test run to process into.
CString MakeTemporaryName(const char* pszExtension)
{
  return CDiskFile::MakeTempFileName(pszExtension);
}

}  // namespace

// The offsets are a fixed layout of 44 bytes, the last field taking bytes 42 and 43. Moving a
// field or changing its width changes how stored records read, so the size constant and the
// offsets must agree.
void MakeDeClickRecord(const CDeClickParams& p, const CDeClickResults& results, BOOL bStereo,
                       BYTE record[DECLICK_RECORD_SIZE])
{
  std::fill(record, record + DECLICK_RECORD_SIZE, BYTE(0));
  // One bit tells the channels and another the speech/music choice: stereo with m_bSpeechMusic set
  // gives 0x44, mono with it clear gives 0x21.
  PutI16(record, (bStereo ? 0x04 : 0x01) | (p.m_bSpeechMusic ? 0x40 : 0x20));
  PutF32(record + 2, p.m_fSmoothing);
  PutF32(record + 6, p.m_fPostFilterThreshold);
  PutF32(record + 10, p.m_fThreshold);
  PutI16(record + 14, 0);
  PutI32(record + 16, results.m_nInterventions);
  PutF32(record + 20, results.m_fTimeRatio);
  PutF32(record + 24, p.m_fPostFilterStepDown);
  PutF32(record + 28, p.m_fPostFilterStepUp);
  PutF32(record + 32, p.m_fPreEmphasis);
  PutI16(record + 36, p.m_bDetectionOff);
  PutI16(record + 38, p.m_bSmoothingOff);
  PutI16(record + 40, p.m_bPostFilterOff);
  PutI16(record + 42, p.m_nMaxAlarmLength);
}

void OnRestoreDeClick(CWaveWnd* pWnd)
{
  // RunDeClick reads the kind from the window, so it has to be set before the call.
  pWnd->m_nRunKind = 1;
  RunDeClick(pWnd, -1, -1);
}

void OnTestDeClick(CWaveWnd* pWnd)
{
  // 0x10 marks the test and the low digit 1 is DeClick, the same kind as in a normal run.
  pWnd->m_nRunKind = 0x11;
  RunDeClick(pWnd, -1, -1);
}

void RunDeClick(CWaveWnd* pWnd, int nFirst, int nLast)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pWnd) return;
  if (!pWnd->IsNamed()) {
    ErrorBoxId(kTemporaryFileId);
    return;
  }
  const int nLength = pWnd->GetLength();
  if (nLength < kMinimumFrames) {
    ErrorBoxId(kTooShortId);
    return;
  }
  const BOOL bTest = (pWnd->m_nRunKind & 0x10) != 0;
  // Kept by value, because the dialog can change the frame's name; the comparison after the dialog
  // shows whether the disk space must be checked again.
  const CString strOffered = pFrame->m_strDefaultWaveName;
  if (!bTest && !MayFillTheDisk(pWnd, strOffered)) return;

  CString strTempWave, strTempDet;
  if (bTest) {
    strTempWave = MakeTemporaryName("wav");
    strTempDet = MakeTemporaryName("det");
  }
  // An existing block preselects the Block scope; the dialog gets a pointer to this field and may
  // still change it.
  if (pWnd->HasBlock()) pWnd->m_nRunScope = 2;
  CDeClickParams& params = pFrame->GetDeClickParams();
  int nAuditionFirst = 0, nAuditionLast = 0;
  CDeClickDlg dialog(&params, pWnd, pWnd->m_nRunKind, &pWnd->m_nRunScope, !pWnd->HasBlock(),
                     &pFrame->m_fLocalProcessingTime, &nAuditionFirst, &nAuditionLast, strTempWave,
                     strTempDet);
  dialog.m_bDestinationFormatDiffers = !pFrame->m_bSameFormat;
  const INT_PTR nAnswer = dialog.DoModal();
  // The audition takes place inside DoModal, so nothing remains but to delete the temporary files,
  // whatever button closed the form.
  if (bTest) {
    ::DeleteFileA(strTempWave);
    ::DeleteFileA(strTempDet);
    return;
  }
  if (nAnswer != IDOK) return;
  // Change in the form may have chosen other names: the run writes those.
  const CString strResult = pFrame->m_strDefaultWaveName, strDetection = pFrame->m_strDefaultDetName;
  if (strResult != strOffered && !MayFillTheDisk(pWnd, strResult)) return;

  // For kind 1 the scope replaces the caller's range; other kinds keep the nFirst and nLast passed
  // in.
  if ((pWnd->m_nRunKind & 0x0F) == 1) RangeOfScope(pWnd, pWnd->m_nRunScope, nFirst, nLast);
  const BOOL bPartial = nFirst >= 0;
  // The start is held to the last frame and the end to the length: in a file of 10000 frames, a
  // block ending at 9999 arrives as 10001 and becomes 10000. The -1 pair of a whole-file run
  // passes unchanged.
  if (nFirst > nLength - 1) nFirst = nLength - 1;
  if (nLast > nLength) nLast = nLength;

  CAutoStripOff autoStrip(pFrame);
  // A result left on trial by ReEdit is given up by the new run.
  if (auto* pBinary = dynamic_cast<CBinaryWnd*>(pFrame->FindChildByPath(strDetection)))
    pBinary->SetPendingResult(FALSE);
  if (bPartial) {
    int nQuestion = -1;
    if (!ReconcileResult(pWnd, strResult, nLast, nQuestion)) return;
    if (!ReconcileDetection(pWnd, strDetection, nLast, nQuestion)) return;
  } else {
    ::DeleteFileA(strResult);
    ::DeleteFileA(strDetection);
  }

  // params refers to the frame's own record, so these run fields stay in it afterwards. The flag
  // is written on both paths, or a whole-file run would inherit the range flag of an earlier
  // partial one.
  params.m_bRangeGiven = bPartial ? 1 : 0;
  if (bPartial) {
    params.m_nRangeStart = nFirst;
    params.m_nRangeEnd = nLast;
  }
  params.m_bDetectAnew = 1;
  params.m_bSecondOutput = pFrame->m_nDeClickExtraOutput > 0 ? 1 : 0;

  CDeClickResults results;
  int nResult = RESTORE_FAILED;
  {
    // io is declared before the engine that holds its address, so the engine is destroyed first.
    // Both are gone before the windows below open the files.
    CEngineRestoreIO io;
    io.SetProgressParent(pWnd);
    std::unique_ptr<CRestoreEngine> pEngine = MakeDeClickEngine(pWnd);
    pEngine->SetIO(&io);
    nResult = pEngine->Run(&params, &results, pWnd->GetPathName(), strResult, strDetection);
  }
  const CRunResult run = CRunResult::FromEngine(nResult, results.m_bInterrupted,
                                                CRunResult::RestoreFailureId(nResult, kOutOfMemoryId));
  // A failed run that wrote no frame leaves neither of the files it began.
  if (run.RemoveUnwritten(strResult, bPartial)) ::DeleteFileA(strDetection);

  // Synchronisation and redraw state are saved here and put back near the end; a return added in
  // between would have to restore both.
  const int nSavedSync = pFrame->SuspendSync();
  const INT_PTR nRedraw = pFrame->GetRedrawToken();
  pFrame->SetRedraw(1);
  run.Show(strResult, EChartKind::wave);
  {
    BYTE record[DECLICK_RECORD_SIZE];
    MakeDeClickRecord(params, results, pWnd->IsStereo(), record);
    run.Register(pWnd, strResult, HISTORY_RETOUCH, record, !bPartial);
  }
  run.Show(strDetection, EChartKind::detection);
  if (pFrame->m_nDeClickExtraOutput > 0) {
    const CString strRaw = pFrame->m_strDefaultRawName;
    // Must be asked before Show, which can open the window itself. TRUE means the file was not
    // open yet, so a window the user already had keeps its state.
    const BOOL bOpen = pFrame->FindChildByPath(strRaw) == nullptr;
    if (CChartWnd* pRaw = run.Show(strRaw, EChartKind::wave)) {
      if (bOpen) {
        pFrame->Synchronize(pWnd, 9);
        if (pFrame->m_nDeClickExtraOutput == 1) pRaw->ShowWindow(SW_MINIMIZE);
      }
    }
  }
  pWnd->SetFocus();
  autoStrip.Restore();
  pFrame->EnsureActiveChild();
  pFrame->RestoreSync(nSavedSync);
  pFrame->Synchronize(pWnd, 9);
  // Looked up again by path, since a failed run may have left no result window; the focus then
  // stays on the source.
  if (CChartWnd* pResult = pFrame->FindChildByPath(strResult)) pResult->SetFocus();
  pFrame->SetRedraw(nRedraw);
  run.Report();
}

// Unlike in RunDeClick, -1 does not mean the whole file here: the range is always marked as given
// and only its upper side is limited, so the caller must pass real frames.
BOOL RunDeClickRange(CWaveWnd* pWnd, int nFirst, int nLast, LPCSTR lpszOutput, LPCSTR lpszDetection)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pWnd) return FALSE;
  const int nLength = pWnd->GetLength();
  nFirst = std::min(nFirst, nLength - 1);
  nLast = std::min(nLast, nLength);
  // A copy, so the range of this run never reaches the program-wide record.
  CDeClickParams params = pFrame->GetDeClickParams();
  params.m_bRangeGiven = 1;
  params.m_nRangeStart = nFirst;
  params.m_nRangeEnd = nLast;
  params.m_bDetectAnew = 1;
  params.m_bSecondOutput = pFrame->m_nDeClickExtraOutput > 0 ? 1 : 0;
  {
    // The engine writes the range in place: the output reaches the range's end.
    CWaveFile output;
    if (!output.Open(lpszOutput, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return FALSE;
    output.SetHeader(pWnd->GetWaveFile().Header());
    // nLast is inclusive but may equal the length: nLast = 4999 needs 5000 frames, while nLast =
    // nLength is held to nLength.
    const int nFrames = std::min(nLast + 1, nLength);
    const BOOL bReady = output.WriteSilence(nFrames) == nFrames && output.FlushHeader() != 0;
    // Closed before the engine receives the same path.
    output.Close();
    if (!bReady) return FALSE;
  }
  ::DeleteFileA(lpszDetection);
  CDeClickResults results;
  CEngineRestoreIO io;
  io.SetProgressParent(pWnd);
  std::unique_ptr<CRestoreEngine> pEngine = MakeDeClickEngine(pWnd);
  pEngine->SetIO(&io);
  const int nResult = pEngine->Run(&params, &results, pWnd->GetPathName(), lpszOutput, lpszDetection);
  if (UINT nId = CRunResult::RestoreFailureId(nResult, kOutOfMemoryId)) ErrorBoxId(nId);
  // An interrupted run counts as a failure even if the engine returned RESTORE_DONE, so the caller
  // doesn't take a partly processed stretch for a finished one.
  return nResult == RESTORE_DONE && !results.m_bInterrupted;
}
