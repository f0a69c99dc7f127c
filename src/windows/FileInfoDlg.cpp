/*
 * Shows a summary of one wave file: the sound's format and playing time come from the header
 * given, the length from the file on disk. Header and path are copied at construction, so the
 * dialog does not need the file to stay open. All fields are filled once, at init.
 */
#include "windows/FileInfoDlg.h"

#include "ui/MessageBoxes.h"

#include <algorithm>

#include <sys/stat.h>

BEGIN_MESSAGE_MAP(CFileInfoDlg, COwnerDialog)
ON_BN_CLICKED(IDC_FILE_INFO_REGISTER, OnRegister)
END_MESSAGE_MAP()

CFileInfoDlg::CFileInfoDlg(CWnd* pParent, const CWaveHeader& header, LPCSTR lpszPath, BOOL bShowRegister)
    : COwnerDialog(IDD_FILE_INFO, pParent, TRUE, 0, nullptr),
      m_header(header),
      m_strPath(lpszPath),
      m_bShowRegister(bShowRegister)
{
}

CString CFileInfoDlg::FormatPlayingTime(LONG nDataSize, LONG nBytesPerSecond)
{
  CString s;
  if (nBytesPerSecond <= 0) return s;
  float fSeconds = float(nDataSize) / float(nBytesPerSecond);
  // Each part is truncated after the larger ones are taken off: 3725.9 seconds gives h = 1, then
  // 125.9 / 60 gives m = 2, and c = 5.
  long h = long(fSeconds / 3600);
  long m = long((fSeconds - 3600.0f * h) / 60);
  long c = long(fSeconds - 3600.0f * h - 60.0f * m);
  if (h > 0) {
    s.Format("%2ld hrs  %2ld min  %2ld sec", h, m, c);
  } else if (m > 0) {
    s.Format("%2ld min  %2ld sec", m, c);
  } else {
    // Truncation alone would show 0.4 seconds of sound as 0 sec; a data size of 0 still shows 0.
    if (c == 0 && fSeconds > 0) c = 1;
    s.Format("%2ld sec", c);
  }
  return s;
}

BOOL CFileInfoDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (m_bShowRegister) {
    if (CWnd* pButton = GetDlgItem(IDC_FILE_INFO_REGISTER)) pButton->ShowWindow(SW_SHOWNA);
    SetHelpContext(20116);
  }
  SetDlgItemText(IDC_FILE_INFO_NAME, m_strPath);
  SetDlgItemText(IDC_FILE_INFO_FORMAT, "WAVE");
  LONG nDataSize = LONG(m_header.m_dwDataSize);
  LONG nBytesPerSecond = LONG(m_header.m_nAvgBytesPerSec);
  CString s;
  // A header without data, or without a byte rate to time it by, has no format to show.
  BOOL bVoid = nDataSize <= 0 || nBytesPerSecond <= 0;
  if (bVoid) {
    CString strVoid = LoadProgramString(5139);
    for (int nID : {IDC_FILE_INFO_RATE, IDC_FILE_INFO_CHANNELS, IDC_FILE_INFO_BITS})
      SetDlgItemText(nID, strVoid);
  } else {
    s.Format(LoadProgramString(5142), long(m_header.m_nSamplesPerSec));
    SetDlgItemText(IDC_FILE_INFO_RATE, s);
    SetDlgItemText(IDC_FILE_INFO_CHANNELS, LoadProgramString(m_header.m_nChannels == 1 ? 5144 : 5143));
    s.Format(LoadProgramString(5145), int(m_header.m_wBitsPerSample));
    SetDlgItemText(IDC_FILE_INFO_BITS, s);
  }
  struct stat st {};
  // The whole file's size, header included; a file that cannot be examined counts as 0.
  long nBytes = ::stat(m_strPath, &st) == 0 ? long(st.st_size) : 0;
  s.Format(LoadProgramString(5140), nBytes);
  SetDlgItemText(IDC_FILE_INFO_LENGTH, s);
  // Tests the byte rate alone, unlike bVoid: a header with a rate but no data shows 0 sec here.
  s = nBytesPerSecond > 0 ? FormatPlayingTime(std::max<LONG>(0, nDataSize), nBytesPerSecond)
                          : LoadProgramString(5139);
  SetDlgItemText(IDC_FILE_INFO_TIME, s);
  return TRUE;
}

void CFileInfoDlg::OnRegister()
{
  EndDialog(IDC_FILE_INFO_REGISTER);
}
