// CSuppressVocalDlg (template 11124): Restore > Suppress lead vocal. The suppressor's own parameter
// page stands in place of the static 1438; the record is auditioned with Play source, Play result
// and on line.
#pragma once

#include <memory>

#include "dialogs/previews/AuditionDlg.h"
#include "processors/SuppressVocalParams.h"

class CProcessPage;

class CSuppressVocalDlg : public CAuditionDlg<CSuppressVocalParams> {
 public:
  explicit CSuppressVocalDlg(CWaveWnd* pSource);
  ~CSuppressVocalDlg() override;

  void ReadControls(CSuppressVocalParams& params) override;
  void WriteControls(const CSuppressVocalParams& params) override;
  CProcessParams* MakePreviewParams() override;
  CProcessPage* GetPage() const { return m_pPage.get(); }

 protected:
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnPageChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  std::unique_ptr<CProcessPage> m_pPage;
};
