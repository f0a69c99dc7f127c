/*
 * Keeps the equalizer's named presets in one program-wide store and lets the user load, add,
 * overwrite and remove them. A preset is a name in a growing list plus the row of the same index
 * in fixed tables, one table for each band layout, with a gain and flags; names and rows must stay
 * in step. Loading writes into the equalizer dialog's bands and gain, and storing reads them from
 * there. Edits change the store at once, while the file is written only on OK. LoadEqPresetsOnce
 * has to run before the list is first filled, or it shows an empty store.
 */
#include "dialogs/filters/EqPresetsDlg.h"

#include "dialogs/filters/EqualizerDlg.h"
#include "platform/afxwin/Dialog.h"
#include "platform/base/ProgramFolder.h"
#include "dialogs/ProcessingChoices.h"
#include "ui/EqPresetNameDlg.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <cstring>

namespace {

enum : int {
  IDC_PRESET_LIST = 1089,
  IDC_PRESET_ADD = 1090,
  IDC_PRESET_SAVE = 1092,
  IDC_PRESET_REMOVE = 1091,
  IDS_TOO_MANY_PRESETS = 5042,
  IDS_DELETE_PRESET = 5044,
  IDS_NO_PRESET = 5045,
  IDS_CHANGE_PRESET = 5046,
  IDS_OTHER_RATE = 5047,
  IDS_FACTORY_PRESET = 5048,
  IDS_FACTORY_MARK = 5295,
  IDS_CANNOT_CREATE = 5408,
};

// A new run reads the presets file again.
EQUALIZERPRESETS& g_store = ProcessingChoices().eqPresets;
// Both names are references into the shared processing choices, so the store and this flag outlive
// any one dialog.
BOOL& g_bNotLoaded = ProcessingChoices().bEqPresetsNotLoaded;

// Zeroes row i of every table.
void ClearRow(EQUALIZERPRESETS& s, int i)
{
  std::fill(std::begin(s.bands10[i]), std::end(s.bands10[i]), SHORT(0));
  std::fill(std::begin(s.bands9[i]), std::end(s.bands9[i]), SHORT(0));
  std::fill(std::begin(s.bands8[i]), std::end(s.bands8[i]), SHORT(0));
  s.flags[i] = 0;
  s.gains[i] = 0;
}

}  // namespace

EQUALIZERPRESETS& GetEqPresetStore()
{
  return g_store;
}

void LoadEqPresets(LPCSTR lpszPath)
{
  g_store = LoadEqualizerPresets(lpszPath);
}

BOOL SaveEqPresets(LPCSTR lpszPath)
{
  return SaveEqualizerPresets(lpszPath, g_store);
}

CString GetEqPresetsPath()
{
  return GetEqualizerPresetsPath();
}

void LoadEqPresetsOnce()
{
  if (!g_bNotLoaded) return;
  // The flag is cleared before the file is looked for, so a missing file is not tried again, and a
  // later call cannot overwrite presets edited during the run.
  g_bNotLoaded = FALSE;
  const CString path = GetEqPresetsPath();
  if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) LoadEqPresets(path);
}

// clang-format off
BEGIN_MESSAGE_MAP(CEqPresetsDlg, COwnerDialog)
  ON_CONTROL(CBN_SELCHANGE, IDC_PRESET_LIST, OnSelChange)
  ON_BN_CLICKED(IDC_PRESET_ADD, OnAdd)
  ON_BN_CLICKED(IDC_PRESET_SAVE, OnSave)
  ON_BN_CLICKED(IDC_PRESET_REMOVE, OnRemove)
END_MESSAGE_MAP()
// clang-format on

CEqPresetsDlg::CEqPresetsDlg(CEqualizerDlg* pEqualizer)
    : COwnerDialog(IDD_EQ_PRESETS, pEqualizer, TRUE, 1, nullptr), m_pEqualizer(pEqualizer)
{
  SetHelpContext(20134);
}

BOOL CEqPresetsDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  FillPresetList();
  return TRUE;
}

// Entry 0 is "(none)", so entry s stands for row s - 1. No selection gives -1, which is why the
// callers test for s > 0.
int CEqPresetsDlg::GetSelection()
{
  return int(::SendDlgItemMessageA(m_hWnd, IDC_PRESET_LIST, CB_GETCURSEL, 0, 0));
}

