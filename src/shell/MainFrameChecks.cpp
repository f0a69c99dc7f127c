// The frame's name checks (source, destination, inputs and outputs against each other, the
// information files and the audio trees), the preparation of a processing run, and what the audio
// tree and the windows' renames tell the frame.
#include "shell/MainFrame.h"

#include "filerecords/InfoFile.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

#include "platform/base/Files.h"
#include "platform/base/TemporaryChange.h"

namespace {

// Compares the file names of a processing run before it starts and returns the problems as bits of
// a DWORD, zero meaning that the run may go on. The Check methods gather the bits, leave out those
// in dwSkip and with bShow display a single message. PrepareProcessing picks the source and
// destination, applies the check and activates the source. The list m_runResults holds the paths
// that runs have produced: ShowRunResult keeps it up to date, and CheckOverwrite reads it to
// decide whether a question is needed.
struct ProblemText {
  DWORD dwBit;
  UINT nSourceDestination;
  UINT nInputOutput;
};

// The order of the rows ranks the problems, since the first row whose bit is set supplies the
// message. With PROBLEM_NOT_WAV and PROBLEM_OTHER_SOURCE both set, the user sees 5134, or 5247
// when inputs and outputs are compared.
const ProblemText kProblemTexts[] = {
  {PROBLEM_SAME_NAME, 5184, 5246},
  {PROBLEM_NOT_WAV, 5134, 5247},
  {PROBLEM_SOURCE_ONLY_REGISTERED, 5216, 5216},
  {PROBLEM_DESTINATION_ONLY_REGISTERED, 5217, 5217},
  {PROBLEM_PART_OF_TREE, 5219, 5219},
  {PROBLEM_LOOKS_LIKE_TREE, 5218, 5218},
  {PROBLEM_DIFFERENT_TREES, 5242, 5242},
  {PROBLEM_OTHER_SOURCE, 5200, 5200},
  {PROBLEM_NOT_BRANCH_END, 5243, 5243},
  {PROBLEM_SAME_INPUTS, 5248, 5248},
  {PROBLEM_SAME_OUTPUTS, 5249, 5249},
};

// Only the last dot counts: "take.Wav" passes, while "take.wav.bak" and a name without a dot fail.
BOOL HasWavExtensionOnly(LPCSTR lpszPath)
{
  CString strName = GetFileNameWithExt(lpszPath);
  int nDot = strName.ReverseFind('.');
  return nDot >= 0 && strName.Mid(nDot + 1).CompareNoCase("WAV") == 0;
}

// An empty result means that no information name could be made; InfoExists then reports that there
// is no such file.
CString InfoName(LPCSTR lpszPath)
{
  CString strInfo;
  return MakeInfoFileName(lpszPath, strInfo) ? strInfo : CString();
}

BOOL InfoExists(LPCSTR lpszPath)
{
  CString strInfo = InfoName(lpszPath);
  return !strInfo.IsEmpty() && FileExists(strInfo);
}

// A name of eight characters ending in two digits whose audio-tree file exists beside it.
BOOL LooksLikeTreeFile(LPCSTR lpszPath)
{
  return GetTreeEntryNumber(lpszPath) >= 0 && FileExists(GetSfmPath(lpszPath));
}

}  // namespace

// A bit without a row in the table, such as PROBLEM_NOT_OVERWRITTEN, yields nDefault.
UINT CMainFrame::GetProblemMessageId(DWORD dwBits, BOOL bInputOutput, UINT nDefault)
{
  for (const ProblemText& text : kProblemTexts)
    if (dwBits & text.dwBit) return bInputOutput ? text.nInputOutput : text.nSourceDestination;
  return nDefault;
}

UINT CMainFrame::GetProblemMessageId(DWORD dwBits, UINT nDefault)
{
  return GetProblemMessageId(dwBits, FALSE, nDefault);
}

