// What the processing dialogs draw, each opened from its menu with two files open; cancelled, they
// change neither file.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/TrimLengthDlg.h"
#include "dialogs/plugins/RealTimeDlg.h"
#include "dialogs/restore/DeHumDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "dialogs/toolbox/FadeDlg.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "tests/support/ScreenPixels.h"

#include <set>

using namespace program_test;

namespace {

class DialogDrawingTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    StartEmpty();
    std::tie(pFirst, pSecond) = OpenTwo();
    ASSERT_TRUE(pFirst && pSecond);
    hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV"))};
  }
  // The command chosen from its menu, its dialog handled by the script.
  void Choose(UINT nCommand, CDialogScript& script)
  {
    EXPECT_EQ(ChooseCommand(nCommand, FALSE, FALSE) & (MF_GRAYED | MF_DISABLED), 0) << nCommand;
    EXPECT_TRUE(script.Finished()) << nCommand;
    EXPECT_EQ(HashOf(Path("FIRST.WAV")), hashes[0]) << nCommand;
    EXPECT_EQ(HashOf(Path("SECOND.WAV")), hashes[1]) << nCommand;
  }
  static void Click(HWND hDlg, int nID) { ::SendMessageA(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0); }
  CWaveWnd* pFirst = nullptr;
  CWaveWnd* pSecond = nullptr;
  std::vector<uint64_t> hashes;
};

// Toolbox > Sample rate > Trim length: the large-change indicator is a lamp, dark grey and red when
// lit, never the loop glyph (blue on white).
TEST_F(DialogDrawingTest, TrimLengthIndicatorIsADarkOrRedLamp)
{
  std::set<DWORD> dark, lit;
  CDialogScript script;
  script.Then(IDD_TRIM_LENGTH, [&](HWND hDlg) {
    Pump();
    dark = ScreenColours(::GetDlgItem(hDlg, IDC_TRIM_LAMP));
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "110");
    Pump();
    lit = ScreenColours(::GetDlgItem(hDlg, IDC_TRIM_LAMP));
    Click(hDlg, IDCANCEL);
  });
  Choose(ID_TOOLBOX_TRIM_LENGTH, script);
  const DWORD kRed = 0xFF0000, kGrey = 0x808080, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
  EXPECT_TRUE(dark.count(kGrey) && !dark.count(kRed) && !dark.count(kBlue) && !dark.count(kWhite));
  EXPECT_TRUE(lit.count(kRed) && !lit.count(kGrey) && !lit.count(kBlue) && !lit.count(kWhite));
}

// Restore > Test > DeHum showing the result: a changed fundamental turns the Apply caption red;
// showing the source, a change leaves it black.
TEST_F(DialogDrawingTest, DeHumApplyTurnsRedWhenTheShownResultIsOutOfDate)
{
  const DWORD kRed = 0xFF0000;
  std::vector<BOOL> red;
  CDialogScript script;
  script.Then(IDD_DEHUM_TEST, [&](HWND hDlg) {
    auto look = [&] {
      Pump();
      red.push_back(ScreenColours(::GetDlgItem(hDlg, IDC_DEHUM_APPLY)).count(kRed) != 0);
    };
    auto click = [&](int nID) {
      const POINT p = OrvaClientCenter(::GetDlgItem(hDlg, nID));
      OrvaClick(p.x, p.y);
      Pump();
    };
    click(IDC_DEHUM_RESULT);
    look();
    CDialogScript::SetText(hDlg, IDC_DEHUM_FREQUENCY, "60");
    look();
    click(IDC_DEHUM_SOURCE);
    CDialogScript::SetText(hDlg, IDC_DEHUM_FREQUENCY, "50");
    look();
    Click(hDlg, IDCANCEL);
  });
  Choose(ID_TEST_DEHUM, script);
  EXPECT_EQ(red, (std::vector<BOOL>{FALSE, TRUE, FALSE}));
}

