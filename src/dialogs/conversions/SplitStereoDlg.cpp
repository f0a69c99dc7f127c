/*
 * Lets the user choose the two mono output names of a stereo split and accepts them only when they
 * don't clash. Each browse button goes through BrowseName, which edits one name and redraws its
 * line. OnOK checks both names again, since the names the dialog opened with may never have passed
 * through BrowseName.
 */
#include "dialogs/conversions/SplitStereoDlg.h"

#include "dialogs/process/OutputChooser.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

void SetItemNameText(CWnd* pDialog, int nItem, UINT nFormatId, LPCSTR lpszPath)
{
  CString strText;
  strText.Format(LoadProgramString(nFormatId), (LPCSTR)GetFileName(lpszPath));
  pDialog->SetDlgItemText(nItem, strText);
}

BOOL CheckDistinctNames(std::initializer_list<NAMEPAIR> pairs)
{
  for (const NAMEPAIR& pair : pairs) {
    // The same file under any name counts as the same name.
    if (SamePath(pair.strA, pair.strB)) {
      // The first clash ends the loop, so one message appears even when several pairs match.
      ErrorBoxId(pair.nMessageId);
      return FALSE;
    }
  }
  return TRUE;
}

// The left and right names are references, so a browse changes the caller's strings at once and
// Cancel does not undo it. DoSplitStereo therefore passes copies and keeps them only after IDOK.
CSplitStereoDlg::CSplitStereoDlg(CWnd* pParent, LPCSTR lpszInput, CString& strLeft, CString& strRight)
    : COwnerDialog(IDD_SPLIT_STEREO, pParent, TRUE, 0, nullptr),
      m_strInput(lpszInput),
      m_strLeft(strLeft),
      m_strRight(strRight)
{
  SetHelpContext(20022);
}

BOOL CSplitStereoDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetItemNameText(this, IDC_SPLIT_INPUT, 5106, m_strInput);
  SetItemNameText(this, IDC_SPLIT_LEFT, 5107, m_strLeft);
  SetItemNameText(this, IDC_SPLIT_RIGHT, 5108, m_strRight);
  return TRUE;
}

void CSplitStereoDlg::BrowseName(CString& strName, int nItem, UINT nTitleId, UINT nFormatId)
{
  // The name being chosen is one of the two outputs the check reads.
  COutputChooser::Choose(
    this, nTitleId, strName, OutputFiles::wave, OutputRefused::askAgain, [this](const CString&) {
      CMainFrame* pFrame = GetMainFrame();
      // Zero from CheckTwoOutputs means accepted; without a main frame the name is accepted
      // unchecked.
      return !pFrame || pFrame->CheckTwoOutputs(m_strInput, m_strLeft, m_strRight, TRUE, 0) == 0;
    });
  SetItemNameText(this, nItem, nFormatId, strName);
}

void CSplitStereoDlg::OnBrowseLeft()
{
  BrowseName(m_strLeft, IDC_SPLIT_LEFT, 5113, 5107);
}

void CSplitStereoDlg::OnBrowseRight()
{
  BrowseName(m_strRight, IDC_SPLIT_RIGHT, 5114, 5108);
}

void CSplitStereoDlg::OnOK()
{
  CMainFrame* pFrame = GetMainFrame();
  if (pFrame && pFrame->CheckTwoOutputs(m_strInput, m_strLeft, m_strRight, TRUE, 0) != 0) return;
  // NAMEPAIR holds references, which is fine here because the members outlive the call.
  if (!CheckDistinctNames(
        {{m_strLeft, m_strInput, 5109}, {m_strRight, m_strInput, 5110}, {m_strLeft, m_strRight, 5111}}))
    return;
  COwnerDialog::OnOK();
}

// clang-format off
BEGIN_MESSAGE_MAP(CSplitStereoDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_SPLIT_LEFT_CHANGE, OnBrowseLeft)
  ON_BN_CLICKED(IDC_SPLIT_RIGHT_CHANGE, OnBrowseRight)
END_MESSAGE_MAP()
// clang-format on
