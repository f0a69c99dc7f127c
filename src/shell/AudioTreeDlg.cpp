/*
 * Shows an audio tree in an owner-drawn list and lets the user act on the selected file. FillList
 * has the manager build two parallel arrays, the line texts and their entry numbers, so a list
 * index leads to both; the drawing reads the texts and the button handlers reach their entry
 * through GetSelectedEntry. Handlers that change the tree or open a file call FillList again,
 * which refreshes the arrays and the marks. The sound file is looked up on disk at each action,
 * since it may have gone since the tree was written.
 */
#include "shell/AudioTreeDlg.h"

#include <algorithm>
#include <cstring>

#include "core/WaveFile.h"
#include "platform/base/Files.h"
#include "platform/user/MessageBox.h"
#include "shell/MainFrame.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/OrvaGlyph.h"
#include "ui/PathNames.h"
#include "windows/DeleteFromTreeDlg.h"
#include "windows/WaveWnd.h"

namespace {

const int kHelpContext = 7;
const int kTreeFontHeight = 12;
// Where the playback's progress dialog goes, in the dialog's client pixels.
const POINT kPlayPosition{21, 111};

// The file as it is on disk (any case of its name), or empty.
CString ExistingFile(LPCSTR lpszPath)
{
  std::string found;
  return OrvaFindCompanionFile(lpszPath, found) ? CString(found.c_str()) : CString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CAudioTreeDlg, COwnerDialog)
ON_WM_SYSCOMMAND()
ON_WM_GETMINMAXINFO()
ON_WM_DRAWITEM()
ON_COMMAND(IDC_TREE_PLAY, OnPlay)
ON_COMMAND(IDC_TREE_OPEN, OnOpen)
ON_COMMAND(IDC_TREE_INFO, OnInfo)
ON_COMMAND(IDC_TREE_RATE, OnRate)
ON_COMMAND(IDC_TREE_DELETE, OnDelete)
END_MESSAGE_MAP()

CAudioTreeDlg::CAudioTreeDlg(CMainFrame* pFrame, CSoundFileManager* pTree, LPCSTR lpszTreePath)
    : COwnerDialog(IDD_AUDIO_TREE, pFrame, TRUE, 0, nullptr),
      m_pFrame(pFrame),
      m_pTree(pTree),
      m_strTreePath(lpszTreePath)
{
  std::vector<CString> parts;
  SplitPath(m_strTreePath, parts);
  m_strDrive = parts[0];
  m_strFolder = parts[1];
  // The tree glyphs are the program's own drawing (DrawOrvaText); the text takes a plain face.
  m_font.CreateFont(-kTreeFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  m_nHelpId = kHelpContext;
}

CAudioTreeDlg::~CAudioTreeDlg() = default;

BOOL CAudioTreeDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetHelpContext(kHelpContext);
  HWND hList = ::GetDlgItem(m_hWnd, IDC_TREE_LIST);
  ::SendMessageA(hList, WM_SETFONT, WPARAM(HFONT(m_font)), FALSE);
  FillList();
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  // The size as opened is kept for OnGetMinMaxInfo, which does nothing while the width is still 0.
  m_cxWindow = rc.right - rc.left;
  m_cyWindow = rc.bottom - rc.top;
  ::SendMessageA(hList, LB_SETHORIZONTALEXTENT, WPARAM(std::max(0, m_cxWindow - 8)), 0);
  return TRUE;
}

void CAudioTreeDlg::OnOK()
{
  EndDialog(IDOK);
}

void CAudioTreeDlg::FillList()
{
  HWND hList = ::GetDlgItem(m_hWnd, IDC_TREE_LIST);
  int nSelected = int(::SendMessageA(hList, LB_GETCURSEL, 0, 0));
  ::SendMessageA(hList, LB_RESETCONTENT, 0, 0);
  m_nLines = m_pTree->BuildTreeLines(m_lines, m_entries, TREE_LINE_STEP, TREE_LINE_INDENT);
  for (int i = 0; i < m_nLines; ++i) {
    std::string& line = m_lines[size_t(i)];
    // A file that is open in a window gets the mark in place of its line's first character; an
    // empty line has no character to replace.
    if (!line.empty() && m_pFrame->FindChildByPath(m_pTree->GetEntryFileName(m_entries[size_t(i)])))
      line[0] = char(ORVAGLYPH_MARK);
    ::SendMessageA(hList, LB_ADDSTRING, 0, LPARAM(line.c_str()));
  }
  ::SendMessageA(hList, LB_SETCURSEL, WPARAM(nSelected), 0);
}

int CAudioTreeDlg::GetSelectedEntry() const
{
  int nLine = int(::SendDlgItemMessageA(m_hWnd, IDC_TREE_LIST, LB_GETCURSEL, 0, 0));
  // The list box answers -1 when nothing is selected, and the upper test keeps the index inside
  // m_entries.
  if (nLine < 0 || nLine >= int(m_entries.size())) return -1;
  return m_entries[size_t(nLine)];
}

CString CAudioTreeDlg::GetEntryFile(int nEntry) const
{
  CString strName = m_pTree->GetEntryFileName(nEntry);
  CString strFound = ExistingFile(strName);
  return strFound.IsEmpty() ? strName : strFound;
}

void CAudioTreeDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT pDis)
{
  if (nIDCtl != IDC_TREE_LIST) {
    COwnerDialog::OnDrawItem(nIDCtl, pDis);
    return;
  }
  HDC hdc = pDis->hDC;
  const BOOL bSelected = (pDis->itemState & ODS_SELECTED) != 0;
  ::FillRect(hdc, &pDis->rcItem, ::GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An empty list box that has the focus is drawn with item -1. The background is already filled
  // by then, and there is no text to fetch.
  if (int(pDis->itemID) < 0 || int(pDis->itemID) >= m_nLines) return;
  COLORREF crOld = ::SetTextColor(hdc, ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ hOldFont = ::SelectObject(hdc, HFONT(m_font));
  DrawOrvaText(hdc, pDis->rcItem.left, pDis->rcItem, m_lines[pDis->itemID].c_str(), TRUE);
  ::SelectObject(hdc, hOldFont);
  ::SetBkMode(hdc, nOldMode);
  ::SetTextColor(hdc, crOld);
  if (pDis->itemState & ODS_FOCUS) ::DrawFocusRect(hdc, &pDis->rcItem);
}

void CAudioTreeDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
  // Windows uses the low four bits of the command for itself, so they are masked off before the
  // comparison: 0xF022 becomes 0xF020, which is SC_MINIMIZE.
  if ((nID & 0xFFF0) == SC_MINIMIZE) {
    m_pFrame->m_bReopenAudioTree = TRUE;
    EndDialog(IDOK);
    return;
  }
  COwnerDialog::OnSysCommand(nID, lParam);
}

void CAudioTreeDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
  // Windows can send this while the dialog is being created, before OnInitDialog has measured it.
  // Later the equal minimum and maximum keep the user from resizing it.
  if (!m_cxWindow) return;
  pInfo->ptMinTrackSize = POINT{m_cxWindow, m_cyWindow};
  pInfo->ptMaxTrackSize = POINT{m_cxWindow, m_cyWindow};
}

