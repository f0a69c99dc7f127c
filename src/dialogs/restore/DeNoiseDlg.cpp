#include "dialogs/restore/DeNoiseDlg.h"

#include "dialogs/previews/AuditionRange.h"
#include "dialogs/previews/OnlinePreview.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/process/PendingCommand.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/process/RunResult.h"
#include "platform/afxwin/Controls.h"
#include "processors/DeHissProcessParams.h"
#include "processors/DeHissSoundProcessor.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/DeHissMessages.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoisePrintManager.h"
#include "restoration/NoisePrintThumbnail.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/OverViewLite.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum : UINT {
  IDC_STRENGTH_LIST = 1077,
  IDC_FRAME_SIZE = 1078,
  IDC_SMOOTHING = 1079,
  IDC_CARVING = 1080,
  IDC_OVERLAY = 1081,
  IDC_RANGE_ALL = 1083,
  IDC_RANGE_WINDOW = 1084,
  IDC_RANGE_BLOCK = 1085,
  IDC_RENOVATED = 1087,
  IDC_CHANGE = 1088,
  IDC_VALUE = 1094,
  IDC_BAR = 1095,
  IDC_SELECT = 1073,
  IDC_PICTURE = 1108,
  IDC_PRINT_NAME = 1105,
  IDC_RATE = 1113,
  IDC_BITS = 1114,
  IDC_CHANNELS = 1115,
  IDC_TEST = 1274,
  IDC_STRIP = 1112,
  IDC_ONLINE = 1341,
  IDC_LOCAL_TIME = 4001,
  IDC_LOCAL_LABEL = 4004,
  IDC_RANGE_LABEL = 4006,
  IDC_RANGE_LIST = 4007,
  IDC_INDICATOR = 4009,
  IDC_PLAY_SOURCE = 1099,
  IDC_PLAY_RESULT = 1102,
  IDC_RUN_DEHISS = 1375,
  IDC_RUN_DENOISE = 1338,
  IDC_LEFT = 1325,
  IDC_BOTH = 1326,
  IDC_RIGHT = 1327,
  IDC_MANAGER = 1337,
  IDC_SET = 1332,
  IDC_RESET = 1074,
  IDC_EXTEND = 1329,
  IDC_DEFAULT = 1330,
  IDC_AUDITION_GROUP = 1413,
};

const double kGainTable[50] = {0,   0.5, 1.0, 1.5, 2.0, 2.4, 2.7, 3.0, 3.3, 3.5, 3.6, 3.7, 3.8,
                               3.9, 4.0, 4.1, 4.2, 4.3, 4.4, 4.5, 4.6, 4.7, 4.8, 4.9, 5.0, 5.1,
                               5.2, 5.3, 5.4, 5.5, 5.6, 5.7, 5.8, 5.9, 6.0, 6.1, 6.2, 6.3, 6.4,
                               6.5, 6.6, 6.8, 7.0, 7.3, 7.6, 8.0, 8.5, 9.0, 9.5, 10.0};
const double kWeightTable[50] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.13, 0.16, 0.19,
                                 0.22, 0.25, 0.3,  0.35, 0.4,  0.45, 0.5,  0.6,  0.7,  0.8, 0.9,  1.0,  1.2,
                                 1.4,  1.6,  1.8,  2.0,  2.5,  3.0,  3.5,  4.0,  5,    6,   7,    8,    9,
                                 10,   11,   12,   13,   14,   15,   16,   17,   18,   19,  20};
const double kGainPresets[5] = {2, 4, 5, 6, 8};
const double kWeightPresets[5] = {0.05, 0.25, 1, 5, 15};
const double kGainBounds[4] = {3.5, 4.5, 5.5, 6.5};
const double kWeightBounds[4] = {0.1, 0.5, 2, 10};

const char* const kLevels[5] = {"Very small", "Small", "Normal", "Large", "Very large"};

CMainFrame* Frame()
{
  return GetMainFrame();
}

BOOL PrintPresent()
{
  return GetCurrentNoiseModels().m_bLoaded != 0;
}

WAVEFORMATEX SourceFormat(CWaveWnd* pSource)
{
  WAVEFORMATEX format = {};
  pSource->GetWaveFile().GetFormat(format);
  return format;
}

}  // namespace

// ---------------------------------------------------------------- scale and record

const double* CNoiseStrengthScale::Table(BOOL bDeHiss)
{
  return bDeHiss ? kGainTable : kWeightTable;
}

int CNoiseStrengthScale::PositionOf(BOOL bDeHiss, double dValue)
{
  const double* t = Table(bDeHiss);
  if (dValue >= t[POSITIONS - 1]) return POSITIONS - 1;
  if (dValue <= t[0]) return 0;
  for (int p = 0; p < POSITIONS - 1; ++p)
    if (t[p] <= dValue && dValue < t[p + 1]) return p;
  return 0;
}

int CNoiseStrengthScale::ClassOf(BOOL bDeHiss, double dValue)
{
  const double* bounds = bDeHiss ? kGainBounds : kWeightBounds;
  for (int k = 0; k < 4; ++k)
    if (bounds[k] >= dValue) return k;
  return 4;
}

double CNoiseStrengthScale::PresetValue(BOOL bDeHiss, int nItem)
{
  nItem = std::clamp(nItem, 0, 4);
  return bDeHiss ? kGainPresets[nItem] : kWeightPresets[nItem];
}

CString CNoiseStrengthScale::Text(double dValue)
{
  if (dValue > 20.0) return ">20.0";
  if (dValue < 0.01) return "<0.01";
  CString text;
  text.Format("%4.2f", dValue);
  text.TrimLeft();
  return text;
}

