/*
 * Shows the machine's figures and lets the user choose the play device, the record device and the
 * temporary folder. Both device boxes hold the wave mapper first and then the devices in number
 * order, so a box index is a device number plus one. OnInitDialog turns the caller's numbers into
 * selections by that rule, and OnOK turns the selections back.
 */
#include "shell/HardwareInfoDlg.h"

#include "platform/mm/WaveApi.h"
#include "platform/user/CommDlg.h"
#include "ui/MessageBoxes.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CHardwareInfoDlg, COwnerDialog)
ON_BN_CLICKED(IDC_HARDWARE_CHANGE, OnChange)
END_MESSAGE_MAP()

CHardwareInfoDlg::CHardwareInfoDlg(CWnd* pParent, LPCSTR lpszDrive, LPCSTR lpszFreeSpace,
                                   LONGLONG nFreeMemory, int* pPlayDevice, int* pRecordDevice,
                                   CString& strTempFolder)
    : COwnerDialog(IDD_HARDWARE_INFO, pParent, TRUE, 0, nullptr),
      m_lpszDrive(lpszDrive),
      m_lpszFreeSpace(lpszFreeSpace),
      m_nFreeMemory(nFreeMemory),
      m_pPlayDevice(pPlayDevice),
      m_pRecordDevice(pRecordDevice),
      m_strTempFolder(strTempFolder)
{
}

BOOL CHardwareInfoDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetHelpContext(20102);
  SetDlgItemText(IDC_HARDWARE_DRIVE, m_lpszDrive);
  SetDlgItemText(IDC_HARDWARE_FREE_SPACE, m_lpszFreeSpace);
  CString s;
  // Bytes become megabytes: 268435456 / 1048576 gives 256.0. The value is passed as a double, so
  // string 5363 must hold a floating-point conversion.
  s.Format(LoadProgramString(5363), double(m_nFreeMemory) / 1048576.0);
  SetDlgItemText(IDC_HARDWARE_FREE_MEMORY, s);
  CString strMapper = LoadProgramString(5362);
  HWND hPlay = ::GetDlgItem(m_hWnd, IDC_HARDWARE_PLAY);
  ::SendMessageA(hPlay, CB_RESETCONTENT, 0, 0);
  ::SendMessageA(hPlay, CB_ADDSTRING, 0, LPARAM(LPCSTR(strMapper)));
  for (UINT i = 0, n = waveOutGetNumDevs(); i < n; ++i) {
    WAVEOUTCAPSA caps{};
    // A device that cannot be queried still gets an entry, with an empty name. Leaving it out
    // would shift the later entries and break the index-minus-one rule in OnOK.
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    ::SendMessageA(hPlay, CB_ADDSTRING, 0, LPARAM(caps.szPname));
  }
  ::SendMessageA(hPlay, CB_SETCURSEL, WPARAM(*m_pPlayDevice + 1), 0);
  HWND hRecord = ::GetDlgItem(m_hWnd, IDC_HARDWARE_RECORD);
  ::SendMessageA(hRecord, CB_RESETCONTENT, 0, 0);
  ::SendMessageA(hRecord, CB_ADDSTRING, 0, LPARAM(LPCSTR(strMapper)));
  for (UINT i = 0, n = waveInGetNumDevs(); i < n; ++i) {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    ::SendMessageA(hRecord, CB_ADDSTRING, 0, LPARAM(caps.szPname));
  }
  ::SendMessageA(hRecord, CB_SETCURSEL, WPARAM(*m_pRecordDevice + 1), 0);
  SetDlgItemText(IDC_HARDWARE_TEMP_FOLDER, m_strTempFolder);
  return TRUE;
}

void CHardwareInfoDlg::OnChange()
{
  CString strFolder = m_strTempFolder;
  if (!strFolder.IsEmpty() && strFolder.Right(1) != "/") strFolder += "/";
  // The file name only gives the save dialog something to accept; just the folder part of the
  // answer is used.
  char szFile[1024] = "orva.wav";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = sizeof szFile;
  ofn.lpstrInitialDir = strFolder;
  ofn.lpstrTitle = "Select directory";
  ofn.Flags = OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&ofn)) return;
  const char* pSlash = std::strrchr(szFile, '/');
  if (!pSlash) return;
  // The slash is kept: "/tmp/orva.wav" has its last slash at 4, so 5 characters, "/tmp/", are
  // taken.
  m_strTempFolder = CString(szFile, int(pSlash - szFile + 1));
  SetDlgItemText(IDC_HARDWARE_TEMP_FOLDER, m_strTempFolder);
}

void CHardwareInfoDlg::OnOK()
{
  // Index 0 gives -1, the mapper, and index 2 gives device 1. CB_GETCURSEL returns a negative
  // value when nothing is selected.
  int nPlay = int(::SendDlgItemMessageA(m_hWnd, IDC_HARDWARE_PLAY, CB_GETCURSEL, 0, 0));
  int nRecord = int(::SendDlgItemMessageA(m_hWnd, IDC_HARDWARE_RECORD, CB_GETCURSEL, 0, 0));
  // No selection keeps the wave mapper.
  *m_pPlayDevice = nPlay >= 0 ? nPlay - 1 : -1;
  *m_pRecordDevice = nRecord >= 0 ? nRecord - 1 : -1;
  EndDialog(IDOK);
}