void CAudioTreeDlg::OnPlay()
{
  int nEntry = GetSelectedEntry();
  if (nEntry < 0) return;
  // ExistingFile is asked directly, not GetEntryFile, because the latter falls back to the tree's
  // name and would hide that the file is missing.
  CString strFile = ExistingFile(m_pTree->GetEntryFileName(nEntry));
  if (strFile.IsEmpty()) {
    ErrorBoxId(5094);
    return;
  }
  int nLength = 0;
  {
    // The inner block is there for the length alone; the file is closed again before the player is
    // given its path.
    CWaveFile file;
    if (!file.Open(strFile, DISKFILE_MODE_READ)) return;
    nLength = file.GetLength();
    file.Close();
  }
  POINT pt = kPlayPosition;
  ::ClientToScreen(m_hWnd, &pt);
  CWaveWnd player;
  player.Play(0, nLength, strFile, m_pFrame, &pt, FALSE, TRUE, nullptr, FALSE);
}

void CAudioTreeDlg::OnInfo()
{
  int nEntry = GetSelectedEntry();
  if (nEntry < 0) return;
  CString strInfo;
  if (!MakeInfoFileName(GetEntryFile(nEntry), strInfo)) return;
  strInfo = ExistingFile(strInfo);
  if (strInfo.IsEmpty()) return;
  CInfoFile info;
  if (info.Read(strInfo) != InfoReadResult::Ok) return;
  // A copy of the header as read, to be compared after the dialog has had its chance to change the
  // record.
  std::vector<BYTE> before(info.GetHeader(), info.GetHeader() + INFO_HEADER_SIZE);
  info.ShowDialog(this);
  // What the user changed and confirmed is kept; an unchanged record stays as it is on disk.
  if (!std::equal(before.begin(), before.end(), info.GetHeader())) info.Write(strInfo);
}