double CNoiseStrengthScale::Clamp(double dValue)
{
  return std::clamp(dValue, 0.0001, 100000.0);
}

void MakeNoiseHistoryRecord(const CNoiseReductionParams& params, LPCSTR lpszPrintName, float fRatio,
                            BYTE record[48])
{
  std::memset(record, 0, 48);
  auto put16 = [&](int at, int v) {
    record[at] = BYTE(v & 0xFF);
    record[at + 1] = BYTE((v >> 8) & 0xFF);
  };
  auto putFloat = [&](int at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) record[at + i] = BYTE(bits >> (8 * i));
  };
  putFloat(0, params.m_fWeight);
  put16(4, params.m_nSmoothing);
  put16(6, params.m_nCarving);
  put16(8, params.m_nFrameSize);
  put16(10, params.m_nOverlay);
  if (lpszPrintName) std::strncpy(reinterpret_cast<char*>(record + 12), lpszPrintName, 31);
  putFloat(44, fRatio);
}

// ---------------------------------------------------------------- the dialog

// clang-format off
BEGIN_MESSAGE_MAP(CDeNoiseDlg, COwnerDialog)
  ON_WM_HSCROLL()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_CONTROL(CBN_SELCHANGE, IDC_STRENGTH_LIST, OnSelChangeWeight)
  ON_CONTROL(CBN_SELCHANGE, IDC_FRAME_SIZE, OnSelChangeList)
  ON_CONTROL(CBN_SELCHANGE, IDC_SMOOTHING, OnSelChangeList)
  ON_CONTROL(CBN_SELCHANGE, IDC_CARVING, OnSelChangeList)
  ON_CONTROL(CBN_SELCHANGE, IDC_OVERLAY, OnSelChangeList)
  ON_CONTROL(CBN_SELCHANGE, IDC_RANGE_LIST, OnSelChangeRange)
  ON_CONTROL(EN_UPDATE, IDC_LOCAL_TIME, OnLocalTimeUpdate)
  ON_BN_CLICKED(IDC_TEST, OnTest)
  ON_BN_CLICKED(IDC_CHANGE, OnChangeRenovatedFile)
  ON_BN_CLICKED(IDC_SELECT, OnSelectNoiseprint)
  ON_BN_CLICKED(IDC_RUN_DEHISS, OnRunProcess)
  ON_BN_CLICKED(IDC_RUN_DENOISE, OnRunProcess)
  ON_BN_CLICKED(IDC_PLAY_SOURCE, OnPlaySource)
  ON_BN_CLICKED(IDC_PLAY_RESULT, OnPlayResult)
  ON_BN_CLICKED(IDC_ONLINE, OnOnline)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_LEFT, IDC_RIGHT, OnChannel)
  ON_BN_CLICKED(IDC_SET, OnSetNoiseprint)
  ON_BN_CLICKED(IDC_EXTEND, OnExtendNoiseprint)
  ON_BN_CLICKED(IDC_RESET, OnResetNoiseprint)
  ON_BN_CLICKED(IDC_DEFAULT, OnDefaultNoiseprint)
  ON_BN_CLICKED(IDC_MANAGER, OnNoiseprintManager)
  ON_MESSAGE(WM_OVERVIEW_CLICK, OnOverviewClick)
END_MESSAGE_MAP()
// clang-format on

CDeNoiseDlg::CDeNoiseDlg(CWaveWnd* pSource, CWnd* pParent, CNoiseReductionParams* pSettings, BOOL bDeHiss,
                         BOOL bTestRun)
    : COwnerDialog(
        bTestRun ? (bDeHiss ? IDD_DEHISS_TEST : IDD_DENOISE_TEST) : (bDeHiss ? IDD_DEHISS : IDD_DENOISE),
        pParent, TRUE, 0, nullptr),
      m_pSettings(pSettings),
      m_work(*pSettings),
      m_pSource(pSource),
      m_bTestRun(bTestRun),
      m_bDeHiss(bDeHiss)
{
  SetHelpContext(bDeHiss ? 20148 : 20149);
  m_dWeight = m_work.m_fWeight;
  if (CMainFrame* pFrame = Frame()) {
    m_bOnLine = pFrame->m_bOnLineTuning;
    m_fLocalTime = pFrame->m_fLocalProcessingTime;
  }
  m_strSource = pSource->GetPathName();
  m_online.SetSource(m_strSource, StartAutoDeHissProcessor);
  m_online.m_makeParams = [] { return new CDeHissProcessParams; };
  m_online.m_readParams = [this](CProcessParams& params) {
    BuildProcessorParams(static_cast<CDeHissProcessParams&>(params).m_params);
    return TRUE;
  };
  m_online.m_applyRange = [this](CRealTimePreview&) { OnSelChangeRange(); };
  m_nShownSize = std::clamp(m_work.m_nFrameSize, 0, 4);
  // The first dialog of the run gives the program the built-in print of the source's format,
  // unless one was taken or chosen already.
  BOOL& s_bDefaultLoaded = ProcessingChoices().bDeNoiseDefaultLoaded;
  if (!s_bDefaultLoaded) {
    s_bDefaultLoaded = TRUE;
    if (!PrintPresent()) {
      CNoisePrint& print = GetCurrentNoisePrint();
      if (print.LoadDefault(SourceFormat(pSource))) {
        print.StoreSettings();
        CurrentNoisePrintName() = print.GetName();
      }
    }
  }
}

