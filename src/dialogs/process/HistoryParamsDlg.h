// CHistoryParamsDlg: a process dialog whose applied and preview parameters are two history items of its
// process, owned here, and whose controls are read through DoDataExchange and GetParams.
#pragma once

#include <memory>

class CHistoryItem;

class CWaveWnd;

template <class Base>
class CHistoryParamsDlg : public Base {
 public:
  // Takes both items.
  CHistoryParamsDlg(UINT nIDTemplate, CWaveWnd* pSource, CHistoryItem* pApplied, CHistoryItem* pPreview)
      : Base(nIDTemplate, pSource), m_pApplied(pApplied), m_pPreview(pPreview)
  {
  }

  BOOL ReadControls(CHistoryItem* pParams) override
  {
    if (!this->UpdateData(TRUE)) return FALSE;
    if (pParams) this->GetParams(pParams);
    return TRUE;
  }
  CHistoryItem* GetAppliedParams() override { return m_pApplied.get(); }
  CHistoryItem* GetPreviewParams() override { return m_pPreview.get(); }

 protected:
  std::unique_ptr<CHistoryItem> m_pApplied, m_pPreview;
};
