/*
 * Edits one set of spectral view options and stores it as a fixed-size binary record. The caller's
 * values enter through SetValues, DoDataExchange moves them between the members and the controls,
 * and GetValues hands them back. Save takes the controls' current state through the same path and
 * writes it while the dialog stays open. The record functions work without the dialog, but reader,
 * writer and the dialog's lists must agree on field order and ranges.
 */
#include "tools/SpectrumSettingsDlg.h"

#include "platform/afxwin/DataExchange.h"
#include "platform/base/ProgramFolder.h"
#include "platform/user/CommCtrl.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
enum {
  IDC_FRAMES = 1058,
  IDC_FRAMES_SPIN = 1133,
  IDC_FFT = 1081,
  IDC_WINDOWING = 1083,
  IDC_MIN_DB = 1089,
  IDC_AR_ORDER = 1088,
  IDC_AR_FRAME = 1086,
  IDC_FFT_FRAME = 1075,
  IDC_AR = 1082,
  IDC_LOG = 1078,
  IDC_LINEAR = 1077,
  IDC_ZOOM = 1148,
  IDC_ZOOM_SPIN = 1145,
  IDC_LINE = 1193,
  IDC_POINTS = 1194,
  IDC_SAVE = 3,
  IDS_CANNOT_SAVE = 5342,
  IDS_SAVED = 5343,
};