CDeNoiseDlg::~CDeNoiseDlg()
{
  StopPreview();
  DeleteTempResult();
  if (m_hThumbnail) ::DeleteObject(m_hThumbnail);
}

void CDeNoiseDlg::FillLists()
{
  for (UINT id : {IDC_STRENGTH_LIST, IDC_FRAME_SIZE, IDC_SMOOTHING, IDC_OVERLAY, IDC_CARVING}) {
    HWND hList = ::GetDlgItem(m_hWnd, id);
    if (!hList) continue;
    ::SendMessageA(hList, CB_RESETCONTENT, 0, 0);
    if (id == IDC_CARVING) ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM("None"));
    for (const char* text : kLevels) ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM(text));
  }
  ::SendDlgItemMessageA(m_hWnd, IDC_FRAME_SIZE, CB_SETCURSEL, m_work.m_nFrameSize, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_SMOOTHING, CB_SETCURSEL, m_work.m_nSmoothing, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_CARVING, CB_SETCURSEL, m_work.m_nCarving, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_OVERLAY, CB_SETCURSEL, m_work.m_nOverlay, 0);
}

void CDeNoiseDlg::ReadLists()
{
  auto sel = [&](UINT id, int nOld) {
    const int n = int(::SendDlgItemMessageA(m_hWnd, id, CB_GETCURSEL, 0, 0));
    return n >= 0 ? n : nOld;
  };
  m_work.m_nFrameSize = sel(IDC_FRAME_SIZE, m_work.m_nFrameSize);
  m_work.m_nSmoothing = sel(IDC_SMOOTHING, m_work.m_nSmoothing);
  m_work.m_nCarving = sel(IDC_CARVING, m_work.m_nCarving);
  m_work.m_nOverlay = sel(IDC_OVERLAY, m_work.m_nOverlay);
}

void CDeNoiseDlg::RefreshPrintInfo()
{
  if (!m_bTestRun) {
    HBITMAP hNew = PrintPresent() ? CreateNoisePrintThumbnail() : nullptr;
    ::SendDlgItemMessageA(m_hWnd, IDC_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(hNew));
    if (m_hThumbnail) ::DeleteObject(m_hThumbnail);
    m_hThumbnail = hNew;
  }
  ShowNoisePrintInfoEx(m_hWnd);
  if (CMainFrame* pFrame = Frame()) ::SetDlgItemTextA(m_hWnd, IDC_PRINT_NAME, pFrame->m_strNoisePrintName);
  ::ShowWindow(::GetDlgItem(m_hWnd, 1110), PrintPresent() ? SW_HIDE : SW_SHOW);
  ::EnableWindow(::GetDlgItem(m_hWnd, m_bTestRun ? int(IDC_PLAY_RESULT) : IDOK), PrintPresent());
}

