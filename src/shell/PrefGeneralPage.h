// CPrefGeneralPage: the "General" page of the preferences (template 299): twelve switches, the undo
// buffer size and the default resolution, and the recording dialog's peak hold and clipping lock.
#pragma once

#include "ui/SimpleDlg.h"

enum {
  IDD_PREF_GENERAL = 299,
  IDC_PREF_AUTOSAVE = 1024,
  IDC_PREF_AUTO_STRIP = 101,
  IDC_PREF_TIME_SECONDS = 113,
  IDC_PREF_FAST_CONVERSION = 114,
  IDC_PREF_IGNORE_BITS = 111,
  IDC_PREF_FULL_PATHS = 110,
  IDC_PREF_CTRL_SELECTS = 102,
  IDC_PREF_SCREEN_SAVER = 1023,
  IDC_PREF_TIME_SYNC = 1158,
  IDC_PREF_TURBO = 112,
  IDC_PREF_PROMPT_REGISTER = 115,
  IDC_PREF_ONLINE_TUNING = 116,
  IDC_PREF_UNDO_SIZE = 1407,
  IDC_PREF_RESOLUTION = 1107,
  IDC_PREF_PEAK_HOLD = 1405,
  IDC_PREF_CLIPPING_LOCK = 1406
};

class CPrefGeneralPage : public CSimpleDlg {
 public:
  enum { UNDO_UNLIMITED = 2147483647 };
  explicit CPrefGeneralPage(CWnd* pParent);

  int m_bAutoGroup = 0;
  int m_bAutoStrip = 0;
  int m_bTimeSeconds = 0;
  int m_bFastConversion = 0;
  int m_bIgnoreBitSettings = 0;
  int m_bFullPathNames = 0;
  int m_bCtrlSelects = 0;
  int m_bScreenSaver = 0;
  int m_bTimeSync = 0;
  int m_bTurboPlotting = 0;
  int m_bPromptToRegister = 0;
  int m_bOnLineTuning = 0;
  int m_nUndoSize = 0;
  int m_nDefaultResolution = 0;  // -1 "View all"
  int m_bPeakHold = 0;
  int m_bClippingLock = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CString m_strResolution = "1";
  CString m_strUndoSize;
};
