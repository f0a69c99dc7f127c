/*
 * Edits the program's preferences on two tabbed pages without touching the caller's variables
 * until the user confirms. The constructor copies each value through its pointer into a page
 * member and keeps the pointer; WriteBack later copies the members out through the same pointers.
 * OK and Save setup both validate, write back and close with IDOK, so the caller tells them apart
 * by the save flag.
 */
#include "shell/PreferencesDlg.h"

#include "shell/PrefGeneralPage.h"
#include "shell/PrefSoundCardPage.h"

BEGIN_MESSAGE_MAP(CPreferencesDlg, CTabbedDialog)
ON_BN_CLICKED(IDC_PREF_SAVE_SETUP, OnSaveSetup)
END_MESSAGE_MAP()

CPreferencesDlg::CPreferencesDlg(CWnd* pParent, BOOL* pAutoGroup, BOOL* pAutoStrip, BOOL* pTimeSeconds,
                                 BOOL* pFastConversion, BOOL* pIgnoreBitSettings, BOOL* pFullPathNames,
                                 BOOL* pCtrlSelects, BOOL* pScreenSaver, BOOL* pTimeSync,
                                 BOOL* pTurboPlotting, BOOL* pPromptToRegister, BOOL* pOnLineTuning,
                                 int* pUndoSize, int* pDefaultResolution, BOOL* pPlayAndShow,
                                 int* pResponseDelay, BOOL* pFakeVU, int* pPlayBuffers, float* pLocalPlayTime,
                                 float* pLocalProcessingTime, int* pRecordBuffers)
    : CTabbedDialog(IDD_PREFERENCES, pParent),
      m_pGeneral(new CPrefGeneralPage(this)),
      m_pSoundCard(new CPrefSoundCardPage(this)),
      m_pAutoGroup(pAutoGroup),
      m_pAutoStrip(pAutoStrip),
      m_pTimeSeconds(pTimeSeconds),
      m_pFastConversion(pFastConversion),
      m_pIgnoreBitSettings(pIgnoreBitSettings),
      m_pFullPathNames(pFullPathNames),
      m_pCtrlSelects(pCtrlSelects),
      m_pScreenSaver(pScreenSaver),
      m_pTimeSync(pTimeSync),
      m_pTurboPlotting(pTurboPlotting),
      m_pPromptToRegister(pPromptToRegister),
      m_pOnLineTuning(pOnLineTuning),
      m_pUndoSize(pUndoSize),
      m_pDefaultResolution(pDefaultResolution),
      m_pPlayAndShow(pPlayAndShow),
      m_pResponseDelay(pResponseDelay),
      m_pFakeVU(pFakeVU),
      m_pPlayBuffers(pPlayBuffers),
      m_pLocalPlayTime(pLocalPlayTime),
      m_pLocalProcessingTime(pLocalProcessingTime),
      m_pRecordBuffers(pRecordBuffers)
{
  // The pointers are read here without a null check and written again in WriteBack, so each must
  // be valid and its variable must outlive the dialog.
  AddPage(m_pGeneral, "General");
  AddPage(m_pSoundCard, "Sound card");
  CPrefGeneralPage& g = *m_pGeneral;
  g.m_bAutoGroup = *pAutoGroup;
  g.m_bAutoStrip = *pAutoStrip;
  g.m_bTimeSeconds = *pTimeSeconds;
  g.m_bFastConversion = *pFastConversion;
  g.m_bIgnoreBitSettings = *pIgnoreBitSettings;
  g.m_bFullPathNames = *pFullPathNames;
  g.m_bCtrlSelects = *pCtrlSelects;
  g.m_bScreenSaver = *pScreenSaver;
  g.m_bTimeSync = *pTimeSync;
  g.m_bTurboPlotting = *pTurboPlotting;
  g.m_bPromptToRegister = *pPromptToRegister;
  g.m_bOnLineTuning = *pOnLineTuning;
  g.m_nUndoSize = *pUndoSize;
  g.m_nDefaultResolution = *pDefaultResolution;
  CPrefSoundCardPage& s = *m_pSoundCard;
  s.m_bPlayAndShow = *pPlayAndShow;
  s.m_nResponseDelay = *pResponseDelay;
  s.m_bFakeVU = *pFakeVU;
  s.m_nPlayBuffers = *pPlayBuffers;
  s.m_fLocalPlayTime = *pLocalPlayTime;
  s.m_fLocalProcessingTime = *pLocalProcessingTime;
  s.m_nRecordBuffers = *pRecordBuffers;
  SetHelpContext(20030);
}

// Reverse of the copying in the constructor. A new setting needs a line in both places, or it is
// either shown wrongly or lost when the dialog closes.
void CPreferencesDlg::WriteBack()
{
  const CPrefGeneralPage& g = *m_pGeneral;
  *m_pAutoGroup = g.m_bAutoGroup;
  *m_pAutoStrip = g.m_bAutoStrip;
  *m_pTimeSeconds = g.m_bTimeSeconds;
  *m_pFastConversion = g.m_bFastConversion;
  *m_pIgnoreBitSettings = g.m_bIgnoreBitSettings;
  *m_pFullPathNames = g.m_bFullPathNames;
  *m_pCtrlSelects = g.m_bCtrlSelects;
  *m_pScreenSaver = g.m_bScreenSaver;
  *m_pTimeSync = g.m_bTimeSync;
  *m_pTurboPlotting = g.m_bTurboPlotting;
  *m_pPromptToRegister = g.m_bPromptToRegister;
  *m_pOnLineTuning = g.m_bOnLineTuning;
  *m_pUndoSize = g.m_nUndoSize;
  *m_pDefaultResolution = g.m_nDefaultResolution;
  const CPrefSoundCardPage& s = *m_pSoundCard;
  *m_pPlayAndShow = s.m_bPlayAndShow;
  *m_pResponseDelay = s.m_nResponseDelay;
  *m_pFakeVU = s.m_bFakeVU;
  *m_pPlayBuffers = s.m_nPlayBuffers;
  *m_pLocalPlayTime = s.m_fLocalPlayTime;
  *m_pLocalProcessingTime = s.m_fLocalProcessingTime;
  *m_pRecordBuffers = s.m_nRecordBuffers;
}

void CPreferencesDlg::OnOK()
{
  // A refused page keeps the dialog open, and nothing has been written to the caller's variables
  // yet.
  if (!ValidateCurrentPage()) return;
  WriteBack();
  EndDialog(IDOK);
}

// Same path as OnOK plus the save flag; the caller still receives IDOK.
void CPreferencesDlg::OnSaveSetup()
{
  if (!ValidateCurrentPage()) return;
  // Set only after the page has passed, so a refused Save setup followed by Cancel or OK does not
  // leave the flag standing.
  m_bSaveSetup = TRUE;
  WriteBack();
  EndDialog(IDOK);
}