BOOL CDeNoiseDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  m_nWholeFirst = 0;
  m_nWholeLast = std::max(0, m_pSource->GetLength() - 1);
  m_pSource->GetVisibleRange(m_nWindowFirst, m_nWindowLast);
  m_nBlockFirst = m_pSource->GetBlockStart();
  m_nBlockLast = m_pSource->GetBlockEnd();
  if (m_nBlockFirst < 0 || m_nBlockFirst == m_nBlockLast) m_nBlockFirst = m_nBlockLast = -1;

  FillLists();
  UpdateWeight(TRUE);

  CString caption;
  GetWindowText(caption);
  SetWindowText(caption + ": " + GetFileNameWithExt(m_strSource));

  if (!m_bTestRun) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CHANGE), m_pSource->IsRegistered() ? SW_HIDE : SW_SHOW);
    ::SetDlgItemTextA(m_hWnd, IDC_RENOVATED, GetFileNameWithExt(m_strRenovated));
    const BOOL bSameFormat = Frame() ? Frame()->m_bSameFormat : TRUE;
    if (m_nBlockFirst < 0 || !bSameFormat) {
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_BLOCK), FALSE);
      if (m_work.m_nRange == 2) m_work.m_nRange = 0;
    }
    if (!bSameFormat) {
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANGE_WINDOW), FALSE);
      if (m_work.m_nRange == 1) m_work.m_nRange = 0;
    }
    CheckRadioButton(IDC_RANGE_ALL, IDC_RANGE_BLOCK, IDC_RANGE_ALL + std::clamp(m_work.m_nRange, 0, 2));
  }

  if (!m_bDeHiss) {
    LOGFONTA lf = {};
    HFONT hFont = HFONT(::SendDlgItemMessageA(m_hWnd, IDC_RATE, WM_GETFONT, 0, 0));
    if (hFont && ::GetObjectA(hFont, sizeof lf, &lf)) {
      lf.lfWeight = FW_NORMAL;
      if (m_font.CreateFontIndirect(&lf))
        for (UINT id : {IDC_RATE, IDC_BITS, IDC_CHANNELS})
          ::SendDlgItemMessageA(m_hWnd, id, WM_SETFONT, WPARAM(HFONT(m_font)), FALSE);
    }
  }

  if (m_bTestRun) {
    if (!m_bDeHiss) {
      // The graph in the place of the picture.
      HWND hPicture = ::GetDlgItem(m_hWnd, IDC_PICTURE);
      CRect rc;
      ::GetWindowRect(hPicture, &rc);
      ScreenToClient(&rc);
      ::ShowWindow(hPicture, SW_HIDE);
      m_graph.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this, IDC_PICTURE + 1000);
      // Above the group box around it, which would take its clicks.
      ::SetWindowPos(m_graph.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      m_graph.m_onOffsetDrag = [this](int) {
        m_bLevelDrag = TRUE;
        CGraphCurve* pCurve = m_graph.GetCurve(-1);
        if (!pCurve) return;
        const double dExponent = std::clamp(pCurve->GetOffset() / 10.0, -300.0, 300.0);
        m_dWeight = std::pow(10.0, dExponent);
        UpdateWeight(TRUE);
        DeleteTempResult();
      };
      m_graph.m_onOffsetDragEnd = [this](int) {
        m_bLevelDrag = FALSE;
        ApplyToPreview();
      };
      m_graph.m_pFormatterData[0] = m_graph.m_pFormatterData[1] = this;
      m_graph.m_pfnFormatter[0] = [](CString* pOut, double dValue, void* pData, int nPlace) {
        if (nPlace == 2)
          *pOut = "[Hz]";
        else
          pOut->Format("%.0f", static_cast<CDeNoiseDlg*>(pData)->PointFrequency(dValue));
        return pOut;
      };
      m_graph.m_pfnFormatter[1] = [](CString* pOut, double dValue, void*, int nPlace) {
        if (nPlace == 0)
          *pOut = "[dB]";
        else
          pOut->Format("%.0f", dValue);
        return pOut;
      };
      m_graph.m_onHover = [this](CGraphHover* pHover) {
        if (pHover) ShowPointer(*pHover);
      };
      // The pointer's frequency and level at the graph's top right.
      const CRect rcPopup(rc.right - 12 - 47, rc.top + 10, rc.right - 12, rc.top + 10 + 30);
      if (m_popup.Create(nullptr, "", WS_CHILD, rcPopup, this, IDC_PICTURE + 1001))
        ::SetWindowPos(m_popup.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      m_popup.m_columns.assign(1, std::vector<CInfoCell>(2));
      for (int i = 0; i < 6; ++i) {
        m_graph.AddCurve();
        m_graph.ShowCurve(i, FALSE);
      }
      CheckRadioButton(IDC_LEFT, IDC_RIGHT, IDC_LEFT + m_nShownChannel);
      if (PrintPresent()) ShowCurves();
    }
    CString text;
    text.Format("%.1f", m_fLocalTime);
    ::SetDlgItemTextA(m_hWnd, IDC_LOCAL_TIME, text);
    CheckDlgButton(IDC_ONLINE, m_bOnLine ? BST_CHECKED : BST_UNCHECKED);
    m_online.Attach(this, IDC_PLAY_SOURCE, IDC_PLAY_RESULT);
    for (UINT_PTR id = 1; !m_nTimer && id < 100; ++id) m_nTimer = SetTimer(id, 100, nullptr);
    COnlinePreview::FillRangeList(::GetDlgItem(m_hWnd, IDC_RANGE_LIST),
                                  m_nBlockFirst >= 0 ? RangeItems::all : RangeItems::withoutBlock,
                                  m_nRangeMode);
    ShowAuditionControls();
    ComputePreviewRange();
    UpdateOverview();
    if (m_bOpenManager) PostMessage(WM_COMMAND, MAKEWPARAM(IDC_MANAGER, BN_CLICKED), 0);
  }
  if (!m_bDeHiss) RefreshPrintInfo();
  return TRUE;
}

// ---------------------------------------------------------------- value

void CDeNoiseDlg::UpdateWeight(BOOL bPosition)
{
  m_dWeight = CNoiseStrengthScale::Clamp(m_dWeight);
  if (bPosition) {
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_POS,
                     0,         CNoiseStrengthScale::POSITIONS - 1,
                     0,         CNoiseStrengthScale::PositionOf(m_bDeHiss, m_dWeight),
                     0};
    ::SetScrollInfo(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, &si, TRUE);
  }
  ::SetDlgItemTextA(m_hWnd, IDC_VALUE, CNoiseStrengthScale::Text(m_dWeight));
  ::SendDlgItemMessageA(m_hWnd, IDC_STRENGTH_LIST, CB_SETCURSEL,
                        CNoiseStrengthScale::ClassOf(m_bDeHiss, m_dWeight), 0);
  if (m_bCurvesShown && !m_bLevelDrag) {
    if (CGraphCurve* pCurve = m_graph.GetCurve(-1)) {
      pCurve->SetOffset(10.0 * std::log10(m_dWeight));
      m_graph.Invalidate(FALSE);
    }
  }
}

void CDeNoiseDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  HWND hBar = ::GetDlgItem(m_hWnd, IDC_BAR);
  if (!pScrollBar || pScrollBar->m_hWnd != hBar) return;
  int pos = ::GetScrollPos(hBar, SB_CTL);
  switch (nSBCode) {
    case SB_LINELEFT:
      pos -= 1;
      break;
    case SB_LINERIGHT:
      pos += 1;
      break;
    case SB_PAGELEFT:
      pos -= 5;
      break;
    case SB_PAGERIGHT:
      pos += 5;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = int(nPos);
      break;
    case SB_LEFT:
      pos = 0;
      break;
    case SB_RIGHT:
      pos = CNoiseStrengthScale::POSITIONS - 1;
      break;
    default:
      return;
  }
  pos = std::clamp(pos, 0, int(CNoiseStrengthScale::POSITIONS) - 1);
  ::SetScrollPos(hBar, SB_CTL, pos, TRUE);
  m_dWeight = CNoiseStrengthScale::Table(m_bDeHiss)[pos];
  UpdateWeight(FALSE);
  OnParameterChanged();
}

void CDeNoiseDlg::OnSelChangeWeight()
{
  const int n = int(::SendDlgItemMessageA(m_hWnd, IDC_STRENGTH_LIST, CB_GETCURSEL, 0, 0));
  if (n < 0) return;
  m_dWeight = CNoiseStrengthScale::PresetValue(m_bDeHiss, n);
  UpdateWeight(TRUE);
  OnParameterChanged();
}