DWORD CMainFrame::CheckSourceAndDestination(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bShow,
                                            DWORD dwSkip)
{
  DWORD dwBits = 0;
  // Skipped bits are dropped here, but the condition has been worked out by then. The costly
  // branch-end test therefore looks at dwSkip itself before it opens the tree.
  auto check = [&](DWORD dwBit, BOOL bProblem) {
    if (bProblem && !(dwSkip & dwBit)) dwBits |= dwBit;
  };
  check(PROBLEM_SAME_NAME, SamePath(lpszSource, lpszDestination));
  check(PROBLEM_NOT_WAV, !HasWavExtensionOnly(lpszDestination));
  BOOL bSourceInfo = InfoExists(lpszSource);
  BOOL bDestinationInfo = InfoExists(lpszDestination);
  BOOL bDestinationExists = FileExists(lpszDestination);
  // For an existing destination, exactly one registered side is a problem, and two registered
  // sides are compared further below. A destination that does not exist yet can only resemble a
  // tree file, and that is tested only when neither side has an information file.
  if (bDestinationExists) {
    check(PROBLEM_SOURCE_ONLY_REGISTERED, bSourceInfo && !bDestinationInfo);
    check(PROBLEM_DESTINATION_ONLY_REGISTERED, !bSourceInfo && bDestinationInfo);
  } else if (!bSourceInfo && !bDestinationInfo) {
    check(PROBLEM_LOOKS_LIKE_TREE, LooksLikeTreeFile(lpszDestination));
  }
  if (bDestinationExists && bSourceInfo && bDestinationInfo) {
    CString strSourceTree = GetSfmPath(lpszSource);
    // Two files belong to the same tree when both names lead to the same tree file.
    check(PROBLEM_DIFFERENT_TREES, !SamePath(strSourceTree, GetSfmPath(lpszDestination)));
    CInfoFile destination;
    if (destination.Read(InfoName(lpszDestination)) == InfoReadResult::Ok)
      check(PROBLEM_OTHER_SOURCE, !SamePath(destination.GetText(INFO_SOURCE), lpszSource));
    // Only an existing tree is opened: a check never creates one.
    int nEntry = GetTreeEntryNumber(lpszDestination);
    if (!(dwSkip & PROBLEM_NOT_BRANCH_END) && nEntry >= 0 && FileExists(strSourceTree)) {
      CSoundFileManager tree;
      if (tree.Open(strSourceTree) == TreeOpenResult::Ok) {
        check(PROBLEM_NOT_BRANCH_END, !tree.IsBranchEnd(nEntry));
        tree.Close();
      }
    }
  }
  if (bShow && dwBits) {
    // This problem is the user's to accept, but only when it stands alone: Yes clears the bits and
    // the caller goes on. Together with another bit it ends in an error message.
    if (dwBits == PROBLEM_NOT_BRANCH_END) {
      if (QuestionBoxId(5334, 0) == IDYES) dwBits = 0;
    } else {
      ErrorBoxId(GetProblemMessageId(dwBits, FALSE, 0));
    }
  }
  return dwBits;
}

// There is no source to compare with here, so an information file beside the destination is a
// problem in itself.
DWORD CMainFrame::CheckDestination(LPCSTR lpszDestination, BOOL bShow, DWORD dwSkip)
{
  DWORD dwBits = 0;
  if (!(dwSkip & PROBLEM_NOT_WAV) && !HasWavExtensionOnly(lpszDestination)) dwBits |= PROBLEM_NOT_WAV;
  if (!(dwSkip & PROBLEM_PART_OF_TREE) && InfoExists(lpszDestination)) dwBits |= PROBLEM_PART_OF_TREE;
  if (!(dwSkip & PROBLEM_LOOKS_LIKE_TREE) && LooksLikeTreeFile(lpszDestination))
    dwBits |= PROBLEM_LOOKS_LIKE_TREE;
  if (bShow && dwBits) ErrorBoxId(GetProblemMessageId(dwBits, FALSE, 0));
  return dwBits;
}