// Stores v low byte first whatever the machine's byte order, so 31 becomes 1F 00 00 00. The shifts
// work on an unsigned copy to keep negative values well defined.
void Put(unsigned char* p, int v)
{
  const unsigned u = unsigned(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Reverses Put. Each byte is made unsigned before its shift, so a high top byte does not overflow
// a signed int.
int Get(const unsigned char* p)
{
  return int(unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24);
}

bool InRange(int v, int lo, int hi)
{
  return v >= lo && v <= hi;
}

void Fill(CWnd* pDlg, int nID, std::initializer_list<const char*> items)
{
  for (const char* s : items) pDlg->SendDlgItemMessage(nID, CB_ADDSTRING, 0, LPARAM(s));
}
}  // namespace

// The name is appended as it is, so the folder has to end in a separator.
CString GetSpectrumSettingsPath()
{
  return CString(OrvaGetProgramFolder().c_str()) + "orvawin.svs";
}

BOOL WriteSpectrumSettings(LPCSTR lpszPath, const CSpectrumViewSettings& s)
{
  // Zeroed as a whole because the twelve fields fill just the first 48 bytes; the rest is written
  // as zeros.
  unsigned char rec[SPECTRUM_SETTINGS_SIZE] = {};
  // Position sets the offset: entry i lands at byte 4 * i, so nFrames is at 4 and nMarking at 44.
  // Reordering this list breaks ReadSpectrumSettings and existing files.
  const int fields[12] = {1,
                          s.nFrames,
                          s.bFFT,
                          s.bWindowing,
                          s.nMinDbIndex,
                          s.nAROrderIndex,
                          s.nARFrameIndex,
                          s.nFFTFrameIndex,
                          s.bAR,
                          s.nScale,
                          s.nSpacing,
                          s.nMarking};
  for (int i = 0; i < 12; ++i) Put(rec + 4 * i, fields[i]);
  // Writing to a sibling file first means that a failed write leaves the previous settings
  // untouched.
  const std::string tmp = std::string(lpszPath) + ".new";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return FALSE;
  const bool bWritten = std::fwrite(rec, 1, sizeof rec, f) == sizeof rec;
  // Closing flushes buffered bytes, so a full disk may show up here although fwrite reported
  // success.
  const bool bClosed = std::fclose(f) == 0;
  if (!bWritten || !bClosed || std::rename(tmp.c_str(), lpszPath) != 0) {
    std::remove(tmp.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL ReadSpectrumSettings(LPCSTR lpszPath, CSpectrumViewSettings& s)
{
  unsigned char rec[SPECTRUM_SETTINGS_SIZE];
  FILE* f = std::fopen(lpszPath, "rb");
  if (!f) return FALSE;
  const size_t n = std::fread(rec, 1, sizeof rec, f);
  const bool bClosed = std::fclose(f) == 0;
  if (n != sizeof rec || !bClosed) return FALSE;
  // The fields are collected in a local copy, and s is assigned after the range test has passed.
  CSpectrumViewSettings r;
  r.nFrames = Get(rec + 4);
  r.bFFT = Get(rec + 8);
  r.bWindowing = Get(rec + 12);
  r.nMinDbIndex = Get(rec + 16);
  r.nAROrderIndex = Get(rec + 20);
  r.nARFrameIndex = Get(rec + 24);
  r.nFFTFrameIndex = Get(rec + 28);
  r.bAR = Get(rec + 32);
  r.nScale = Get(rec + 36);
  r.nSpacing = Get(rec + 40);
  r.nMarking = Get(rec + 44);
  // The upper limits follow the dialog's lists: seven levels, six AR orders and five frame
  // lengths. A list that grows needs its limit raised here, or files using the new entry are
  // refused.
  const bool bValid = InRange(r.nFrames, 15, 61) && r.nFrames % 2 == 1 && InRange(r.bFFT, 0, 1) &&
                      InRange(r.bWindowing, 0, 1) && InRange(r.nMinDbIndex, 0, 6) &&
                      InRange(r.nAROrderIndex, 0, 5) && InRange(r.nARFrameIndex, 0, 4) &&
                      InRange(r.nFFTFrameIndex, 0, 4) && InRange(r.bAR, 0, 1) && InRange(r.nScale, 0, 1) &&
                      InRange(r.nSpacing, 1, 1000) && InRange(r.nMarking, 0, 1);
  if (!bValid) return FALSE;
  s = r;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CSpectrumSettingsDlg, COwnerDialog)
ON_BN_CLICKED(IDC_SAVE, OnSave)
ON_BN_CLICKED(IDC_FFT, OnFFT)
ON_BN_CLICKED(IDC_AR, OnAR)
ON_NOTIFY(UDN_DELTAPOS, IDC_FRAMES_SPIN, OnFramesSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_ZOOM_SPIN, OnZoomSpin)
END_MESSAGE_MAP()

CSpectrumSettingsDlg::CSpectrumSettingsDlg(CWnd* pParent)
    : COwnerDialog(IDD_SPECTRUM_SETTINGS, pParent, TRUE, 1, nullptr)
{
}

// nSpacing is held in m_nZoom, the value behind the zoom edit. A new option needs a line both here
// and in GetValues, or it is lost on the way.
void CSpectrumSettingsDlg::SetValues(const CSpectrumViewSettings& s)
{
  m_nFrames = s.nFrames;
  m_bFFT = s.bFFT;
  m_bWindowing = s.bWindowing;
  m_nMinDbIndex = s.nMinDbIndex;
  m_nAROrderIndex = s.nAROrderIndex;
  m_nARFrameIndex = s.nARFrameIndex;
  m_nFFTFrameIndex = s.nFFTFrameIndex;
  m_bAR = s.bAR;
  m_nScale = s.nScale;
  m_nZoom = s.nSpacing;
  m_nMarking = s.nMarking;
}

// Reads the members, not the controls, so UpdateData(TRUE) has to come first, as in OnSave.
CSpectrumViewSettings CSpectrumSettingsDlg::GetValues() const
{
  CSpectrumViewSettings s;
  s.nFrames = m_nFrames;
  s.bFFT = m_bFFT;
  s.bWindowing = m_bWindowing;
  s.nMinDbIndex = m_nMinDbIndex;
  s.nAROrderIndex = m_nAROrderIndex;
  s.nARFrameIndex = m_nARFrameIndex;
  s.nFFTFrameIndex = m_nFFTFrameIndex;
  s.bAR = m_bAR;
  s.nScale = m_nScale;
  s.nSpacing = m_nZoom;
  s.nMarking = m_nMarking;
  return s;
}

BOOL CSpectrumSettingsDlg::OnInitDialog()
{
  // The lists are filled before the base class call because MFC's dialog initialisation moves the
  // members into the controls, and an index cannot be selected in an empty list.
  Fill(this, IDC_MIN_DB, {"-40", "-50", "-60", "-70", "-80", "-90", "-100"});
  Fill(this, IDC_AR_ORDER, {"Auto", "4", "8", "12", "16", "20"});
  Fill(this, IDC_AR_FRAME, {"128", "256", "512", "1024", "2048"});
  Fill(this, IDC_FFT_FRAME, {"128", "256", "512", "1024", "2048"});
  COwnerDialog::OnInitDialog();
  // The low word is the upper limit, 61, and the high word the lower one, 15.
  SendDlgItemMessage(IDC_FRAMES_SPIN, UDM_SETRANGE, 0, MAKELPARAM(61, 15));
  return TRUE;
}

void CSpectrumSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_FRAMES, m_nFrames);
  // Each range check directly follows its own transfer, since MFC returns the focus to the control
  // exchanged last when a check fails.
  DDV_MinMaxInt(pDX, m_nFrames, 15, 61);
  DDX_Check(pDX, IDC_FFT, m_bFFT);
  DDX_Check(pDX, IDC_WINDOWING, m_bWindowing);
  DDX_CBIndex(pDX, IDC_MIN_DB, m_nMinDbIndex);
  DDX_CBIndex(pDX, IDC_AR_ORDER, m_nAROrderIndex);
  DDX_CBIndex(pDX, IDC_AR_FRAME, m_nARFrameIndex);
  DDX_CBIndex(pDX, IDC_FFT_FRAME, m_nFFTFrameIndex);
  DDX_Check(pDX, IDC_AR, m_bAR);
  // The scale radios: Log. (0) then Lin. (1) in the group's order.
  DDX_Radio(pDX, IDC_LOG, m_nScale);
  DDX_Text(pDX, IDC_ZOOM, m_nZoom);
  DDV_MinMaxInt(pDX, m_nZoom, 1, 1000);
  DDX_Radio(pDX, IDC_LINE, m_nMarking);
}

// A click gives the other box the opposite state, so clearing FFT ticks AR and one analysis stays
// chosen.
void CSpectrumSettingsDlg::OnFFT()
{
  CheckDlgButton(IDC_AR, !IsDlgButtonChecked(IDC_FFT));
}

// The mirror of OnFFT. CheckDlgButton sends no click notification, so the two handlers do not
// trigger each other.
void CSpectrumSettingsDlg::OnAR()
{
  CheckDlgButton(IDC_FFT, !IsDlgButtonChecked(IDC_AR));
}

// Steps through odd counts: 31 goes to 33 or 29, and a typed 30 goes up to 32 and then 33. Both
// limits are odd, so clamping 63 to 61 keeps the count odd. The nonzero result stops the spin
// control from applying its own step.
void CSpectrumSettingsDlg::OnFramesSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
  const NMUPDOWN* p = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
  int n = GetItemInt(IDC_FRAMES) + (p->iDelta > 0 ? 2 : -2);
  if (n % 2 == 0) ++n;
  n = std::clamp(n, 15, 61);
  SetItemInt(IDC_FRAMES, n);
  *pResult = 1;
}

void CSpectrumSettingsDlg::OnZoomSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 1;
  // Typed edits are taken in first, so that the step starts from the number on screen and the
  // refresh below does not discard other changes. The result is already set, so the control does
  // not step by itself if validation fails.
  if (!UpdateData(TRUE)) return;
  const NMUPDOWN* p = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
  // A negative delta doubles here, the opposite sense to the frames spin. 32 becomes 64 or 16, 600
  // stops at 1000, and 1 halves to 0 and is raised back to 1.
  m_nZoom = std::clamp(p->iDelta < 0 ? m_nZoom * 2 : m_nZoom / 2, 1, 1000);
  UpdateData(FALSE);
}

// Invalid input ends the save before the file is touched.
void CSpectrumSettingsDlg::OnSave()
{
  if (!UpdateData(TRUE)) return;
  if (WriteSpectrumSettings(GetSpectrumSettingsPath(), GetValues()))
    InfoBoxId(IDS_SAVED);
  else
    ErrorBoxId(IDS_CANNOT_SAVE);
}
