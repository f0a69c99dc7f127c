// CSpectrumSettingsDlg: the modal "Spectrum Settings" dialog of the 3-D spectral view (11054): the
// analysis and display options, and Save, which writes them to "orvawin.svs" in the program folder.
#pragma once

#include "platform/afx/String.h"
#include "ui/OwnerDialog.h"

#define IDD_SPECTRUM_SETTINGS 11054

// The settings file's fields (32-bit little-endian integers at offsets 4 to 44 of 1068 bytes).
struct CSpectrumViewSettings {
  int nFrames = 31;
  int bFFT = 1;
  int bWindowing = 1;
  int nMinDbIndex = 3;
  int nAROrderIndex = 0;
  int nARFrameIndex = 1;
  int nFFTFrameIndex = 3;
  int bAR = 0;
  int nScale = 0;
  int nSpacing = 32;
  int nMarking = 0;
};

enum { SPECTRUM_SETTINGS_SIZE = 1068 };

CString GetSpectrumSettingsPath();
// Writes the 1068-byte record beside the file and renames it into place; FALSE on any failure.
BOOL WriteSpectrumSettings(LPCSTR lpszPath, const CSpectrumViewSettings& s);
// Reads the record; FALSE (and s unchanged) when the file is short, unreadable or any field lies outside
// its range (frames 15..61 and odd, spacing 1..1000, indexes inside their lists, flags 0 or 1).
BOOL ReadSpectrumSettings(LPCSTR lpszPath, CSpectrumViewSettings& s);

class CSpectrumSettingsDlg : public COwnerDialog {
 public:
  explicit CSpectrumSettingsDlg(CWnd* pParent);

  // Values (the caller sets them before DoModal and takes them after OK).
  int m_nFrames = 0;
  int m_bFFT = 0;
  int m_bWindowing = 0;
  int m_nMinDbIndex = -1;
  int m_nAROrderIndex = -1;
  int m_nARFrameIndex = -1;
  int m_nFFTFrameIndex = -1;
  int m_bAR = 0;
  int m_nScale = -1;
  int m_nMarking = -1;

  void SetValues(const CSpectrumViewSettings& s);
  CSpectrumViewSettings GetValues() const;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSave();
  afx_msg void OnFFT();
  afx_msg void OnAR();
  afx_msg void OnFramesSpin(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnZoomSpin(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  int m_nZoom = 0;
};
