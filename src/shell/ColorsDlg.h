// CColorsDlg: Options > Colors (template 300): the eight chart colours picked from a palette of 16 or
// the colour chooser, applied to the charts at once, the defaults, and named schemes kept in the
// file "orvawin.clr" of the program folder (loaded with the first object of the run, written at OK).
#pragma once

#include "platform/afxwin/GdiObject.h"
#include "ui/OwnerDialog.h"
#include "ui/ProgramState.h"

enum {
  IDD_COLORS = 300,
  IDC_COLOR_ELEMENTS = 1209,
  IDC_COLOR_OTHER = 1208,
  IDC_COLOR_SCHEMES = 1107,
  IDC_COLOR_ADD = 5,
  IDC_COLOR_REMOVE = 6,
  IDC_COLOR_RENAME = 7,
  IDC_COLOR_DEFAULT = 4,
  IDC_COLOR_APPLY = 3
};

class CColorsDlg : public COwnerDialog {
 public:
  enum { PALETTE_SIZE = 16, NOT_IN_PALETTE = 16 };
  explicit CColorsDlg(CWnd* pParent = nullptr);

  static CString GetColorFilePath();
  static void LoadSchemes();
  // FALSE (after a message) when the file could not be written; any old file is kept then. FALSE
  // without one while a damaged file that could not be kept aside is left in its place.
  static BOOL SaveSchemes();
  // Empties the lists; the next object of the program loads them again.
  static void ForgetSchemes();
  // The palette button of an index, and the palette index of a colour (NOT_IN_PALETTE when none).
  static UINT PaletteButton(int nIndex);
  static int PaletteIndexOf(COLORREF color);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void Apply();
  void ShowPaletteIndex();
  void FillSchemes();
  afx_msg void OnElement();
  afx_msg void OnPalette(UINT nID);
  afx_msg void OnOther();
  afx_msg void OnDefault();
  afx_msg void OnApply();
  afx_msg void OnScheme();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnRename();

  int m_nElement = 0;
  int m_nPalette = 0;
  int m_nScheme = -1;
  CBitmap m_palette[PALETTE_SIZE];

  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_working[CHART_COLOR_COUNT];
  COLORREF m_opening[CHART_COLOR_COUNT];
};