// The share of a window's rectangle that the screen shows black.
double BlackShare(HWND hWnd)
{
  RECT r;
  ::GetWindowRect(hWnd, &r);
  int nBlack = 0, nAll = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x, ++nAll) nBlack += OrvaScreenPixel(x, y) == 0;
  return nAll ? double(nBlack) / nAll : 0.0;
}

// The pointer's pop-up in Restore > Test > DeNoise's noiseprint graph and in Restore > Test > DeHum's
// plot is no black box over the curves' right end while it has nothing to say.
TEST_F(DialogDrawingTest, PointerPopUpsAreNoBlackBoxWhileEmpty)
{
  struct {
    UINT nCommand;
    int nTemplate, nPopupParent, nPopup, nClose;
  } rows[] = {{ID_TEST_DENOISE, IDD_DENOISE_TEST, 0, 1108 + 1001, IDOK},
              {ID_TEST_DEHUM, IDD_DEHUM_TEST, IDC_DEHUM_PLOT, 1, IDCANCEL}};
  Frame()->SetSourceWnd(pFirst);
  COrvaMessageBoxScript boxes;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nTemplate);
    ClickCaption(pFirst);
    double dBlack = -1;
    CDialogScript script;
    script.Then(row.nTemplate, [&](HWND hDlg) {
      Pump();
      HWND hParent = row.nPopupParent ? ::GetDlgItem(hDlg, row.nPopupParent) : hDlg;
      HWND hPopup = ::GetDlgItem(hParent, row.nPopup);
      if (hPopup) dBlack = BlackShare(hPopup);
      CDialogScript::Press(hDlg, row.nClose);
    });
    Choose(row.nCommand, script);
    EXPECT_GE(dBlack, 0.0);
    EXPECT_LT(dBlack, 0.5);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

// Restore > Filter Builder, two files open: the Tools list shows whole rows only, its last visible row
// not cut by the list's bottom edge, and End brings the last tool into whole view.
TEST_F(DialogDrawingTest, FilterBuilderToolsListShowsWholeRows)
{
  int nRow = 0, nHeight = 0, nCount = 0;
  RECT last = {};
  CDialogScript script;
  script.Then(IDD_FILTER_BUILDER, [&](HWND h) {
    HWND hList = ::GetDlgItem(h, 1226);
    RECT client;
    ::GetClientRect(hList, &client);
    nHeight = int(client.bottom);
    nRow = int(::SendMessageA(hList, LB_GETITEMHEIGHT, 0, 0));
    nCount = int(::SendMessageA(hList, LB_GETCOUNT, 0, 0));
    ::SetFocus(hList);
    OrvaPressKey(VK_END);
  });
  script.Then(IDD_FILTER_BUILDER, [&](HWND h) {
    HWND hList = ::GetDlgItem(h, 1226);
    ::SendMessageA(hList, LB_GETITEMRECT, WPARAM(nCount - 1), LPARAM(&last));
    OrvaPressKey(VK_ESCAPE);
  });
  Choose(ID_RESTORE_FILTER_BUILDER, script);
  ASSERT_GT(nRow, 0);
  ASSERT_GT(nCount * nRow, nHeight) << "the list scrolls";
  EXPECT_EQ(nHeight % nRow, 0) << nHeight << " / " << nRow;
  EXPECT_EQ(last.bottom, nHeight) << "the last tool ends at the list's bottom";
}

