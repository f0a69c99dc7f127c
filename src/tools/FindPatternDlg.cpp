/*
 * Implements the full and compact forms of the pattern search and the small dialogs they raise.
 * The current pattern lives in the state from GetFindPatternState, filled from a wave block by
 * OnGet or from the library by UpdatePattern, so both forms search for the same one. UpdateData
 * moves the control values into members and KeepSettings copies those into the shared settings.
 * Step reads only the shared settings, so the full form calls KeepSettings before it. Both forms
 * create their window in the constructor, and a null m_hWnd afterwards means that this failed.
 */
#include "tools/FindPatternDlg.h"

#include "platform/afxwin/Controls.h"
#include "tools/PatternMatcher.h"
#include "tools/WaveFrames.h"
#include "ui/MessageBoxes.h"
#include "fileui/MiniWave.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <vector>

namespace {

// The position in this list is the stored setting, 0 to 4.
const char* const kAccuracy[5] = {"Excellent", "Very good", "Good", "Pretty good", "Fair"};

// The channel question (294): Left 6, Right 7, Cancel.
class CChannelQuestionDlg : public COwnerDialog {
 public:
  explicit CChannelQuestionDlg(CWnd* pParent) : COwnerDialog(294, pParent, TRUE, 1, nullptr) {}

 protected:
  afx_msg void OnLeft() { EndDialog(6); }
  afx_msg void OnRight() { EndDialog(7); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChannelQuestionDlg, COwnerDialog)
ON_BN_CLICKED(6, OnLeft)
ON_BN_CLICKED(7, OnRight)
END_MESSAGE_MAP()

POINT* SavedPosition(RECT& rect, POINT& pt)
{
  // A negative right edge marks a place not saved yet; null then leaves the placing to the base
  // OnInitDialog. The point is the caller's, because the returned pointer must stay valid through
  // Create.
  if (rect.right < 0) return nullptr;
  pt = {rect.left, rect.top};
  return &pt;
}

}  // namespace

// ---------------------------------------------------------------- the name dialog

CPatternNameDlg::CPatternNameDlg(CWnd* pParent, BOOL bRename)
    : COwnerDialog(bRename ? 11056 : 288, pParent, FALSE, 1, nullptr)
{
}

void CPatternNameDlg::DoDataExchange(CDataExchange* pDX)
{
  DDX_Text(pDX, 1165, m_strName);
  DDV_MaxChars(pDX, m_strName, 32);
}

// ---------------------------------------------------------------- the full dialog

BEGIN_MESSAGE_MAP(CFindPatternDlg, CFindPatternDlgBase)
ON_BN_CLICKED(1161, OnGet)
ON_BN_CLICKED(1159, OnFindPrevious)
ON_BN_CLICKED(1160, OnFindNext)
ON_CONTROL(CBN_SELCHANGE, 1107, OnSelChangeLibrary)
ON_BN_CLICKED(1162, OnAdd)
ON_BN_CLICKED(1163, OnRemove)
ON_BN_CLICKED(1165, OnRename)
END_MESSAGE_MAP()

CFindPatternDlg::CFindPatternDlg(CWaveWnd* pTarget)
    : CFindPatternDlgBase(286, pTarget),
      m_nLength(FindPatternSetting(FIND_LENGTH)),
      m_nScale(FindPatternSetting(FIND_SCALE)),
      m_nShape(FindPatternSetting(FIND_SHAPE)),
      m_nSelection(FindPatternSetting(FIND_SELECTION)),
      m_strName("Anonymous")
{
  POINT pt;
  // The members are set by now, which matters because Create runs OnInitDialog and the data
  // exchange. On failure the object stays without a window and OnFindPattern deletes it.
  if (Create(286, pTarget, FALSE, FALSE, SavedPosition(*m_pSavedRect, pt))) ShowWindow(SW_SHOW);
}

void CFindPatternDlg::DoDataExchange(CDataExchange* pDX)
{
  DDX_CBIndex(pDX, 1110, m_nLength);
  DDX_CBIndex(pDX, 1109, m_nScale);
  DDX_CBIndex(pDX, 1108, m_nShape);
  DDX_CBIndex(pDX, 1107, m_nSelection);
  DDX_Text(pDX, 1164, m_strName);
  // The preview only shows the pattern.
  if (auto* pPreview = dynamic_cast<CMiniWave*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, 1157))))
    pPreview->m_bClickable = FALSE;
}

