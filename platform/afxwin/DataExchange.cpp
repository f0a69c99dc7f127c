/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate, and checks them on the way back. Each DDX_ routine finds its control through
 * PrepareCtrl or PrepareEditCtrl, which record it in the CDataExchange; DDV_ checks have no
 * control id and rely on that record, so each must directly follow the DDX_ call for its value. A
 * failed check goes through Tell, which shows a message and calls Fail; Fail moves the focus and
 * throws, so nothing after it in the exchange runs. Variables already read before the failure keep
 * their new values.
 */
#include "platform/afxwin/DataExchange.h"

#include "platform/afx/Exception.h"
#include "platform/afxwin/WinApp.h"
#include "platform/afxwin/Wnd.h"

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace {

// Built-in wording for one prompt id, used by AfxStandardPrompt when LoadString finds nothing.
struct Prompt {
  UINT id;
  const char* text;
};

const Prompt kPrompts[] = {
  {AFX_IDP_PARSE_INT, "Please enter an integer."},
  {AFX_IDP_PARSE_REAL, "Please enter a number."},
  {AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
  {AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
  {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
  {AFX_IDP_PARSE_RADIO_BUTTON, "Please select a button."},
  {AFX_IDP_PARSE_BYTE, "Please enter an integer between 0 and 255."},
  {AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
};

// Replaces %1 and %2 in a prompt.
CString Fill(UINT nID, const char* a1 = "", const char* a2 = "")
{
  CString s = AfxStandardPrompt(nID);
  // The second replacement also scans what the first one inserted; the arguments passed here are
  // formatted numbers, which contain no %2.
  s.Replace("%1", a1);
  s.Replace("%2", a2);
  return s;
}

// Does not return, because Fail throws. The box comes first so that the focus is set after it has
// closed and the dialog is active again.
void Tell(CDataExchange* pDX, const CString& text, UINT nID)
{
  AfxMessageBox((LPCSTR)text, MB_ICONEXCLAMATION, nID);
  pDX->Fail();
}

CString WindowText(HWND h)
{
  CString s;
  // The reported length can exceed the real one, so ReleaseBuffer measures the text again from its
  // terminator. The extra character is for that terminator.
  int n = ::GetWindowTextLengthA(h);
  ::GetWindowTextA(h, s.GetBuffer(n + 1), n + 1);
  s.ReleaseBuffer();
  return s;
}

// A whole number in the text (spaces around it allowed); false when there is none or it overflows.
bool ParseLong(const char* text, bool allowSign, long long lo, long long hi, long long* out)
{
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  // strtoll would take a minus sign, so unsigned fields turn it away here. A plus sign is still
  // accepted.
  if (!allowSign && *p == '-') return false;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  // end stays at p when no digits were found, as for an empty field or "abc".
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything left after trailing blanks fails, so "12x" and "3.5" are not whole numbers. *out is
  // written only on success.
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseDouble(const char* text, double* out)
{
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  errno = 0;
  // The decimal separator follows the C locale, the same one snprintf uses when TextReal writes
  // the value.
  double v = std::strtod(p, &end);
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

// Shared by the integer DDX_Text overloads. lo and hi must lie within T, which is what makes the
// T(v) conversion lossless. On bad input Tell throws, so value keeps its old content. Text that is
// a number but out of range gets the same failId prompt: 300 in a BYTE field shows the 0 to 255
// message.
template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long lo, long long hi,
                 UINT failId)
{
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseLong(WindowText(h), isSigned, lo, hi, &v)) Tell(pDX, AfxStandardPrompt(failId), failId);
    value = T(v);
  } else {
    char text[32];
    if (isSigned)
      std::snprintf(text, sizeof text, "%lld", (long long)value);
    else
      std::snprintf(text, sizeof text, "%llu", (unsigned long long)value);
    ::SetWindowTextA(h, text);
  }
}

// digits is the count of significant digits shown; %g also drops trailing zeros, so 2.50 appears
// as 2.5.
void TextReal(CDataExchange* pDX, int nIDC, double& value, int digits)
{
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseDouble(WindowText(h), &v)) Tell(pDX, AfxStandardPrompt(AFX_IDP_PARSE_REAL), AFX_IDP_PARSE_REAL);
    value = v;
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    ::SetWindowTextA(h, text);
  }
}

// format must match T as passed to snprintf. Both limits are inclusive, and nothing is checked
// while the controls are being filled. For 12 against 1 to 10 the user sees "Please enter an
// integer between 1 and 10."
template <class T>
void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, UINT nID, const char* format)
{
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char lo[64], hi[64];
  std::snprintf(lo, sizeof lo, format, minVal);
  std::snprintf(hi, sizeof hi, format, maxVal);
  Tell(pDX, Fill(nID, lo, hi), nID);
}

}  // namespace