// Toolbox > Lowpass with On-line checked: the Range list, dropped by a click on its arrow, shows
// its longest entry whole (the narrowest of the range lists; the closed field may cut it).
TEST_F(DialogDrawingTest, FilterRangeListShowsItsLongestEntryWhole)
{
  const int kLowpassDialog = 154, kOnline = 4005, kRangeList = 4007;
  int nListWidth = 0, nWidest = 0;
  std::string widest;
  CDialogScript script;
  script.Then(kLowpassDialog, [&](HWND hDlg) {
    CDialogScript::SetCheck(hDlg, kOnline, TRUE);
    Pump();
    HWND hCombo = ::GetDlgItem(hDlg, kRangeList);
    RECT rc;
    ::GetWindowRect(hCombo, &rc);
    OrvaClick(rc.right - 4, (rc.top + rc.bottom) / 2);
    Pump();
    HWND hList = ::WindowFromPoint(POINT{rc.left + 4, rc.bottom + 6});

    if (hList && hList != hDlg && ::IsWindowVisible(hList)) {
      RECT client;
      ::GetClientRect(hList, &client);
      nListWidth = client.right - client.left;

      HDC hdc = ::GetDC(hList);
      HGDIOBJ hOld = ::SelectObject(hdc, (HGDIOBJ)::SendMessageA(hCombo, WM_GETFONT, 0, 0));
      char text[64];
      for (int i = 0; i < int(::SendMessageA(hCombo, CB_GETCOUNT, 0, 0)); ++i) {
        ::SendMessageA(hCombo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        SIZE size{0, 0};
        ::GetTextExtentPoint32A(hdc, text, int(std::strlen(text)), &size);
        if (size.cx > nWidest) nWidest = int(size.cx), widest = text;
      }
      ::SelectObject(hdc, hOld);
      ::ReleaseDC(hList, hdc);
    }
    OrvaPressKey(VK_ESCAPE);
    Pump();
    Click(hDlg, IDCANCEL);
  });
  Choose(ID_TOOLBOX_LOWPASS, script);
  EXPECT_EQ(widest, "From cursor");
  // The entries are drawn a pixel in from the list's left edge.
  EXPECT_GE(nListWidth, nWidest + 2) << nWidest;
}

// Each filter dialog shows its filter's drawing in full colour: the picture is declared disabled, as
// logos are, and only a lamp that is out is drawn greyed.
TEST_F(DialogDrawingTest, FilterPicturesAreDrawnNotGreyed)
{
  const struct {
    UINT nCommand;
    int nTemplate;
    int nPicture;
  } filters[] = {{ID_TOOLBOX_LOWPASS, 154, 1022},
                 {ID_TOOLBOX_HIGHPASS, 162, 1092},
                 {ID_TOOLBOX_BANDPASS, 159, 1092},
                 {ID_TOOLBOX_BANDSTOP, 11049, 1092},
                 {ID_TOOLBOX_NOTCH, 164, 1092}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.nTemplate);
    std::set<DWORD> colours;
    CDialogScript script;
    script.Then(f.nTemplate, [&](HWND hDlg) {
      Pump();
      colours = ScreenColours(::GetDlgItem(hDlg, f.nPicture));
      Click(hDlg, IDCANCEL);
    });
    Choose(f.nCommand, script);
    // A greyed picture holds only the face, its shadow and its highlight.
    for (DWORD c : {DWORD(0xC0C0C0), DWORD(0x808080), DWORD(0xFFFFFF), DWORD(0xDFDFDF)}) colours.erase(c);
    EXPECT_FALSE(colours.empty());
  }
}

HWND g_hFadeDialog = nullptr;
int g_nFadeBoxes = 0;

// Answers the range box over the Fade dialog with OK.
void CALLBACK AnswerRangeBox(HWND, UINT, UINT_PTR, DWORD)
{
  HWND hActive = ::GetActiveWindow();
  char name[16] = "";
  ::GetClassNameA(hActive, name, sizeof name);
  if (!hActive || hActive == g_hFadeDialog || OrvaDialogTemplateId(hActive) != 0 ||
      std::string(name) != "#32770")
    return;
  ++g_nFadeBoxes;
  ::PostMessageA(hActive, WM_COMMAND, IDOK, 0);
}

