// Checks over every dialog template the program holds: a label never lies over a radio button or a
// check box, and a one-line label has room for its whole text in the dialog's font.
#include "ProgramTestSupport.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/Controls.h"

using namespace program_test;

namespace {

// The dialog templates compiled into the program, by id.
std::vector<OrvaDialogTemplate> ProgramTemplates()
{
  std::vector<OrvaDialogTemplate> templates;
  for (int nID = 1; nID < 0x8000; ++nID) {
    OrvaDialogTemplate t;
    if (::FindResourceA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(nID), RT_DIALOG) &&
        OrvaLoadDialogTemplate(OrvaGetInstanceHandle(), MAKEINTRESOURCE(nID), t))
      templates.push_back(t);
  }
  return templates;
}

bool IsStatic(const OrvaDialogItem& item)
{
  return item.windowClass.isId ? item.windowClass.id == ORVA_ATOM_STATIC
                               : strcasecmp(item.windowClass.name.c_str(), "Static") == 0;
}

// A text label: a static of the left, centred or right kind with a text.
bool IsLabel(const OrvaDialogItem& item)
{
  const DWORD type = item.style & SS_TYPEMASK;
  return IsStatic(item) && !item.text.isId && !item.text.name.empty() &&
         (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP);
}

bool IsRadioOrCheckBox(const OrvaDialogItem& item)
{
  const bool bButton = item.windowClass.isId ? item.windowClass.id == ORVA_ATOM_BUTTON
                                             : strcasecmp(item.windowClass.name.c_str(), "Button") == 0;
  switch (item.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return bButton;
    default:
      return false;
  }
}

std::string DescribeLabel(const OrvaDialogTemplate& t, const OrvaDialogItem& item)
{
  return "template " + std::to_string(t.resourceId) + ", \"" + item.text.name + "\" at " +
         std::to_string(item.x) + "," + std::to_string(item.y);
}

class DialogTemplatesTest : public ProgramTest {};

// The "Hz" and "%" labels of the real-time comb filter page once reached over its harmonic radios
// and hid "Odd".
TEST_F(DialogTemplatesTest, NoLabelLiesOverARadioOrCheckBox)
{
  StartEmpty();
  const std::vector<OrvaDialogTemplate> templates = ProgramTemplates();
  ASSERT_GT(templates.size(), 100u);
  std::vector<std::string> overlaps;
  for (const OrvaDialogTemplate& t : templates)
    for (const OrvaDialogItem& label : t.items) {
      if (!IsLabel(label)) continue;
      const CRect a(label.x, label.y, label.x + label.cx, label.y + label.cy);
      for (const OrvaDialogItem& box : t.items) {
        CRect b(box.x, box.y, box.x + box.cx, box.y + box.cy), both;
        if (IsRadioOrCheckBox(box) && both.IntersectRect(&a, &b))
          overlaps.push_back(DescribeLabel(t, label) + " over \"" + box.text.name + "\"");
      }
    }
  EXPECT_EQ(overlaps, std::vector<std::string>());
}

// Each template made into a dialog as the program makes it: a label one line high shows its whole
// text (its '&' aside) in the font the dialog gave it. The filters' "Stopband attenuation [dB/oct]"
// once lost its unit.
TEST_F(DialogTemplatesTest, OneLineLabelsHoldTheirWholeText)
{
  StartEmpty();
  std::vector<std::string> cut;
  int nDialogs = 0;
  for (const OrvaDialogTemplate& t : ProgramTemplates()) {
    HWND hDlg = ::CreateDialogParamA(
      OrvaGetInstanceHandle(), MAKEINTRESOURCE(t.resourceId), Frame()->m_hWnd,
      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (!hDlg) continue;
    ++nDialogs;
    size_t i = 0;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT), ++i) {
      // The dialog makes its controls in the template's order.
      const OrvaDialogItem* pItem = i < t.items.size() ? &t.items[i] : nullptr;
      if (!pItem || !IsLabel(*pItem) || WORD(pItem->id) != WORD(::GetDlgCtrlID(h))) continue;
      char text[512] = "";
      ::GetWindowTextA(h, text, sizeof text);
      std::string shown;
      for (const char* p = text; *p; ++p)
        if (*p != '&' || (pItem->style & SS_NOPREFIX))
          shown += *p;
        else if (p[1] == '&')
          shown += *++p;
      RECT rc;
      ::GetClientRect(h, &rc);
      HDC hdc = ::GetDC(h);
      HGDIOBJ hOld = ::SelectObject(hdc, HGDIOBJ(::SendMessageA(h, WM_GETFONT, 0, 0)));
      SIZE size{0, 0};
      ::GetTextExtentPoint32A(hdc, shown.c_str(), int(shown.size()), &size);
      ::SelectObject(hdc, hOld);
      ::ReleaseDC(h, hdc);
      if (rc.bottom < 2 * size.cy && shown.find('\n') == std::string::npos && size.cx > rc.right)
        cut.push_back(DescribeLabel(t, *pItem) + ": " + std::to_string(size.cx) + " > " +
                      std::to_string(rc.right));
    }
    ::DestroyWindow(hDlg);
  }
  EXPECT_GT(nDialogs, 100);
  EXPECT_EQ(cut, std::vector<std::string>());
}

}  // namespace
