// A property sheet of two pages, run modally as a user runs it.
#include "platform/afxwin/PropertySheet.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

class CCutoffPage : public CPropertyPage {
 public:
  CCutoffPage() : CPropertyPage(IDD_PAGE_CUTOFF) {}
  int m_cutoff = 1000;
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_Text(pDX, IDC_CUTOFF, m_cutoff);
    DDV_MinMaxInt(pDX, m_cutoff, 20, 100000);
  }
};

class CModePage : public CPropertyPage {
 public:
  CModePage() : CPropertyPage(IDD_PAGE_MODE) {}
  int m_mode = 0;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Radio(pDX, IDC_MUSIC, m_mode); }
};

class CPropertiesSheet : public CPropertySheet {
 public:
  using CPropertySheet::CPropertySheet;
  BOOL OnInitDialog() override
  {
    BOOL r = CPropertySheet::OnInitDialog();
    GetDlgItem(ID_APPLY_NOW)->ShowWindow(SW_HIDE);
    GetDlgItem(IDHELP)->ShowWindow(SW_HIDE);
    return r;
  }
};

TEST_F(DialogTest, PropertySheetKeepsAPageWhoseDataFailsAndTakesAllOnOk)
{
  COrvaMessageBoxScript boxes;
  CCutoffPage cutoff;
  CModePage mode;
  CPropertiesSheet sheet("Properties", CWnd::FromHandle(m_hOwner));
  sheet.AddPage(&cutoff);
  sheet.AddPage(&mode);
  Then([&](HWND h) {
    EXPECT_EQ(Text(h), "Properties");
    HWND tab = GetDlgItem(h, AFX_IDC_TAB_CONTROL);
    ASSERT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    char text[32];
    TCITEMA it = {TCIF_TEXT, 0, 0, text, sizeof text, 0, 0};
    SendMessageA(tab, TCM_GETITEMA, 1, (LPARAM)&it);
    EXPECT_STREQ(text, "Processing mode");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, ID_APPLY_NOW)));
    // The page's first control has the focus; its value is shown.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_CUTOFF);
    EXPECT_EQ(Text(GetFocus()), "1000");
    OrvaSaveScreen("dialogs-property-sheet.png");
    OrvaType("5");
  });
  Then([&](HWND h) {
    // Turning the page takes the data: 5 is out of range, the page stays.
    RECT rc;
    SendMessageA(GetDlgItem(h, AFX_IDC_TAB_CONTROL), TCM_GETITEMRECT, 1, (LPARAM)&rc);
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(GetDlgItem(h, AFX_IDC_TAB_CONTROL), &pt);
    OrvaClick(pt.x, pt.y);
  });
  Then([&](HWND h) {
    EXPECT_EQ(boxes.LastText(), "Please enter an integer between 20 and 100000.");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_CUTOFF);
    OrvaType("440");
  });
  Then([&](HWND h) {
    OrvaPressKey(VK_TAB, FALSE, TRUE);  // Ctrl+Tab: the next page
  });
  Then([&](HWND h) {
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(mode.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(cutoff.m_hWnd));
    AltKey('E');  // a mnemonic on the page
  });
  Then([&](HWND h) {
    EXPECT_EQ(IsDlgButtonChecked(mode.m_hWnd, IDC_SPEECH), 1u);
    OrvaPressKey(VK_RETURN);  // OK, from a control of the page
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(cutoff.m_cutoff, 440);
  EXPECT_EQ(mode.m_mode, 1);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