DWORD CMainFrame::CheckTwoInputs(LPCSTR lpszInput1, LPCSTR lpszInput2, LPCSTR lpszOutput, BOOL bShow,
                                 DWORD dwSkip)
{
  // Called without display, so that the user gets one message for all the bits together instead of
  // two in a row.
  DWORD dwBits = CheckDestination(lpszOutput, FALSE, dwSkip);
  if (!(dwSkip & PROBLEM_SAME_NAME) && (SamePath(lpszInput1, lpszOutput) || SamePath(lpszInput2, lpszOutput)))
    dwBits |= PROBLEM_SAME_NAME;
  if (!(dwSkip & PROBLEM_SAME_INPUTS) && SamePath(lpszInput1, lpszInput2)) dwBits |= PROBLEM_SAME_INPUTS;
  if (bShow && dwBits) ErrorBoxId(GetProblemMessageId(dwBits, TRUE, 0));
  return dwBits;
}

DWORD CMainFrame::CheckTwoOutputs(LPCSTR lpszInput, LPCSTR lpszOutput1, LPCSTR lpszOutput2, BOOL bShow,
                                  DWORD dwSkip)
{
  // The bits of both outputs are merged, so the result does not tell which of the two has the
  // problem.
  DWORD dwBits = CheckDestination(lpszOutput1, FALSE, dwSkip) | CheckDestination(lpszOutput2, FALSE, dwSkip);
  if (!(dwSkip & PROBLEM_SAME_NAME) && (SamePath(lpszInput, lpszOutput1) || SamePath(lpszInput, lpszOutput2)))
    dwBits |= PROBLEM_SAME_NAME;
  if (!(dwSkip & PROBLEM_SAME_OUTPUTS) && SamePath(lpszOutput1, lpszOutput2)) dwBits |= PROBLEM_SAME_OUTPUTS;
  if (bShow && dwBits) ErrorBoxId(GetProblemMessageId(dwBits, TRUE, 0));
  return dwBits;
}

// Zero means go ahead. With bAsk FALSE an existing file is refused without a question.
DWORD CMainFrame::CheckOverwrite(LPCSTR lpszPath, BOOL bAsk)
{
  // A folder of that name is nothing to overwrite: the run's opening of it says what it is.
  if (!FileExists(lpszPath) || IsFolder(lpszPath)) return 0;
  CWaveWnd* pDestination = GetDestinationWnd();
  // No question is needed when the marked destination window shows this very file and a run
  // produced it. Either condition alone is not enough.
  if (pDestination && SamePath(pDestination->GetPathName(), lpszPath) && IsRunResult(lpszPath)) return 0;
  if (!bAsk) return PROBLEM_NOT_OVERWRITTEN;
  return NamedQuestionBoxId(5027, lpszPath, 0) == IDYES ? 0 : PROBLEM_NOT_OVERWRITTEN;
}

CChartWnd* CMainFrame::ShowRunResult(LPCSTR lpszPath, EChartKind chart, ERunFile kind)
{
  // A kept file that once was a run's result is one no longer.
  std::erase_if(m_runResults, [&](const CString& s) { return SamePath(s, lpszPath); });
  // The old entry was erased above, so a path stands in the list at most once, however often its
  // run is repeated.
  if (kind == ERunFile::result) m_runResults.push_back(lpszPath);
  if (CChartWnd* pChart = FindChildByPath(lpszPath)) {
    pChart->Reload();
    return pChart;
  }
  // Null comes back when the file does not exist, so the caller must test the result.
  return FileExists(lpszPath) ? OpenFile(lpszPath, chart == EChartKind::detection) : nullptr;
}

BOOL CMainFrame::IsRunResult(LPCSTR lpszPath) const
{
  for (const CString& s : m_runResults)
    if (SamePath(s, lpszPath)) return TRUE;
  return FALSE;
}

