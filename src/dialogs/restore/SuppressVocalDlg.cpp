/*
 * Moves the record between the dialog and a page window that the processor supplies. OnInitDialog
 * creates and places the page, then fills it from the committed record; after that ReadControls
 * and WriteControls hand the record straight to and from it. A change reported by the page leads
 * to Refresh. When no page could be made, the dialog still opens and both methods leave everything
 * as it is.
 */
#include "dialogs/restore/SuppressVocalDlg.h"

#include "processors/ProcessPage.h"
#include "processors/SuppressVocalSoundProcessor.h"

namespace {
enum { kTemplateId = 11124, IDC_PAGE_PLACE = 1438 };
}

BEGIN_MESSAGE_MAP(CSuppressVocalDlg, CAuditionDlg<CSuppressVocalParams>)
ON_MESSAGE(WM_PAGE_CHANGED, OnPageChanged)
END_MESSAGE_MAP()

CSuppressVocalDlg::CSuppressVocalDlg(CWaveWnd* pSource)
    : CAuditionDlg<CSuppressVocalParams>(kTemplateId, pSource, StartSuppressVocalProcessor)
{
}

// The page window goes with the dialog's; the object here.
CSuppressVocalDlg::~CSuppressVocalDlg() = default;

BOOL CSuppressVocalDlg::OnInitDialog()
{
  CAuditionDlg<CSuppressVocalParams>::OnInitDialog();
  // The page comes from a processor object whose thread is not started.
  {
    CSuppressVocalSoundProcessor processor;
    // m_pPage owns the page, which outlives the processor object of this block.
    m_pPage.reset(dynamic_cast<CProcessPage*>(processor.CreateParametersPage(this, 0)));
  }
  if (!m_pPage) return TRUE;
  WAVEFORMATEX format = {};
  if (m_pSource) m_pSource->GetWaveFile().GetFormat(format);
  m_pPage->SetFormatInfo(format);
  if (!m_pPage->CreateModeless(this)) {
    m_pPage.reset();
    return TRUE;
  }
  // At the placeholder's left edge, centred on it vertically, in the page's own size.
  if (HWND hPlace = ::GetDlgItem(m_hWnd, IDC_PAGE_PLACE)) {
    RECT place, page;
    ::GetWindowRect(hPlace, &place);
    ::GetWindowRect(m_pPage->m_hWnd, &page);
    // With a placeholder from 100 to 140 and a page 60 high, the top is 120 - 30 = 90, still in
    // screen coordinates.
    POINT pt = {place.left, (place.top + place.bottom) / 2 - (page.bottom - page.top) / 2};
    ::ScreenToClient(m_hWnd, &pt);
    ::SetWindowPos(m_pPage->m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_pPage->SetParameters(GetCommitted());
  m_pPage->ShowWindow(SW_SHOW);
  return TRUE;
}

void CSuppressVocalDlg::ReadControls(CSuppressVocalParams& params)
{
  if (m_pPage && m_pPage->m_hWnd) m_pPage->GetParameters(params);
}

void CSuppressVocalDlg::WriteControls(const CSuppressVocalParams& params)
{
  if (m_pPage && m_pPage->m_hWnd) m_pPage->SetParameters(params);
}

CProcessParams* CSuppressVocalDlg::MakePreviewParams()
{
  // Starting from the committed record gives the preview full values even without a page; the
  // caller receives the new object.
  auto* pParams = new CSuppressVocalParams(GetCommitted());
  ReadControls(*pParams);
  return pParams;
}

LRESULT CSuppressVocalDlg::OnPageChanged(WPARAM, LPARAM)
{
  Refresh();
  return 0;
}