BOOL CFindPatternDlg::OnInitDialog()
{
  // The lists are filled before the base handler runs, so that the data exchange has entries to
  // select.
  for (int id = 1108; id <= 1110; ++id)
    for (const char* text : kAccuracy) SendDlgItemMessage(id, CB_ADDSTRING, 0, LPARAM(text));
  FillLibrary();
  CFindPatternDlgBase::OnInitDialog();
  UpdatePattern();
  return TRUE;
}

void CFindPatternDlg::FillLibrary()
{
  SendDlgItemMessage(1107, CB_RESETCONTENT, 0, 0);
  for (INT_PTR i = 0; i < m_library.GetSize(); ++i)
    SendDlgItemMessage(1107, CB_ADDSTRING, 0, LPARAM((LPCSTR)m_library.GetPattern(int(i))->m_strName));
  // Emptying the list also dropped its selection; -1 leaves nothing selected.
  SendDlgItemMessage(1107, CB_SETCURSEL, WPARAM(m_nSelection), 0);
}

void CFindPatternDlg::KeepSettings()
{
  // With no window, or when the exchange fails, the shared settings stay as they were.
  if (!m_hWnd || !UpdateData(TRUE)) return;
  FindPatternSetting(FIND_LENGTH) = m_nLength;
  FindPatternSetting(FIND_SCALE) = m_nScale;
  FindPatternSetting(FIND_SHAPE) = m_nShape;
  FindPatternSetting(FIND_SELECTION) = m_nSelection;
}

void CFindPatternDlg::UpdatePattern()
{
  CFindPatternState& state = GetFindPatternState();
  // A selected library entry replaces the current pattern. Without one, the samples already in the
  // state are left alone and only the name shown depends on whether there are any.
  if (CFindPatternPattern* p = m_library.GetPattern(m_nSelection)) {
    m_strName = p->m_strName;
    state.nCount = int(p->m_nCount);
    std::copy(p->m_samples, p->m_samples + p->m_nCount, state.pattern);
  } else {
    m_nSelection = -1;
    m_strName.LoadString(state.nCount > 0 ? 5344 : 5266);
  }
  FindPatternSetting(FIND_SELECTION) = m_nSelection;
  // Rename and Remove need a library entry, while Add and the two arrows need only a pattern.
  const BOOL bSelection = m_nSelection >= 0, bPattern = state.nCount > 0;
  for (int id : {1165, 1163})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(bSelection);
  for (int id : {1162, 1159, 1160})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(bPattern);
  if (bPattern)
    if (auto* pPreview = dynamic_cast<CMiniWave*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, 1157))))
      pPreview->SetEnvelope(state.pattern, state.nCount, m_nPerColumn);
  UpdateData(FALSE);
}

void CFindPatternDlg::SetPreviewScale(int nZoom, int nResolution)
{
  // Held to 1 to 5, so a resolution of 8 is shown as 5.
  m_nPerColumn = std::clamp(nResolution, 1, 5);
  auto* pPreview = dynamic_cast<CMiniWave*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, 1157)));
  if (!pPreview) return;
  CFindPatternState& state = GetFindPatternState();
  if (state.nCount > 0) pPreview->SetEnvelope(state.pattern, state.nCount, m_nPerColumn);
  pPreview->SetGain(nZoom);
}