void CDeNoiseDlg::OnSelChangeList()
{
  const int nOldSize = m_work.m_nFrameSize;
  ReadLists();
  if (m_bCurvesShown && m_work.m_nFrameSize != nOldSize) {
    CopyCurvesBack();
    m_nShownSize = m_work.m_nFrameSize;
    ShowCurves();
  }
  OnParameterChanged();
}

void CDeNoiseDlg::OnParameterChanged()
{
  DeleteTempResult();
  ApplyToPreview();
}

void CDeNoiseDlg::StoreControls()
{
  ReadLists();
  if (!m_bTestRun) {
    if (IsDlgButtonChecked(IDC_RANGE_BLOCK) == BST_CHECKED)
      m_work.m_nRange = 2;
    else if (IsDlgButtonChecked(IDC_RANGE_WINDOW) == BST_CHECKED)
      m_work.m_nRange = 1;
    else
      m_work.m_nRange = 0;
  }
  m_work.m_fWeight = float(m_dWeight);
  m_work.m_nPreset = int(::SendDlgItemMessageA(m_hWnd, IDC_STRENGTH_LIST, CB_GETCURSEL, 0, 0));
  *m_pSettings = m_work;
}

void CDeNoiseDlg::FillEngineParams(CDeHissParams& p, int nRange)
{
  p = CDeHissParams();
  p.m_pSourceWindow = m_pSource;
  p.m_strOutput = m_strRenovated;
  p.m_bTempOutput = FALSE;
  p.m_nSmoothing = m_work.m_nSmoothing;
  p.m_nFrameSize = m_work.m_nFrameSize;
  p.m_nOverlay = m_work.m_nOverlay;
  p.m_nCarving = m_work.m_nCarving;
  p.m_fStrength = float(m_dWeight);
  p.m_bDeNoise = !m_bDeHiss;
  p.m_nHissColour = 0;
  p.m_nWeightChoice = m_work.m_nPreset;
  p.m_bWriteExisting = nRange != 0;
  p.m_hProgressParent = m_pSource->m_hWnd;
  switch (nRange) {
    case 1:
      p.m_nStart = m_nWindowFirst;
      p.m_nEnd = m_nWindowLast;
      break;
    case 2:
      p.m_nStart = m_nBlockFirst;
      p.m_nEnd = m_nBlockLast;
      break;
    default:
      p.m_nStart = m_nWholeFirst;
      p.m_nEnd = m_nWholeLast;
  }
}

// ---------------------------------------------------------------- run forms

void CDeNoiseDlg::OnOK()
{
  CMainFrame* pFrame = Frame();
  if (m_bTestRun) {
    if (m_nAuditionProcessing) return;
    StopPreview();
    CopyCurvesBack();
    StoreControls();
    if (pFrame) pFrame->m_fLocalProcessingTime = m_fLocalTime;
    CPendingCommand::PostAndClear();
    EndDialog(IDOK);
    return;
  }
  if (!m_bDeHiss && PrintPresent() && !IsNoisePrintCompatible(*m_pSource)) {
    ErrorBoxId(5280);
    return;
  }
  if (!COutputChooser::MayWrite(m_strSource, m_strRenovated, 5206)) return;
  StoreControls();
  const int nRange = m_work.m_nRange;
  FillEngineParams(m_engine, nRange);
  // A new result needs room for the whole file in the destination's folder.
  if (nRange == 0) {
    const LONGLONG nNeeded = LONGLONG(m_pSource->GetWaveFile().Header().m_dwDataSize) + 44 -
                             (FileExists(m_strRenovated) ? GetRawFileSize(m_strRenovated) : 0);
    const LONGLONG nFree = GetDiskFreeBytes(m_strRenovated);
    if (nFree > 0 && nFree < nNeeded) {
      ErrorBoxId(IDS_DEHISS_DISK_FULL);
      return;
    }
  }
  EndDialog(IDOK);
  const BOOL bExisted = FileExists(m_strRenovated);
  CWaveWnd* pShown = pFrame ? dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(m_strRenovated)) : nullptr;
  m_engine.m_bResultShown = pShown != nullptr;
  if (nRange != 0) {
    PumpMessages();
    if (!ConfirmOutputFileFormat(m_strRenovated, m_pSource->GetWaveFile())) {
      m_nRunResult = 1;
      return;
    }
  }
  float fRatio = 0.0f;
  m_nRunResult = RunDeHissFile(m_engine, &fRatio);
  const CRunResult result = CRunResult::FromEngine(m_nRunResult, FALSE, 0);
  // The engine reports its failures, and a stopped run over the whole file.
  if (nRange != 0) result.Report();
  result.RemoveUnwritten(m_strRenovated, bExisted);
  // A window on the file shows what it now holds, however the run ended; only a finished run
  // opens one, enters the history and becomes the destination.
  pShown = dynamic_cast<CWaveWnd*>(result.Show(m_strRenovated, EChartKind::wave));
  BYTE record[48];
  MakeNoiseHistoryRecord(m_work, m_bDeHiss ? nullptr : (pFrame ? LPCSTR(pFrame->m_strNoisePrintName) : ""),
                         fRatio, record);
  result.Register(m_pSource, m_strRenovated, m_bDeHiss ? HISTORY_DEHISS : HISTORY_DENOISE, record,
                  nRange == 0);
  if (result.IsDone() && pShown && pFrame) pFrame->SetDestinationWnd(pShown);
}