// On success pDestination can still be null: no window is marked as destination and none shows the
// generated name as a wave. On failure the user has been told, and the caller must not start the
// run.
BOOL CMainFrame::PrepareProcessing(CWaveWnd*& pSource, CString& strDestination, CWaveWnd*& pDestination)
{
  pSource = GetSourceWnd();
  pDestination = nullptr;
  strDestination.Empty();
  if (!pSource) {
    ErrorBoxId(5259);
    return FALSE;
  }
  if (CWaveWnd* pMarked = GetDestinationWnd()) {
    pDestination = pMarked;
    strDestination = pMarked->GetPathName();
    m_bSameFormat = SameSampleFormat(pSource->GetWaveFile().Header(), pMarked->GetWaveFile().Header());
  } else {
    // A full or damaged tree gives no name; the user has been told.
    strDestination = MakeResultFileName(pSource->GetPathName(), pSource->IsRegistered());
    if (strDestination.IsEmpty()) return FALSE;
    pDestination = dynamic_cast<CWaveWnd*>(FindChildByPath(strDestination));
    // No marked window means no second header to compare, so the formats count as equal.
    m_bSameFormat = TRUE;
  }
  if (CheckSourceAndDestination(pSource->GetPathName(), strDestination, TRUE, 0) != 0) return FALSE;
  MDIActivate(pSource);
  return TRUE;
}

void CMainFrame::PromptToRegister(CWaveWnd* pSource)
{
  // The question stands last in the condition, so the box appears only when the source is
  // unregistered and nothing suppresses it.
  if (pSource && !pSource->IsRegistered() && !m_bSkipRegisterPrompt && m_bPromptToRegister &&
      QuestionBoxId(5154, 0) == IDYES)
    pSource->SendMessage(WM_COMMAND, ID_FILE_REGISTER, 0);
  // The suppression lasts for one call and is used up even when no question would have been asked.
  m_bSkipRegisterPrompt = FALSE;
}

// An existing destination of the same format and length counts as the finished copy. The samples
// themselves are not compared.
BOOL CMainFrame::MakeDestinationCopy(LPCSTR lpszSource, LPCSTR lpszDestination)
{
  {
    CWaveFile source;
    if (!source.Open(lpszSource, DISKFILE_MODE_READ)) return FALSE;
    if (FileExists(lpszDestination)) {
      // A destination that cannot be opened as a wave is no error at this point, since it is
      // simply copied over. The quiet setting ends with this block.
      TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
      CWaveFile destination;
      BOOL bSame = destination.Open(lpszDestination, DISKFILE_MODE_READ) &&
                   destination.Header().IsSameFormat(source.Header()) &&
                   destination.GetLength() == source.GetLength();
      if (bSame) return TRUE;
    }
  }
  // The files above are gone before the copy: the last error then tells why a failed copy failed.
  return CopyFileWithProgress(lpszSource, lpszDestination) == 0;
}

CString CMainFrame::GetWindowFileName(CChartWnd* pChart)
{
  if (!pChart) return CString();
  return m_bFullPathNames ? pChart->GetPathName() : GetFileNameWithExt(pChart->GetPathName());
}

// ---------------------------------------------------------------- what the windows and the tree report

void CMainFrame::OnFileRenamed(LPCSTR lpszOldPath, LPCSTR lpszNewPath)
{
  RemoveOpenFile(lpszOldPath);
  AddOpenFile(lpszNewPath);
  if (SamePath(m_strDefaultWaveName, lpszOldPath)) SetDefaultNames(lpszNewPath);
  if (SamePath(m_strDefaultDetName, lpszOldPath)) m_strDefaultDetName = lpszNewPath;
}

void CMainFrame::OnResultRegistered(LPCSTR lpszPath)
{
  // A path with no window, or one shown by another kind of chart, gives null here and nothing
  // happens.
  if (auto* pWave = dynamic_cast<CWaveWnd*>(FindChildByPath(lpszPath))) pWave->SetRegistered();
}

void CMainFrame::CloseWindowsShowing(LPCSTR lpszPath)
{
  // The loop deals with several windows on one path. SendMessage returns only after the close was
  // handled, so finding the same window again means that it refused; without the break the loop
  // would never end.
  while (CChartWnd* pChart = FindChildByPath(lpszPath)) {
    pChart->SendMessage(WM_CLOSE);
    if (FindChildByPath(lpszPath) == pChart) break;  // it would not close
  }
}