void CFindPatternDlg::OnGet()
{
  CWaveWnd* pWnd = GetTarget();
  if (!pWnd) return;
  if (!pWnd->HasBlock()) {
    ErrorBox("Select block.");
    return;
  }
  const int s = pWnd->GetBlockStart(), e = pWnd->GetBlockEnd();
  const int nCount = e - s;
  // Both length limits are tested before anything is copied into the shared pattern buffer.
  if (nCount < CPatternMatcher::MIN_PATTERN) {
    ErrorBox("Block too short.");
    return;
  }
  if (nCount > CPatternMatcher::MAX_PATTERN) {
    ErrorBox("Block too long.");
    return;
  }
  const int C = pWnd->IsStereo() ? 2 : 1;
  int nChannel = 0;
  if (C == 2) {
    CChannelQuestionDlg question(this);
    int nAnswer = int(question.DoModal());
    // Closing the question in another way gives up and leaves the current pattern untouched.
    if (nAnswer != 6 && nAnswer != 7) return;
    nChannel = nAnswer == 7 ? 1 : 0;
  }
  std::vector<SHORT> frames(size_t(nCount) * C);
  ReadFrames16(pWnd->GetWaveFile(), s, nCount, frames.data());
  CFindPatternState& state = GetFindPatternState();
  // Frames are interleaved, so one channel is picked out: in stereo, frame 3 of the right channel
  // is at 3 * 2 + 1 = 7.
  for (int i = 0; i < nCount; ++i) state.pattern[i] = frames[size_t(i) * C + nChannel];
  state.nCount = nCount;
  // The new pattern is not a library entry; with an old selection left in place, UpdatePattern
  // would copy that entry over it.
  m_nSelection = -1;
  SendDlgItemMessage(1107, CB_SETCURSEL, WPARAM(-1), 0);
  UpdatePattern();
}

void CFindPatternDlg::OnFindPrevious()
{
  // Step takes the accuracy from the shared settings, so the controls must be stored first.
  KeepSettings();
  Step(2);
}

void CFindPatternDlg::OnFindNext()
{
  KeepSettings();
  Step(1);
}

void CFindPatternDlg::OnSelChangeLibrary()
{
  // Read first, because UpdatePattern ends by writing the members back and would undo the choice
  // just made.
  UpdateData(TRUE);
  UpdatePattern();
}

void CFindPatternDlg::OnAdd()
{
  CFindPatternState& state = GetFindPatternState();
  if (state.nCount <= 0) return;
  CPatternNameDlg name(this, FALSE);
  if (name.DoModal() != IDOK) return;
  UpdateData(TRUE);
  // The returned index becomes the selection, and the list is refilled before UpdatePattern so
  // that it holds the new entry.
  m_nSelection = m_library.AddPattern(name.m_strName, state.pattern, state.nCount);
  FillLibrary();
  UpdatePattern();
}

void CFindPatternDlg::OnRemove()
{
  UpdateData(TRUE);
  if (m_nSelection < 0) return;
  m_library.RemovePattern(m_nSelection);
  // Only the library entry goes; its samples stay in the shared state and can still be searched
  // for or added again.
  m_nSelection = -1;
  FillLibrary();
  UpdatePattern();
}

void CFindPatternDlg::OnRename()
{
  UpdateData(TRUE);
  CFindPatternPattern* p = m_library.GetPattern(m_nSelection);
  if (!p) return;
  CPatternNameDlg name(this, TRUE);
  name.m_strName = p->m_strName;
  if (name.DoModal() != IDOK) return;
  // Changes the library's own entry, which reaches the disk when the tool's destructor stores the
  // library.
  p->m_strName = name.m_strName;
  FillLibrary();
  UpdatePattern();
}

void CFindPatternDlg::OnOK()
{
  KeepSettings();
  Close(IDOK);
}

void CFindPatternDlg::OnCancel()
{
  // Leaves the accuracy settings as last stored; Close still saves the window's place.
  Close(IDCANCEL);
}

// ---------------------------------------------------------------- the bar

BEGIN_MESSAGE_MAP(CFindPatternBar, CFindPatternDlgBase)
ON_BN_CLICKED(1159, OnFindPrevious)
ON_BN_CLICKED(1160, OnFindNext)
ON_WM_SIZE()
END_MESSAGE_MAP()

CFindPatternBar::CFindPatternBar(CWaveWnd* pTarget) : CFindPatternDlgBase(11055, pTarget)
{
  POINT pt;
  if (Create(11055, pTarget, FALSE, FALSE, SavedPosition(*m_pSavedRect, pt))) ShowWindow(SW_SHOW);
}

BOOL CFindPatternBar::OnInitDialog()
{
  CFindPatternDlgBase::OnInitDialog();
  // The compact form cannot take or choose a pattern, so the arrows are set once, when it opens.
  const BOOL bPattern = GetFindPatternState().nCount > 0;
  for (int id : {1159, 1160})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(bPattern);
  return TRUE;
}

void CFindPatternBar::OnSize(UINT nType, int, int)
{
  if (nType == SIZE_MAXIMIZED) return;
  Default();
}