void CDeNoiseDlg::OnCancel()
{
  StopPreview();
  CPendingCommand::Clear();
  EndDialog(IDCANCEL);
  DeleteTempResult();
}

void CDeNoiseDlg::OnTest()
{
  CPendingCommand::Switch(m_bDeHiss ? ID_RESTORE_DEHISS : ID_RESTORE_DENOISE,
                          m_bDeHiss ? ID_TEST_DEHISS : ID_TEST_DENOISE);
  EndDialog(IDC_TEST);
}

void CDeNoiseDlg::OnChangeRenovatedFile()
{
  // Asked again until a WAV name other than the source's is chosen or the user cancels; only such a
  // name becomes the renovated file.
  COutputChooser::Choose(
    this, 5137, m_strRenovated, OutputFiles::wave, OutputRefused::askAgain, [this](const CString& strName) {
      const UINT nRefusal = !HasWavExtension(strName) ? 5038 : SamePath(strName, m_strSource) ? 5206 : 0;
      if (nRefusal) ErrorBoxId(nRefusal);
      return nRefusal == 0;
    });
  ::SetDlgItemTextA(m_hWnd, IDC_RENOVATED, GetFileNameWithExt(m_strRenovated));
}

void CDeNoiseDlg::OnSelectNoiseprint()
{
  m_pSource->RunNoiseStudio(this);
  RefreshPrintInfo();
  DeleteTempResult();
}

// ---------------------------------------------------------------- test runs

void CDeNoiseDlg::OnRunProcess()
{
  StopPreview();
  CopyCurvesBack();
  StoreControls();
  EndDialog(IDOK);
  if (CMainFrame* pFrame = Frame()) {
    pFrame->m_bSkipRegisterPrompt = TRUE;
    pFrame->PostMessage(WM_COMMAND, m_bDeHiss ? ID_RESTORE_DEHISS : ID_RESTORE_DENOISE, 0);
  }
  CPendingCommand::Clear();
  PumpMessages();
}

void CDeNoiseDlg::ShowAuditionControls()
{
  const int on = m_bOnLine ? SW_SHOW : SW_HIDE, off = m_bOnLine ? SW_HIDE : SW_SHOW;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOCAL_LABEL), off);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOCAL_TIME), off);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RANGE_LABEL), on);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RANGE_LIST), on);
}

BOOL CDeNoiseDlg::ComputePreviewRange()
{
  char text[64] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_LOCAL_TIME, text, sizeof text);
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || !(seconds > 0.0)) {
    ErrorBoxId(5283);
    return FALSE;
  }
  m_fLocalTime = float(seconds);
  if (CMainFrame* pFrame = Frame()) pFrame->m_fLocalProcessingTime = m_fLocalTime;
  m_audition.Compute(CAuditionRange::clipped, m_pSource->GetCursor(), m_pSource->GetSampleRate(),
                     m_fLocalTime, m_pSource->GetLength());
  return TRUE;
}

void CDeNoiseDlg::UpdateOverview()
{
  auto* pStrip = dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_STRIP)));
  const int nLength = m_pSource->GetLength();
  if (!pStrip || nLength < 1) return;
  CAuditionRange::ShowOnStrip(pStrip, m_pSource->GetCursor(), m_pSource->GetSampleRate(), m_fLocalTime,
                              nLength);
  pStrip->SetPosition(double(m_pSource->GetCursor()) / nLength);
}

LRESULT CDeNoiseDlg::OnOverviewClick(WPARAM, LPARAM lParam)
{
  const double* pFraction = reinterpret_cast<const double*>(lParam);
  if (!pFraction) return 0;
  const int frame =
    std::clamp(int(*pFraction * m_pSource->GetLength()), 0, std::max(0, m_pSource->GetLength() - 1));
  m_pSource->SetCursor(frame, CursorMove::all);
  m_online.GetPreview().Seek(frame);
  ComputePreviewRange();
  UpdateOverview();
  DeleteTempResult();
  return 0;
}

void CDeNoiseDlg::OnLocalTimeUpdate()
{
  DeleteTempResult();
}

void CDeNoiseDlg::DeleteTempResult()
{
  if (m_bTempResult && !m_strTempResult.IsEmpty()) ::DeleteFileA(m_strTempResult);
  m_bTempResult = FALSE;
  m_strTempResult.Empty();
  m_nTempFrames = 0;
}

BOOL CDeNoiseDlg::RunAudition()
{
  StoreControls();
  if (!ComputePreviewRange()) return FALSE;
  UpdateOverview();
  CDeHissParams params;
  FillEngineParams(params, 0);
  params.m_pSourceWindow = nullptr;
  params.m_pSourceFile = &m_pSource->GetWaveFile();
  params.m_bTempOutput = TRUE;
  params.m_bWriteExisting = FALSE;
  params.m_hProgressParent = m_hWnd;
  params.m_nStart = m_audition.m_nFirst;
  params.m_nEnd = m_audition.m_nLast;
  const int result = RunDeHissFile(params);
  if (params.m_bTempCreated) {
    m_strTempResult = params.m_strTempName;
    m_bTempResult = TRUE;
    m_nTempFrames = params.m_nFramesWritten;
  }
  if (result != 0) DeleteTempResult();
  return m_bTempResult && m_nTempFrames > 0;
}