void CEqPresetsDlg::EnableEditing(BOOL bEnable)
{
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRESET_SAVE), bEnable);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PRESET_REMOVE), bEnable);
}

void CEqPresetsDlg::FillPresetList()
{
  ::SendDlgItemMessageA(m_hWnd, IDC_PRESET_LIST, CB_RESETCONTENT, 0, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_PRESET_LIST, CB_ADDSTRING, 0,
                        LPARAM(LPCSTR(LoadProgramString(IDS_NO_PRESET))));
  const CString mark = LoadProgramString(IDS_FACTORY_MARK);
  for (int i = 0; i < g_store.GetCount(); ++i) {
    CString item = g_store.names[size_t(i)];
    // The mark is added to the displayed text only; the stored name stays bare, and OnAdd compares
    // against that.
    if (g_store.flags[i] & EQ_PRESET_FACTORY) item = mark + item;
    ::SendDlgItemMessageA(m_hWnd, IDC_PRESET_LIST, CB_ADDSTRING, 0, LPARAM(LPCSTR(item)));
  }
  ::SendDlgItemMessageA(m_hWnd, IDC_PRESET_LIST, CB_SETCURSEL, 0, 0);
  // Setting the selection from code sends no CBN_SELCHANGE, so the buttons must be switched here
  // by hand.
  EnableEditing(FALSE);
}

void CEqPresetsDlg::OnSelChange()
{
  const int s = GetSelection();
  if (s > 0) LoadPreset(s - 1);
  EnableEditing(s > 0);
}

void CEqPresetsDlg::LoadPreset(int nIndex)
{
  const int n = m_pEqualizer->m_nBands;
  const SHORT* pRow = g_store.Row(nIndex, n);
  if (!pRow) return;
  // The message is a warning, not a refusal: the row is loaded all the same. It appears when the
  // preset was never stored from a dialog with this number of bands.
  if (!(g_store.flags[nIndex] & EQUALIZERPRESETS::FlagFor(n))) ErrorBoxId(IDS_OTHER_RATE);
  for (int i = 0; i < n; ++i) m_pEqualizer->m_pBands[i] = pRow[i];
  m_pEqualizer->m_nGain = g_store.gains[nIndex];
  // The sliders are drawn from the band array and the gain, so both must be set before this call.
  m_pEqualizer->UpdateSliders();
  m_pEqualizer->Refresh();
}

BOOL CEqPresetsDlg::StorePreset(int nIndex, BOOL bNew)
{
  if (nIndex < 0 || nIndex >= EQUALIZERPRESETS::MAX_PRESETS) return FALSE;
  // A new preset takes a row of its own: whatever a vacated row held goes first.
  if (bNew) ClearRow(g_store, nIndex);
  // A new row has just had its flags cleared, so this stops only the overwriting of a factory
  // preset.
  if (g_store.flags[nIndex] & EQ_PRESET_FACTORY) {
    ErrorBoxId(IDS_FACTORY_PRESET);
    return FALSE;
  }
  const int n = m_pEqualizer->m_nBands;
  SHORT v[10] = {};
  for (int i = 0; i < n; ++i) v[i] = SHORT(m_pEqualizer->m_pBands[i]);
  // A new preset fills all three layouts, so that it can be loaded in any of them, though only the
  // current layout is flagged below.
  if (bNew) {
    for (int i = 0; i < 8; ++i)
      g_store.bands10[nIndex][i] = g_store.bands9[nIndex][i] = g_store.bands8[nIndex][i] = v[i];
    // The bands a layout has beyond the dialog's repeat the dialog's highest band.
    const SHORT top = v[n - 1];
    // Storing from 8 bands puts v[7] in each extra place. From 9 bands, both ninth places take
    // v[8], and the tenth repeats it, as v[8] is then the top.
    g_store.bands9[nIndex][8] = n >= 9 ? v[8] : top;
    g_store.bands10[nIndex][8] = n >= 9 ? v[8] : top;
    g_store.bands10[nIndex][9] = n == 10 ? v[9] : top;
  }
  // An overwrite changes the current layout's row only; the other two keep their earlier band
  // values.
  SHORT* pRow = n == 10 ? g_store.bands10[nIndex] : n == 9 ? g_store.bands9[nIndex] : g_store.bands8[nIndex];
  std::copy(v, v + n, pRow);
  // The gain is shared by all layouts, so overwriting from one of them changes it for the others
  // too.
  g_store.gains[nIndex] = SHORT(m_pEqualizer->m_nGain);
  g_store.flags[nIndex] = WORD(g_store.flags[nIndex] | EQUALIZERPRESETS::FlagFor(n));
  return TRUE;
}

