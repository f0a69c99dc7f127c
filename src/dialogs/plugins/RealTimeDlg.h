// CRealTimeDlg: streams a sound card or a wave file through one chosen processor into the sound card
// or a wave file while the processor's page changes its parameters. The page sits at the placeholder;
// a larger page grows the dialog.
#pragma once

#include "core/WaveHeader.h"
#include "resources/resource.h"
#include "ui/ImageButton.h"
#include "ui/OwnerDialog.h"

class CFeed;
class CSink;
class CSoundProcessor;
class CProcessPage;
class CProcessParams;
struct PROCESSORKIND;

enum {
  IDD_REALTIME = 378,
  IDC_RT_TOOL = 1377,
  IDC_RT_TOOL_GROUP = 1379,
  IDC_RT_TOOL_LABEL = 1380,
  IDC_RT_PLACEHOLDER = 1381,
  IDC_RT_IN_SOUNDCARD = 1383,
  IDC_RT_IN_FILE = 1384,
  IDC_RT_IN_GROUP = 1385,
  IDC_RT_IN_NAME = 1386,
  IDC_RT_IN_CHANGE = 1387,
  IDC_RT_OUT_GROUP = 1388,
  IDC_RT_OUT_SOUNDCARD = 1389,
  IDC_RT_OUT_FILE = 1390,
  IDC_RT_OUT_NAME = 1391,
  IDC_RT_OUT_CHANGE = 1392,
  IDC_RT_BYPASS = 1393,
  IDC_RT_START = 1394,
  IDC_RT_NO_PARAMS = 1395,
  IDC_RT_SETTINGS = 1396,
  IDC_RT_OVERFLOW = 1412,
  IDC_RT_READY = 1413,
};

// One entry of the process list: a kind of the processor list, the name shown and the page variant.
struct REALTIMEENTRY {
  const char* pszKind;
  const char* pszName;
  int nVariant;
};

class CRealTimeDlg : public COwnerDialog {
 public:
  explicit CRealTimeDlg(CWnd* pParent);
  ~CRealTimeDlg() override;

  static const REALTIMEENTRY* GetEntries(int* pnCount);
  static const PROCESSORKIND* KindOf(const REALTIMEENTRY& entry);
  // Default output beside the input: "result.wav", or "result1.wav" when the input is "result.wav".
  static CString DefaultOutput(LPCSTR lpszInput);
  // Longest wait of Stop for the processor before it is terminated.
  static DWORD s_dwStopWait;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL IsRunning() const { return m_nRunning != 0; }
  CProcessPage* GetPage() const { return m_pPage; }

  int m_nBypass = 0;
  CString m_strOutputDisplay;
  int m_nOutputChoice = 0;
  CString m_strInputDisplay;
  int m_nInputChoice = 1;
  int m_nSelected = 0;
  CString m_strOutputPath;
  CString m_strInputPath;
  CWaveHeader m_soundcard;

 protected:
  afx_msg void OnToolChanged();
  afx_msg void OnStartStop();
  afx_msg void OnChangeOutput();
  afx_msg void OnChangeInput();
  afx_msg void OnBypass();
  afx_msg LRESULT OnPageChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSettings();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnOutputFile();
  afx_msg void OnDestroy();
  afx_msg void OnInputSoundcard();
  afx_msg void OnInputFile();

  void FillToolCombo();
  void SelectProcess(int nIndex);
  void UpdateControls();
  void LayoutPage();
  void GiveInputFormat();
  CSoundProcessor* StartProcessor();
  void Start();
  void Stop();
  void TerminateProcessor();

  CSoundProcessor* m_pProcessor = nullptr;
  CProcessPage* m_pPage = nullptr;
  CProcessParams* m_pParams = nullptr;
  CFeed* m_pFeed = nullptr;
  CSink* m_pSink = nullptr;
  CRect m_rcPlaceholder;
  CRect m_rcInitial;
  int m_nRunning = 0;
  CImageButton m_ready{370, 371};
  CImageButton m_overflow{IDB_LAMP_DARK, IDB_LAMP_RED};
  UINT_PTR m_nTimer = 0;
  LONG m_nChangeMark = 0;
  // The sound card hears the source through the processor's tap while bypassed: the switch is
  // heard from the next block, and the processor runs on.
  BOOL m_bTapped = FALSE;
  DECLARE_MESSAGE_MAP()
};

// The sound-card recording format for a sound-card input.
class CSoundcardParamsDlg : public COwnerDialog {
 public:
  explicit CSoundcardParamsDlg(CWnd* pParent);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_nRate = 1;
  int m_nBits = 1;
  int m_nChannels = 0;
  int m_nOtherRate = 44100;

 protected:
  afx_msg void OnRateRadio();
  DECLARE_MESSAGE_MAP()
};