void CDeNoiseDlg::OnPlayResult()
{
  if (m_bOnLine) {
    if (m_online.GetState() == COnlinePreview::playingResult)
      StopPreview();
    else
      m_online.OnPlayResult();
    return;
  }
  m_nAuditionProcessing = 1;
  if (!m_bDeHiss) {
    CGraphCurve* pCurve = m_graph.GetCurve(-1);
    if (pCurve && pCurve->IsEdited()) DeleteTempResult();
    CopyCurvesBack();
  }
  if (!m_bTempResult) RunAudition();
  if (m_bTempResult && m_nTempFrames > 0) {
    POINT pt = {0, 0};
    m_pSource->Play(0, m_nTempFrames, m_strTempResult, this, &pt, FALSE, TRUE);
  }
  m_nAuditionProcessing = 0;
}

void CDeNoiseDlg::OnPlaySource()
{
  if (m_bOnLine) {
    if (m_online.GetState() == COnlinePreview::playingSource)
      StopPreview();
    else
      m_online.OnPlaySource();
    return;
  }
  if (!ComputePreviewRange()) return;
  UpdateOverview();
  m_pSource->Play(m_audition.m_nFirst, m_audition.m_nLast + 1);
}

void CDeNoiseDlg::StopPreview()
{
  if (!m_online.IsRunning()) return;
  m_online.Stop();
  if (m_hWnd) CheckDlgButton(IDC_INDICATOR, BST_UNCHECKED);
}

void CDeNoiseDlg::OnOnline()
{
  m_bOnLine = IsDlgButtonChecked(IDC_ONLINE) == BST_CHECKED;
  if (CMainFrame* pFrame = Frame()) pFrame->m_bOnLineTuning = m_bOnLine;
  ShowAuditionControls();
  if (!m_bOnLine) StopPreview();
}

void CDeNoiseDlg::OnSelChangeRange()
{
  const int n = int(::SendDlgItemMessageA(m_hWnd, IDC_RANGE_LIST, CB_GETCURSEL, 0, 0));
  if (n >= 0) m_nRangeMode = n;
  char text[64] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_LOCAL_TIME, text, sizeof text);
  COnlinePreview::ApplyRange(m_online.GetPreview(), m_nRangeMode, m_pSource, float(std::atof(text)));
}

void CDeNoiseDlg::BuildProcessorParams(CDeHissParams& params)
{
  StoreControls();
  FillEngineParams(params, 0);
  params.m_pSourceWindow = nullptr;
  params.m_bTempOutput = m_bTestRun;
}

void CDeNoiseDlg::ApplyToPreview()
{
  if (m_online.GetState() != COnlinePreview::playingResult) return;
  CopyCurvesBack();
  m_online.PassParameters();
}

void CDeNoiseDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nTimer) return;
  CGraphCurve* pCurve = m_bCurvesShown ? m_graph.GetCurve(-1) : nullptr;
  if (pCurve && pCurve->IsEdited() && !m_bLevelDrag) ApplyToPreview();
  m_online.ShowProgress(IDC_STRIP, IDC_INDICATOR, m_pSource->GetLength());
}

void CDeNoiseDlg::OnDestroy()
{
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  COwnerDialog::OnDestroy();
}

// ---------------------------------------------------------------- noiseprint panel

void CDeNoiseDlg::ShowCurves()
{
  CNoisePrint& print = GetCurrentNoisePrint();
  if (!::IsWindow(m_graph.m_hWnd)) return;
  for (int s = 0; s < NOISEPRINT_MAX_SETS; ++s) {
    const BOOL bHas = s < print.m_nSets && m_nShownSize < int(print.m_spectrum[s].size()) &&
                      m_nShownSize < int(print.m_model[s].size());
    if (!bHas) continue;
    *m_graph.GetCurve(2 * s) = print.m_spectrum[s][size_t(m_nShownSize)];
    *m_graph.GetCurve(2 * s + 1) = print.m_model[s][size_t(m_nShownSize)];
    m_graph.GetCurve(2 * s + 1)->SetEdited(FALSE);
  }
  // The level axis spans the shown curves with 10 dB to spare, in whole tens.
  double lo = 1e300, hi = -1e300;
  for (int i = 0; i < 2 * std::min(print.m_nSets, int(NOISEPRINT_MAX_SETS)); ++i)
    for (double v : m_graph.GetCurve(i)->Values()) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  if (lo <= hi)
    for (int i = 0; i < 6; ++i)
      m_graph.GetCurve(i)->SetRange(10.0 * std::floor(lo / 10.0) - 10.0, 10.0 * std::ceil(hi / 10.0) + 10.0);
  m_graph.m_nXDivisions = 8;
  m_bCurvesShown = print.m_nSets > 0;
  UpdateChannelCurves();
  ApplyToPreview();
}

void CDeNoiseDlg::UpdateChannelCurves()
{
  const CNoisePrint& print = GetCurrentNoisePrint();
  const BOOL bStereo = print.m_nSets >= 3;
  for (UINT id : {IDC_LEFT, IDC_BOTH, IDC_RIGHT})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), bStereo ? SW_SHOW : SW_HIDE);
  if (!bStereo) m_nShownChannel = 1;
  // Left + Right is set 0, Left set 1, Right set 2.
  const int set = m_nShownChannel == 1 ? 0 : (m_nShownChannel == 0 ? 1 : 2);
  for (int i = 0; i < 6; ++i) m_graph.ShowCurve(i, m_bCurvesShown && i / 2 == set);
  m_graph.SetCurrentCurve(2 * set + 1);
  if (CGraphCurve* pCurve = m_graph.GetCurve(-1)) pCurve->SetOffset(10.0 * std::log10(m_dWeight));
  g_nNoisePrintChannelSwitch = m_nShownChannel != 1;
  m_graph.Invalidate(FALSE);
}

