// CColorDialog and CPrintDialog: the colour chooser and the print dialog (ChooseColor, PrintDlg).
// The printer is the PDF writer of the drawing layer: GetPrinterDC gives a DC on the file chosen.
#pragma once

#include "platform/user/CommDlg.h"

class CWnd;

class CColorDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual ~CColorDialog() = default;

  CHOOSECOLOR m_cc;

  virtual int DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }

 protected:
  COLORREF m_custom[16];
  CWnd* m_pParentWnd;
};

class CPrintDialog {
 public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                        PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  virtual ~CPrintDialog();

  PRINTDLG m_pd;

  virtual int DoModal();
  // The DC made by DoModal with PD_RETURNDC; the caller deletes it (DeleteDC).
  HDC GetPrinterDC() const { return m_pd.hDC; }
  int GetCopies() const { return m_pd.nCopies; }

 protected:
  CWnd* m_pParentWnd;
};