void CAudioTreeDlg::OnOpen()
{
  int nEntry = GetSelectedEntry();
  if (nEntry < 0) return;
  CString strFile = ExistingFile(m_pTree->GetEntryFileName(nEntry));
  if (strFile.IsEmpty()) {
    ErrorBoxId(5094);
    return;
  }
  // A file that already has a window is left alone; otherwise the refill after opening puts the
  // mark on its line.
  if (m_pFrame->FindChildByPath(strFile)) return;
  m_pFrame->OpenFile(strFile, FALSE);
  FillList();
}

void CAudioTreeDlg::OnRate()
{
  int nEntry = GetSelectedEntry();
  if (nEntry < 0) return;
  m_pTree->CycleRating(nEntry);
  FillList();
}

void CAudioTreeDlg::OnDelete()
{
  int nLine = int(::SendDlgItemMessageA(m_hWnd, IDC_TREE_LIST, LB_GETCURSEL, 0, 0));
  int nEntry = GetSelectedEntry();
  if (nEntry < 0) return;
  const BOOL bRoot = nLine == 0;
  if (bRoot && m_nLines >= 2) {
    ErrorBoxId(5005);
    return;
  }
  CString strFile = GetEntryFile(nEntry);
  CString strDet = ExistingFile(ChangeExtension(strFile, ".DET"));
  BOOL bExists = FileExists(strFile);
  BOOL bDetection = !strDet.IsEmpty();
  BOOL bRaw = FALSE;
  CString strInfo;
  BOOL bInfo = MakeInfoFileName(strFile, strInfo) && !ExistingFile(strInfo).IsEmpty();
  // The box gets pointers to the three flags, so their values after DoModal may differ from what
  // was found on disk.
  CDeleteFromTreeDlg confirm(this, strFile, &bDetection, &bRaw, &bInfo);
  if (confirm.DoModal() != IDOK) return;
  if (bExists) {
    CString strQuestion;
    strQuestion.Format(LoadProgramString(5032), (LPCSTR)strFile);
    // No leaves everything as it was, the tree file of a lone root included.
    if (::MessageBoxA(m_hWnd, strQuestion, "OrvaWin", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
    // Windows showing the file are closed first, as a file still held open can refuse to be
    // deleted.
    m_pFrame->CloseWindowsShowing(strFile);
    ::DeleteFileA(strFile);
    if (bDetection) m_pFrame->CloseWindowsShowing(strDet);
    m_pTree->DeleteEntry(nEntry);
  }
  if (bRoot) {
    // The path is fetched before Close because it is needed afterwards, when the manager no longer
    // has the tree open. With the root gone there is nothing left to list, so the dialog ends.
    CString strTree = m_pTree->GetTreePath();
    m_pTree->Close();
    if (!strTree.IsEmpty()) ::DeleteFileA(strTree);
    EndDialog(IDOK);
    return;
  }
  FillList();
}
