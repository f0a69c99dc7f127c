// CProcessPage: the base of the parameter pages, child dialogs that a host embeds so that the user
// edits a processor's record while it runs. Every user change ends in NotifyChanged, which posts
// WM_PAGE_CHANGED to the parent once the page is initialised; the host then reads the record with
// GetParameters and hands it to the processor. A text that gives no valid value is drawn red
// (AddHighlight) and the last valid value is kept until the text is valid again.
//
// All calls come from the user-interface thread.
#pragma once

#include "core/ProcessParams.h"
#include "ui/OwnerDialog.h"

#include <initializer_list>
#include <vector>

class CSoundProcessor;

#define WM_PAGE_CHANGED (WM_USER + 30)

class CProcessPage : public COwnerDialog {
 public:
  // The position a scroll-bar code moves a bar at nPos to: a line 1, a page 5, the thumb to
  // nThumb; other codes keep nPos. Not limited to the bar's range.
  static int ScrolledPosition(int nPos, UINT nSBCode, UINT nThumb);
  CProcessPage(UINT nIDTemplate, CWnd* pParent);
  ~CProcessPage() override;

  // Creates the page from its template as a modeless child of the parent.
  BOOL CreateModeless(CWnd* pParent);

  virtual void NotifyChanged();
  // Takes the controls into the record; FALSE (the record unchanged) when the exchange failed.
  virtual BOOL GetParameters(CProcessParams& params) { return TRUE; }
  // Shows the record in the controls.
  virtual BOOL SetParameters(const CProcessParams& params) { return TRUE; }
  virtual void SetLocked(BOOL bLocked) { m_bLocked = bLocked; }
  virtual void SetFormatInfo(WAVEFORMATEX format) { m_format = format; }
  virtual void ShowProcessorState(CSoundProcessor* pProcessor) {}

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  void AddHighlight(int nID);
  void RemoveHighlight(int nID);
  BOOL IsHighlighted(int nID) const;
  // Highlights the control when bValid is FALSE, clears it otherwise; returns bValid.
  BOOL MarkValid(int nID, BOOL bValid);
  // Half the input's sampling rate (integer), which frequencies are checked against.
  int GetHalfRate() const { return int(m_format.nSamplesPerSec / 2); }

  BOOL m_bInitialised = FALSE;
  std::vector<int> m_highlighted;
  BOOL m_bLocked = FALSE;
  WAVEFORMATEX m_format;

 protected:
  // The text of a control (up to 63 characters).
  CString ItemText(int nID) const;
  // Enables or disables a control of the page, if it has one of that id.
  void EnableItem(int nID, BOOL bEnable);
  // Empties a combo box and adds the items.
  void FillCombo(int nID, std::initializer_list<const char*> items);

  afx_msg void OnAnyChange();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
