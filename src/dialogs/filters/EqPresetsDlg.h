// CEqPresetsDlg (270): the presets of the equalizer dialog: a list of the named presets ("(none)"
// first, factory presets marked "* "), Add, Save and Remove, which change the program-wide store at
// once; OK writes the store to "orvawin.eql" in the program folder. The store is read from that
// file once per run, before the dialog first opens.
#pragma once

#include "processors/EqualizerPresets.h"
#include "ui/OwnerDialog.h"

class CEqualizerDlg;

enum : UINT { IDD_EQ_PRESETS = 270 };
enum : WORD { EQ_PRESET_FACTORY = 8 };

// The program-wide preset store (30 rows, empty at start-up).
EQUALIZERPRESETS& GetEqPresetStore();
// Reads the file into the store; a file that cannot be read leaves the store empty.
void LoadEqPresets(LPCSTR lpszPath);
// Writes the store to the file, replacing it atomically; FALSE when it cannot.
BOOL SaveEqPresets(LPCSTR lpszPath);
// The presets file of the program folder.
CString GetEqPresetsPath();
// Loads the presets file of the program folder the first time it is called in a run.
void LoadEqPresetsOnce();

class CEqPresetsDlg : public COwnerDialog {
 public:
  explicit CEqPresetsDlg(CEqualizerDlg* pEqualizer);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void FillPresetList();
  void LoadPreset(int nIndex);
  // Stores the equalizer's values in row nIndex; a new preset gets a cleared row and every layout.
  BOOL StorePreset(int nIndex, BOOL bNew);
  void RemovePreset(int nIndex);

 protected:
  afx_msg void OnSelChange();
  afx_msg void OnAdd();
  afx_msg void OnSave();
  afx_msg void OnRemove();
  DECLARE_MESSAGE_MAP()

  int GetSelection();
  void EnableEditing(BOOL bEnable);

  CEqualizerDlg* m_pEqualizer;
};
