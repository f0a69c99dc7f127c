// CPreferencesDlg: Options > Preferences (template 298): the "General" and "Sound card" pages over
// copies of the program-wide settings. OK writes the copies back; Save setup does the same and asks
// for the setup file to be saved (IsSaveSetup); Cancel writes nothing back.
#pragma once

#include "ui/TabbedDialog.h"

class CPrefGeneralPage;
class CPrefSoundCardPage;

enum { IDD_PREFERENCES = 298, IDC_PREF_SAVE_SETUP = 120 };

class CPreferencesDlg : public CTabbedDialog {
 public:
  // Peak hold and clipping lock are not among them: the caller sets and reads them on the General page.
  CPreferencesDlg(CWnd* pParent, BOOL* pAutoGroup, BOOL* pAutoStrip, BOOL* pTimeSeconds,
                  BOOL* pFastConversion, BOOL* pIgnoreBitSettings, BOOL* pFullPathNames, BOOL* pCtrlSelects,
                  BOOL* pScreenSaver, BOOL* pTimeSync, BOOL* pTurboPlotting, BOOL* pPromptToRegister,
                  BOOL* pOnLineTuning, int* pUndoSize, int* pDefaultResolution, BOOL* pPlayAndShow,
                  int* pResponseDelay, BOOL* pFakeVU, int* pPlayBuffers, float* pLocalPlayTime,
                  float* pLocalProcessingTime, int* pRecordBuffers);

  CPrefGeneralPage& General() { return *m_pGeneral; }
  // TRUE when the dialog was closed by Save setup.
  BOOL IsSaveSetup() const { return m_bSaveSetup; }

 protected:
  void OnOK() override;
  afx_msg void OnSaveSetup();
  void WriteBack();

  CPrefGeneralPage* m_pGeneral;
  CPrefSoundCardPage* m_pSoundCard;
  BOOL m_bSaveSetup = FALSE;
  BOOL *m_pAutoGroup, *m_pAutoStrip, *m_pTimeSeconds, *m_pFastConversion, *m_pIgnoreBitSettings,
    *m_pFullPathNames, *m_pCtrlSelects, *m_pScreenSaver, *m_pTimeSync, *m_pTurboPlotting,
    *m_pPromptToRegister, *m_pOnLineTuning;
  int *m_pUndoSize, *m_pDefaultResolution;
  BOOL* m_pPlayAndShow;
  int* m_pResponseDelay;
  BOOL* m_pFakeVU;
  int* m_pPlayBuffers;
  float *m_pLocalPlayTime, *m_pLocalProcessingTime;
  int* m_pRecordBuffers;

  DECLARE_MESSAGE_MAP()
};
