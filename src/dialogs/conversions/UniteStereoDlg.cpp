// CUniteStereoDlg: the name of the stereo file two mono files are united into.
#include "dialogs/conversions/UniteStereoDlg.h"

#include "dialogs/process/OutputChooser.h"
#include "dialogs/conversions/SplitStereoDlg.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

// The output string is held by reference, so it must outlive the dialog, and a name taken while
// browsing stays with the caller even after Cancel. The two input names are copied.
CUniteStereoDlg::CUniteStereoDlg(CWnd* pParent, LPCSTR lpszLeft, LPCSTR lpszRight, CString& strOutput)
    : COwnerDialog(IDD_UNITE_STEREO, pParent, TRUE, 0, nullptr),
      m_strLeft(lpszLeft),
      m_strRight(lpszRight),
      m_strOutput(strOutput)
{
  SetHelpContext(20023);
}

BOOL CUniteStereoDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetItemNameText(this, IDC_UNITE_LEFT, 5107, m_strLeft);
  SetItemNameText(this, IDC_UNITE_RIGHT, 5108, m_strRight);
  SetItemNameText(this, IDC_UNITE_OUTPUT, 5116, m_strOutput);
  return TRUE;
}

void CUniteStereoDlg::OnBrowseOutput()
{
  COutputChooser::Choose(
    this, 5041, m_strOutput, OutputFiles::wave, OutputRefused::askAgain, [this](const CString& strName) {
      // Zero from CheckTwoInputs accepts the name; without a main frame there is nothing to ask
      // and the name passes.
      CMainFrame* pFrame = GetMainFrame();
      return !pFrame || pFrame->CheckTwoInputs(m_strLeft, m_strRight, strName, TRUE, 0) == 0;
    });
  SetItemNameText(this, IDC_UNITE_OUTPUT, 5116, m_strOutput);
}

void CUniteStereoDlg::OnOK()
{
  CMainFrame* pFrame = GetMainFrame();
  // The check is repeated here because a name left as the caller supplied it has never been
  // through the browse check. A refusal keeps the dialog open.
  if (pFrame && pFrame->CheckTwoInputs(m_strLeft, m_strRight, m_strOutput, TRUE, 0) != 0) return;
  // This comparison does not depend on the main frame, so the output is still compared with both
  // inputs when the check above is skipped.
  if (!CheckDistinctNames({{m_strOutput, m_strLeft, 5117}, {m_strOutput, m_strRight, 5118}})) return;
  COwnerDialog::OnOK();
}

// clang-format off
BEGIN_MESSAGE_MAP(CUniteStereoDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_UNITE_OUTPUT_CHANGE, OnBrowseOutput)
END_MESSAGE_MAP()
// clang-format on
