/*
 * Passes the seven sound card settings between the page's controls and its members; DoDataExchange
 * serves both directions, filling the controls and reading them back.
 */
#include "shell/PrefSoundCardPage.h"

#include "platform/afxwin/DataExchange.h"

CPrefSoundCardPage::CPrefSoundCardPage(CWnd* pParent) : CSimpleDlg(IDD_PREF_SOUND_CARD, pParent) {}

void CPrefSoundCardPage::DoDataExchange(CDataExchange* pDX)
{
  CSimpleDlg::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PREF_LOCAL_PLAY, m_fLocalPlayTime);
  // Each range check directly follows its own DDX_Text, because MFC's DDV routines report on the
  // control exchanged last.
  DDV_MinMaxFloat(pDX, m_fLocalPlayTime, 0.001f, 10000.0f);
  DDX_Text(pDX, IDC_PREF_LOCAL_PROCESSING, m_fLocalProcessingTime);
  DDV_MinMaxFloat(pDX, m_fLocalProcessingTime, 0.0001f, 1000.0f);
  DDX_Text(pDX, IDC_PREF_PLAY_BUFFERS, m_nPlayBuffers);
  DDV_MinMaxInt(pDX, m_nPlayBuffers, 1, 100);
  DDX_Text(pDX, IDC_PREF_RECORD_BUFFERS, m_nRecordBuffers);
  DDV_MinMaxInt(pDX, m_nRecordBuffers, 1, 100);
  DDX_Check(pDX, IDC_PREF_FAKE_VU, m_bFakeVU);
  DDX_Check(pDX, IDC_PREF_PLAY_AND_SHOW, m_bPlayAndShow);
  DDX_Text(pDX, IDC_PREF_RESPONSE_DELAY, m_nResponseDelay);
  DDV_MinMaxInt(pDX, m_nResponseDelay, 1, 10000);
}