// Toolbox > Fade in: a value out of range is told in a box over the dialog; once the box is gone the
// graph shows its curve again with the clamped value.
TEST_F(DialogDrawingTest, FadeGraphIsDrawnAgainAfterTheRangeBox)
{
  GetFadeSettings(fadeIn) = FadeSettings();
  // Red pixels of the curve inside the graph's place.
  auto curvePixels = [](HWND hDlg) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(hDlg, IDC_FADE_GRAPH), &r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += OrvaScreenPixel(x, y) == 0xFF0000u;
    return n;
  };
  struct Case {
    int nEdit;
    const char* text;
    const char* clamped;
  } cases[] = {{IDC_FADE_TIME, "25000", "20000"}, {IDC_FADE_LEVEL, "-100", "-96"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int nBefore = 0, nAfter = 0;
    std::string shown;
    g_nFadeBoxes = 0;
    CDialogScript script;
    script.Then(IDD_FADE_IN, [&](HWND hDlg) {
      Pump();
      nBefore = curvePixels(hDlg);
      g_hFadeDialog = hDlg;
      const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, AnswerRangeBox);
      ::SetFocus(::GetDlgItem(hDlg, c.nEdit));
      CDialogScript::SetText(hDlg, c.nEdit, c.text);
      ::KillTimer(nullptr, nTimer);
      Pump();
      shown = CDialogScript::GetText(hDlg, c.nEdit);
      nAfter = curvePixels(hDlg);
      Click(hDlg, IDCANCEL);
    });
    Choose(ID_TOOLBOX_FADE_IN, script);
    EXPECT_EQ(g_nFadeBoxes, 1);
    EXPECT_EQ(shown, c.clamped);
    EXPECT_GT(nBefore, 100);
    EXPECT_GT(nAfter, 100);
  }
}

// Restore > Real-time: the equalizer's page draws its band and gain sliders, also when it is chosen a
// second time.
TEST_F(DialogDrawingTest, RealTimeEqualizerPageDrawsItsSliders)
{
  const int kEqualizer = 10;  // combo index: "None" first
  auto select = [this](HWND hDlg, int nIndex) {
    ::SendDlgItemMessageA(hDlg, IDC_RT_TOOL, CB_SETCURSEL, nIndex, 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_RT_TOOL, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(hDlg, IDC_RT_TOOL)));
    Pump();
  };
  // The visible sliders of the page whose thumbs show nothing but one flat colour.
  auto blankSliders = [](HWND hDlg, int& nShown) {
    std::vector<int> blank;
    nShown = 0;
    for (int nID : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 211}) {
      HWND hSlider = nullptr;
      for (HWND h = ::GetWindow(hDlg, GW_CHILD); h && !hSlider; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::GetDlgCtrlID(h) != nID) hSlider = ::GetDlgItem(h, nID);
      if (!hSlider || !::IsWindowVisible(hSlider)) continue;
      ++nShown;
      HWND hThumb = ::GetWindow(hSlider, GW_CHILD);
      if (!hThumb || ScreenColours(hThumb).size() < 3) blank.push_back(nID);
    }
    return blank;
  };
  std::vector<int> first, again;
  int nShown = 0, nShownAgain = 0;
  CDialogScript script;
  script.Then(IDD_REALTIME, [&](HWND hDlg) {
    select(hDlg, kEqualizer);
    first = blankSliders(hDlg, nShown);
    select(hDlg, 0);
    select(hDlg, kEqualizer);
    again = blankSliders(hDlg, nShownAgain);
    Click(hDlg, IDOK);
  });
  Choose(ID_RESTORE_REAL_TIME, script);
  EXPECT_EQ(nShown, 10);  // the ten bands
  EXPECT_EQ(nShownAgain, 10);
  EXPECT_TRUE(first.empty()) << first.size() << " blank, the first " << first.front();
  EXPECT_TRUE(again.empty()) << again.size() << " blank";
}

// Restore > Filter Builder opens centred over the main window as the other dialogs do, not at its
// client's corner.
TEST_F(DialogDrawingTest, FilterBuilderOpensCentredOverTheMainWindow)
{
  RECT frame;
  ::GetWindowRect(Frame()->m_hWnd, &frame);
  RECT dialog = {};
  CDialogScript script;
  script.Then(IDD_FILTER_BUILDER, [&](HWND h) {
    ::GetWindowRect(h, &dialog);
    CDialogScript::Press(h, IDOK);
  });
  Choose(ID_RESTORE_FILTER_BUILDER, script);
  EXPECT_NEAR((dialog.left + dialog.right) / 2, (frame.left + frame.right) / 2, 1);
  EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
}

}  // namespace