void CDeNoiseDlg::OnChannel(UINT nID)
{
  CopyCurvesBack();
  m_nShownChannel = int(nID - IDC_LEFT);
  UpdateChannelCurves();
  DeleteTempResult();
  ApplyToPreview();
}

void CDeNoiseDlg::CopyCurvesBack()
{
  if (!m_bCurvesShown) return;
  CNoisePrint& print = GetCurrentNoisePrint();
  for (int s = 0; s < print.m_nSets && s < NOISEPRINT_MAX_SETS; ++s) {
    if (m_nShownSize >= int(print.m_model[s].size())) continue;
    CGraphCurve& shown = *m_graph.GetCurve(2 * s + 1);
    if (!shown.IsEdited()) continue;
    CGraphCurve& model = print.m_model[s][size_t(m_nShownSize)];
    const double dMin = model.GetMinimum(), dMax = model.GetMaximum();
    model = shown;
    model.SetOffset(0.0);
    model.SetRange(dMin, dMax);
    shown.SetEdited(FALSE);
  }
}

void CDeNoiseDlg::ApplyWeightToPrint()
{
  CNoisePrint& print = GetCurrentNoisePrint();
  if (print.m_nSets >= 3 && m_nShownChannel == 1)
    for (int s = 1; s < 3; ++s) {
      print.m_spectrum[s] = print.m_spectrum[0];
      print.m_model[s] = print.m_model[0];
    }
  print.OffsetCurves(10.0 * std::log10(m_dWeight));
  m_dWeight = 1.0;
  const int n = GetNoisePrintLibraryState().m_nCurrentIndex;
  if (n >= 0) {
    CNoisePrintManager library;
    if (library.Load() && library.Replace(n) >= 0) library.Save();
  }
}

void CDeNoiseDlg::OnSetNoiseprint()
{
  CopyCurvesBack();
  ApplyWeightToPrint();
  ShowCurves();
  UpdateWeight(TRUE);
  DeleteTempResult();
}

void CDeNoiseDlg::OnExtendNoiseprint()
{
  CopyCurvesBack();
  CNoisePrint& print = GetCurrentNoisePrint();
  if (print.m_nSets >= 3 && m_nShownChannel == 1)
    for (int s = 1; s < 3; ++s) {
      print.m_spectrum[s] = print.m_spectrum[0];
      print.m_model[s] = print.m_model[0];
    }
  print.Resample(m_nShownSize);
  ShowCurves();
  DeleteTempResult();
}

void CDeNoiseDlg::OnResetNoiseprint()
{
  if (!m_bCurvesShown) return;
  CNoisePrint& print = GetCurrentNoisePrint();
  const int nSet = m_nShownChannel == 1 ? -1 : (m_nShownChannel == 0 ? 1 : 2);
  if (print.m_bDefaultOrigin)
    print.LoadDefault(SourceFormat(m_pSource), nSet);
  else if (print.m_bSpectrumOrigin)
    print.Take(m_pSource, FALSE, nSet);
  else
    print.Rebuild(nSet);
  ShowCurves();
  DeleteTempResult();
}

void CDeNoiseDlg::OnDefaultNoiseprint()
{
  CNoisePrint& print = GetCurrentNoisePrint();
  CNoisePrint fresh;
  if (!fresh.LoadDefault(SourceFormat(m_pSource))) return;
  print = fresh;
  print.StoreSettings();
  CurrentNoisePrintName() = print.GetName();
  GetNoisePrintLibraryState().m_nCurrentIndex = -1;
  RefreshPrintInfo();
  DeleteTempResult();
  ShowCurves();
}

double CDeNoiseDlg::PointFrequency(double dIndex)
{
  CGraphCurve* pCurve = m_graph.GetCurve(-1);
  const int n = pCurve ? pCurve->GetCount() : 0;
  return n > 0 ? double(GetCurrentNoisePrint().m_raw.nSampleRate) * dIndex / n / 2.0 : 0.0;
}

void CDeNoiseDlg::ShowPointer(const CGraphHover& hover)
{
  if (!::IsWindow(m_popup.m_hWnd) || m_popup.m_columns.empty()) return;
  m_popup.m_columns[0][0].strText.Format("%.0f Hz", PointFrequency(hover.nIndex));
  m_popup.m_columns[0][1].strText.Format("%.0f dB", hover.dValue);
  m_popup.Refresh();
}

namespace {
int ManagerChanged(CWnd* pParent, int)
{
  if (auto* pDlg = dynamic_cast<CDeNoiseDlg*>(pParent)) {
    pDlg->RefreshPrintInfo();
    pDlg->ShowCurves();
  }
  return 0;
}
}  // namespace

void CDeNoiseDlg::OnNoiseprintManager()
{
  CopyCurvesBack();
  if (std::fabs(m_dWeight - 1.0) > 1e-9) {
    if (QuestionBoxId(5374, 0) == IDYES) ApplyWeightToPrint();
    m_dWeight = 1.0;
    UpdateWeight(TRUE);
  }
  CNoisePrintManagerDlg manager(this);
  manager.m_pSource = m_pSource;
  manager.m_hSourceWnd = m_pSource->m_hWnd;
  manager.m_pParentWnd = this;
  manager.m_pNotify = ManagerChanged;
  CRect rc;
  if (::GetWindowRect(::GetDlgItem(m_hWnd, IDC_AUDITION_GROUP), &rc)) manager.m_nBottom = rc.top + 4;
  manager.DoModal();
  RefreshPrintInfo();
  DeleteTempResult();
  if (PrintPresent()) ShowCurves();
}
