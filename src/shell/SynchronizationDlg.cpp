/*
 * Turns a flag word into radio buttons and check boxes and builds a new word from them on OK. The
 * radio handlers just enable or grey the feature boxes; m_wFlags keeps its old value until OnOK.
 */
#include "shell/SynchronizationDlg.h"

#include "platform/user/Controls.h"

// Order matters: loops over SYNC_FEATURE_ROWS take the first eight rows as features, so None and
// Full must stay behind them.
const CSyncRow g_syncRows[SYNC_ROWS] = {
  {0x0001, 501, 104},           {0x0002, 502, 105},  {0x0004, 503, 106},
  {0x0008, 504, 107},           {0x0010, 505, 108},  {0x0020, 507, 109},
  {0x0040, 506, 1000},          {0x0080, 508, 1001}, {SYNC_NONE, 0, IDC_SYNC_NONE},
  {SYNC_FULL, 0, IDC_SYNC_FULL}};

namespace {
const int kSyncHelpContext = 20028;
}  // namespace

BEGIN_MESSAGE_MAP(CSynchronizationDlg, COwnerDialog)
ON_BN_CLICKED(IDC_SYNC_NONE, OnNoneOrFull)
ON_BN_CLICKED(IDC_SYNC_FULL, OnNoneOrFull)
ON_BN_CLICKED(IDC_SYNC_CUSTOM, OnCustom)
END_MESSAGE_MAP()

CSynchronizationDlg::CSynchronizationDlg(WORD wFlags, CWnd* pParent)
    : COwnerDialog(IDD_SYNCHRONIZATION, pParent, TRUE, 1, nullptr), m_wFlags(wFlags)
{
  SetHelpContext(kSyncHelpContext);
}

BOOL CSynchronizationDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // Full wins if both bits are set; a word with neither, even 0, opens as Custom.
  int nRadio = (m_wFlags & SYNC_FULL)   ? IDC_SYNC_FULL
               : (m_wFlags & SYNC_NONE) ? IDC_SYNC_NONE
                                        : IDC_SYNC_CUSTOM;
  CheckRadioButton(IDC_SYNC_NONE, IDC_SYNC_CUSTOM, nRadio);
  for (int i = 0; i < SYNC_FEATURE_ROWS; ++i)
    CheckDlgButton(g_syncRows[i].nControl, (m_wFlags & g_syncRows[i].wBit) ? BST_CHECKED : BST_UNCHECKED);
  EnableFeatures(nRadio == IDC_SYNC_CUSTOM);
  return TRUE;
}

void CSynchronizationDlg::EnableFeatures(BOOL bEnable)
{
  for (int i = 0; i < SYNC_FEATURE_ROWS; ++i)
    if (CWnd* p = GetDlgItem(g_syncRows[i].nControl)) p->EnableWindow(bEnable);
}

void CSynchronizationDlg::OnNoneOrFull()
{
  EnableFeatures(FALSE);
}

void CSynchronizationDlg::OnCustom()
{
  EnableFeatures(TRUE);
}

void CSynchronizationDlg::OnOK()
{
  // Custom has no bit of its own. Greyed boxes still count, so Full with the first and third
  // features ticked gives 0x8005.
  WORD w = IsDlgButtonChecked(IDC_SYNC_NONE) ? SYNC_NONE : IsDlgButtonChecked(IDC_SYNC_FULL) ? SYNC_FULL : 0;
  for (int i = 0; i < SYNC_FEATURE_ROWS; ++i)
    if (IsDlgButtonChecked(g_syncRows[i].nControl)) w |= g_syncRows[i].wBit;
  m_wFlags = w;
  EndDialog(IDOK);
}