void CEqPresetsDlg::RemovePreset(int nIndex)
{
  const int nCount = g_store.GetCount();
  if (nIndex < 0 || nIndex >= nCount) return;
  if (g_store.flags[nIndex] & EQ_PRESET_FACTORY) {
    ErrorBoxId(IDS_FACTORY_PRESET);
    return;
  }
  CString question;
  question.Format(LoadProgramString(IDS_DELETE_PRESET), LPCSTR(g_store.names[size_t(nIndex)]));
  if (QuestionBox(question, 0) != IDYES) return;
  g_store.names.erase(g_store.names.begin() + nIndex);
  // Erasing closes the gap in the names, but the fixed tables must be shifted by hand. nCount is
  // the count before the erase: removing row 1 of 4 moves rows 2 and 3 down to 1 and 2, and row 3
  // is then cleared.
  for (int j = nIndex + 1; j < nCount; ++j) {
    std::copy(std::begin(g_store.bands10[j]), std::end(g_store.bands10[j]), g_store.bands10[j - 1]);
    std::copy(std::begin(g_store.bands9[j]), std::end(g_store.bands9[j]), g_store.bands9[j - 1]);
    std::copy(std::begin(g_store.bands8[j]), std::end(g_store.bands8[j]), g_store.bands8[j - 1]);
    g_store.flags[j - 1] = g_store.flags[j];
    g_store.gains[j - 1] = g_store.gains[j];
  }
  ClearRow(g_store, nCount - 1);
  FillPresetList();
}

void CEqPresetsDlg::OnAdd()
{
  if (g_store.GetCount() >= EQUALIZERPRESETS::MAX_PRESETS) {
    ErrorBoxId(IDS_TOO_MANY_PRESETS);
    return;
  }
  char name[CEqPresetNameDlg::NAME_BUFFER_SIZE] = "";
  CEqPresetNameDlg nameDlg(name, this, FALSE);
  if (nameDlg.DoModal() != IDOK) return;
  for (int i = 0; i < g_store.GetCount(); ++i) {
    if (g_store.names[size_t(i)] != name) continue;
    // The existing row is reused, so a name is not entered twice; whatever the answer, nothing is
    // added. StorePreset itself refuses a factory preset.
    if (QuestionBoxId(IDS_CHANGE_PRESET, 0) == IDYES) StorePreset(i, FALSE);
    return;
  }
  const int nNew = g_store.GetCount();
  // The name goes in first and is taken out again if the row is refused, so that names and rows
  // stay the same length.
  g_store.names.emplace_back(name);
  if (!StorePreset(nNew, TRUE)) {
    g_store.names.pop_back();
    return;
  }
  // Refilling selects "(none)" and disables the buttons, so the new preset is selected afterwards;
  // the 1 added skips the "(none)" entry.
  FillPresetList();
  ::SendDlgItemMessageA(m_hWnd, IDC_PRESET_LIST, CB_SETCURSEL, WPARAM(nNew + 1), 0);
  EnableEditing(TRUE);
}

void CEqPresetsDlg::OnSave()
{
  const int s = GetSelection();
  if (s > 0) StorePreset(s - 1, FALSE);
}

void CEqPresetsDlg::OnRemove()
{
  const int s = GetSelection();
  if (s > 0) RemovePreset(s - 1);
}

void CEqPresetsDlg::OnOK()
{
  // A failed write is reported but the dialog still closes; the presets remain in the store for
  // the rest of the run.
  if (!SaveEqPresets(GetEqPresetsPath())) ErrorBoxId(IDS_CANNOT_CREATE);
  EndDialog(IDOK);
}

// Leaves the file alone but undoes nothing: changes to the store and values loaded into the
// equalizer remain.
void CEqPresetsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
