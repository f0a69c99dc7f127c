// Texts read from and fitted into dialog items: numbers typed into an edit, paths shortened to fit
// an item in its own font.
#include "UiTestSupport.h"
#include "ui/FitText.h"
#include "ui/TimeTexts.h"

#include <cstring>

namespace {

class DialogTextsTest : public UiTest {
 protected:
  void SetUp() override
  {
    UiTest::SetUp();
    ASSERT_TRUE(m_parent.CreateAt(10, 10, 500, 300));
  }
  HWND MakeChild(LPCSTR lpszClass, int nID, int cx)
  {
    HWND h = CreateWindowExA(0, lpszClass, "", WS_CHILD | WS_VISIBLE, 10, 10, cx, 20, m_parent.m_hWnd,
                             (HMENU)(INT_PTR)nID, nullptr, nullptr);
    SendMessageA(h, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    return h;
  }
  CRecordingParent m_parent;
};

// The width of a text in the item's font.
int TextWidth(HWND hWnd, const CString& text)
{
  HDC hdc = GetDC(hWnd);
  HGDIOBJ hOld = SelectObject(hdc, (HGDIOBJ)SendMessageA(hWnd, WM_GETFONT, 0, 0));
  SIZE size{0, 0};
  GetTextExtentPoint32A(hdc, text, text.GetLength(), &size);
  SelectObject(hdc, hOld);
  ReleaseDC(hWnd, hdc);
  return size.cx;
}

}  // namespace

TEST_F(DialogTextsTest, ItemNumbersAreReadFromTheFirst23Characters)
{
  HWND hEdit = MakeChild("EDIT", 100, 300);
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5},
               {"  -3e2 s", -300},
               {"seconds", 0},
               {"", 0},
               {"12345678901234567890123456", 12345678901234567890123.0}};
  for (const Case& c : cases) {
    SetWindowTextA(hEdit, c.text);
    EXPECT_DOUBLE_EQ(GetDlgItemFloat(m_parent.m_hWnd, 100), c.value) << c.text;
  }
}

TEST_F(DialogTextsTest, FittedTextKeepsItsAffixesWithinTheWidthInTheItemsFont)
{
  HWND hItem = MakeChild("STATIC", 101, 240);
  const char* path = "/home/user/recordings/a rather long folder name/another folder/take.wav";
  // Without a width, the item's client width.
  CString fitted = FitTextToWidth(path, hItem);
  EXPECT_LE(TextWidth(hItem, fitted), 240);
  EXPECT_EQ(fitted.Right(9), "/take.wav");
  EXPECT_NE(fitted.Find("..."), -1);
  // A given width holds prefix, text and suffix together.
  for (int nWidth : {400, 300, 200}) {
    fitted = FitTextToWidth(path, hItem, "Unpack: ", " (mono)", nWidth);
    SCOPED_TRACE(std::string(fitted));
    EXPECT_LE(TextWidth(hItem, fitted), nWidth);
    EXPECT_EQ(fitted.Left(8), "Unpack: ");
    EXPECT_EQ(fitted.Right(16), "/take.wav (mono)");
    EXPECT_NE(fitted.Find("..."), -1);
  }
  // A short text fits as it is; a width of one leaves only the affixes around "...".
  EXPECT_EQ(FitTextToWidth("take.wav", hItem, "[", "]"), "[take.wav]");
  EXPECT_EQ(FitTextToWidth(path, hItem, "[", "]", 1), "[...]");
}