// An id found in neither the string table nor kPrompts gives an empty string.
CString AfxStandardPrompt(UINT nID)
{
  CString s;
  if (s.LoadString(nID)) return s;
  for (const Prompt& p : kPrompts)
    if (p.id == nID) return CString(p.text);
  return CString();
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
  HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, nIDC);
  // A missing control means the dialog template and the code disagree. It ends the exchange
  // without a message box, leaving only the stderr line.
  if (!h) {
    std::fprintf(stderr, "DDX: no control with id %d\n", nIDC);
    AfxThrowUserException();
  }
  m_hWndLastControl = h;
  // Cleared on each lookup so that Fail does not treat a check box or list as an edit because of
  // an earlier field.
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
  HWND h = PrepareCtrl(nIDC);
  // Must come after PrepareCtrl, which resets the flag.
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail()
{
  // The message box ran its own message loop, so the control may be gone by now.
  if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
    // WM_NEXTDLGCTL, with 1 in lParam to say that wParam is a handle, lets the dialog manager move
    // the focus and update the default button.
    if (m_bEditLastControl) {
      ::SetFocus(m_hWndLastControl);
      ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    } else {
      ::SendMessageA(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, WM_NEXTDLGCTL, (WPARAM)m_hWndLastControl, 1);
    }
  }
  AfxThrowUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
  TextInteger(pDX, nIDC, value, true, INT32_MIN, INT32_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
  TextInteger(pDX, nIDC, value, false, 0, UINT32_MAX, AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
  // The limits stay at 32 bits even where long is wider.
  TextInteger(pDX, nIDC, value, true, INT32_MIN, INT32_MAX, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
  TextInteger(pDX, nIDC, value, false, 0, 255, AFX_IDP_PARSE_BYTE);
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
  TextInteger(pDX, nIDC, value, true, -32768, 32767, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
  // Works on a copy so that value changes only after the range check: 1e39 parses as a double but
  // is too large for a float. FLT_DIG keeps widening noise out of the text, so 0.1f shows as 0.1.
  double d = value;
  TextReal(pDX, nIDC, d, FLT_DIG);
  if (pDX->m_bSaveAndValidate) {
    if (d > FLT_MAX || d < -FLT_MAX) Tell(pDX, AfxStandardPrompt(AFX_IDP_PARSE_REAL), AFX_IDP_PARSE_REAL);
    value = float(d);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
  TextReal(pDX, nIDC, value, DBL_DIG);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = WindowText(h);
  else
    ::SetWindowTextA(h, value);
}

// States are 0, 1 and 2 (indeterminate); any other value is written as unchecked.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = int(::SendMessageA(h, BM_GETCHECK, 0, 0));
  else
    ::SendMessageA(h, BM_SETCHECK, WPARAM(value < 0 || value > 2 ? 0 : value), 0);
}

// nIDC names the first button of the group and value is the zero-based position of the checked
// one: with the second of three checked, value is 1. It is -1 when none is checked, and writing -1
// clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  // The radio buttons of the group that starts at the control.
  int index = 0;
  // Walks the siblings in z-order, which is the tab order, until the next control with WS_GROUP.
  // The first button normally carries that style itself, so it is exempt from the test.
  for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
    if (b != h && (::GetWindowLongA(b, GWL_STYLE) & WS_GROUP)) break;
    // Other controls inside the group are skipped without using up an index.
    if (!(::SendMessageA(b, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = int(::SendMessageA(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(h, CB_SETCURSEL, WPARAM(index), 0);
}

static void ComboString(CDataExchange* pDX, int nIDC, CString& value, UINT findMsg)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // The low two style bits hold the combo type. A drop-down list has no edit part, so its text
    // is taken from the selected item, and with no selection value ends up empty.
    if ((::GetWindowLongA(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
      int cur = int(::SendMessageA(h, CB_GETCURSEL, 0, 0));
      value.Empty();
      if (cur >= 0) {
        int n = int(::SendMessageA(h, CB_GETLBTEXTLEN, WPARAM(cur), 0));
        ::SendMessageA(h, CB_GETLBTEXT, WPARAM(cur), (LPARAM)value.GetBuffer(n + 1));
        value.ReleaseBuffer();
      }
    } else {
      value = WindowText(h);
    }
    return;
  }
  // Starting after -1 searches from the first item. If nothing matches, a combo with an edit part
  // shows the text anyway, while a drop-down list loses its selection.
  int i = int(::SendMessageA(h, findMsg, WPARAM(-1), (LPARAM)(LPCSTR)value));
  if (i >= 0)
    ::SendMessageA(h, CB_SETCURSEL, WPARAM(i), 0);
  else if ((::GetWindowLongA(h, GWL_STYLE) & 3) != CBS_DROPDOWNLIST)
    ::SetWindowTextA(h, value);
  else
    ::SendMessageA(h, CB_SETCURSEL, WPARAM(-1), 0);
}

// Selects the first item that begins with value, so "Red" may pick "Reddish" if that comes first;
// DDX_CBStringExact needs the whole text to match.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
  ComboString(pDX, nIDC, value, CB_FINDSTRING);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
  ComboString(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = int(::SendMessageA(h, LB_GETCURSEL, 0, 0));
  else
    ::SendMessageA(h, LB_SETCURSEL, WPARAM(index), 0);
}

// Writing also matches by beginning, and no match clears the selection. Reading with no selection
// gives an empty string.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    int cur = int(::SendMessageA(h, LB_GETCURSEL, 0, 0));
    value.Empty();
    if (cur >= 0) {
      int n = int(::SendMessageA(h, LB_GETTEXTLEN, WPARAM(cur), 0));
      ::SendMessageA(h, LB_GETTEXT, WPARAM(cur), (LPARAM)value.GetBuffer(n + 1));
      value.ReleaseBuffer();
    }
  } else {
    int i = int(::SendMessageA(h, LB_FINDSTRING, WPARAM(-1), (LPARAM)(LPCSTR)value));
    ::SendMessageA(h, LB_SETCURSEL, WPARAM(i < 0 ? -1 : i), 0);
  }
}

// The control limits the position to its current range, so set the range before the values are
// written. The same goes for DDX_Slider.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = ::GetScrollPos(h, SB_CTL);
  else
    ::SetScrollPos(h, SB_CTL, value, TRUE);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = int(::SendMessageA(h, TBM_GETPOS, 0, 0));
  else
    ::SendMessageA(h, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
  // Attaches once; later exchanges return here, whichever their direction. The last-control record
  // is then left alone, so a DDV_ call after this one would refer to an earlier control.
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) AfxThrowUserException();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%d");
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%u");
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%ld");
}

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
  MinMax(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%u");
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
  // T is given explicitly so that the bytes are widened to unsigned, as %u expects.
  MinMax<unsigned>(pDX, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%u");
}

void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
  // Written out instead of using MinMax because %.*g needs the precision as an extra argument. A
  // NaN fails both comparisons and is refused.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char lo[64], hi[64];
  std::snprintf(lo, sizeof lo, "%.*g", FLT_DIG, double(minVal));
  std::snprintf(hi, sizeof hi, "%.*g", FLT_DIG, double(maxVal));
  Tell(pDX, Fill(AFX_IDP_PARSE_REAL_RANGE, lo, hi), AFX_IDP_PARSE_REAL_RANGE);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char lo[64], hi[64];
  std::snprintf(lo, sizeof lo, "%.*g", DBL_DIG, minVal);
  std::snprintf(hi, sizeof hi, "%.*g", DBL_DIG, maxVal);
  Tell(pDX, Fill(AFX_IDP_PARSE_REAL_RANGE, lo, hi), AFX_IDP_PARSE_REAL_RANGE);
}

// Acts in both directions: when filling, it limits typing in the control of the preceding DDX_
// call; when saving, it checks the length. Exactly nChars characters is accepted.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
  if (!pDX->m_bSaveAndValidate) {
    if (pDX->m_hWndLastControl) ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(nChars), 0);
    return;
  }
  if (value.GetLength() > nChars) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", nChars);
    Tell(pDX, Fill(AFX_IDP_PARSE_STRING_SIZE, n), AFX_IDP_PARSE_STRING_SIZE);
  }
}
