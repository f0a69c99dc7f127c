// CPrefSoundCardPage: the "Sound card" page of the preferences (template 11060): play and record
// buffering, the local play and processing times, the response delay, fake VU and Play and Show.
#pragma once

#include "ui/SimpleDlg.h"

enum {
  IDD_PREF_SOUND_CARD = 11060,
  IDC_PREF_RECORD_BUFFERS = 1058,
  IDC_PREF_RESPONSE_DELAY = 1059,
  IDC_PREF_FAKE_VU = 1060,
  IDC_PREF_PLAY_BUFFERS = 1061,
  IDC_PREF_LOCAL_PLAY = 1062,
  IDC_PREF_LOCAL_PROCESSING = 1063,
  IDC_PREF_PLAY_AND_SHOW = 1064
};

class CPrefSoundCardPage : public CSimpleDlg {
 public:
  explicit CPrefSoundCardPage(CWnd* pParent);

  int m_bPlayAndShow = 0;
  int m_nResponseDelay = 0;
  int m_bFakeVU = 0;
  int m_nPlayBuffers = 0;
  float m_fLocalPlayTime = 0.0f;
  float m_fLocalProcessingTime = 0.0f;
  int m_nRecordBuffers = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
