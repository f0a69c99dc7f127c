// The noiseprint manager and name dialogs run as a user runs them: clicks, typing, the file
// dialogs and message boxes answered from scripts, the audition played into the file device.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeHissTestSupport.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/backends/AudioBackend.h"
#include "platform/backends/FileAudio.h"
#include "platform/user/Automation.h"
#include "platform/user/CommDlg.h"
#include "platform/user/MessageBox.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/NoisePrintEstimate.h"
#include "resources/ProgramResources.h"

using namespace dehisstest;

namespace {

std::vector<std::function<void(HWND)>> g_steps;
size_t g_nextStep = 0;

// Runs the next step for the dialog whose modal loop went idle; without one the dialog ends with -2
// so that a test never hangs.
void RunStep(HWND hDlg)
{
  if (g_nextStep < g_steps.size())
    g_steps[g_nextStep++](hDlg);
  else
    EndDialog(hDlg, -2);
}

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_ENTERIDLE) {
    RunStep((HWND)lParam);
    return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

// The name dialog is owned by the manager: its idle turns come to the manager's window.
class CScriptedManagerDlg : public CNoisePrintManagerDlg {
 public:
  using CNoisePrintManagerDlg::CNoisePrintManagerDlg;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_ENTERIDLE) {
      RunStep((HWND)lParam);
      return 0;
    }
    return CNoisePrintManagerDlg::WindowProc(message, wParam, lParam);
  }
};

std::string Text(HWND h)
{
  char buf[512] = "";
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

std::vector<std::string> ComboItems(HWND hDlg)
{
  std::vector<std::string> items;
  const int n = int(SendDlgItemMessageA(hDlg, IDC_NP_LIST, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[256] = "";
    SendDlgItemMessageA(hDlg, IDC_NP_LIST, CB_GETLBTEXT, WPARAM(i), (LPARAM)buf);
    items.push_back(buf);
  }
  return items;
}

int ComboSelection(HWND hDlg)
{
  return int(SendDlgItemMessageA(hDlg, IDC_NP_LIST, CB_GETCURSEL, 0, 0));
}

bool Enabled(HWND hDlg, int nID)
{
  return IsWindowEnabled(GetDlgItem(hDlg, nID)) != FALSE;
}

// The enable state of Take, Add, Rename, Remove and Audition.
std::vector<bool> Buttons(HWND hDlg)
{
  std::vector<bool> v;
  for (int id : {IDC_NP_TAKE, IDC_NP_ADD, IDC_NP_RENAME, IDC_NP_REMOVE, IDC_NP_AUDITION})
    v.push_back(Enabled(hDlg, id));
  return v;
}

// Clicks a button. Two clicks in a row land 16 pixels apart, so that they never make a double
// click (which an owner-drawn button does not take as a click).
void Click(HWND hDlg, int nID)
{
  static int s_nSide = 1;
  s_nSide = -s_nSide;
  POINT pt = OrvaClientCenter(GetDlgItem(hDlg, nID));
  OrvaClick(pt.x + 8 * s_nSide, pt.y);
}

// Chooses a combo entry as the list does: the selection moves and the dialog is told.
void ChooseEntry(HWND hDlg, int nIndex)
{
  SendDlgItemMessageA(hDlg, IDC_NP_LIST, CB_SETCURSEL, WPARAM(nIndex), 0);
  SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_NP_LIST, CBN_SELCHANGE),
               (LPARAM)GetDlgItem(hDlg, IDC_NP_LIST));
}

// Replaces the text of the name dialog's edit by typing and presses OK.
void TypeName(HWND hName, const char* pszName)
{
  SetFocus(GetDlgItem(hName, IDC_NP_NAME));
  SendDlgItemMessageA(hName, IDC_NP_NAME, EM_SETSEL, 0, -1);
  OrvaType(pszName);
  Click(hName, IDOK);
}

int g_nNotified = 0;
int CountNotify(CWnd*, int)
{
  ++g_nNotified;
  return 0;
}

class NoisePrintDialogTest : public testing::Test {
 protected:
  void SetUp() override
  {
    OrvaStartHeadless(1024, 768);
    OrvaLoadProgramResources();
    static bool once = false;
    if (!once) {
      once = true;
      WNDCLASSA wc = {};
      wc.lpfnWndProc = OwnerProc;
      wc.lpszClassName = "NoisePrintTestOwner";
      RegisterClassA(&wc);
    }
    g_steps.clear();
    g_nextStep = 0;
    g_nNotified = 0;
    m_pFolder = std::make_unique<CProgramFolder>("dialogs");
    GetCurrentNoisePrint() = CNoisePrint();
    GetCurrentNoiseModels().m_bLoaded = 0;
    CurrentNoisePrintName() = "none";
    m_hOwner = CreateWindowExA(0, "NoisePrintTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               1024, 740, nullptr, nullptr, nullptr, nullptr);
    OrvaRunUntilIdle();
    m_view.SetFrames16(ToShort(WhiteNoise(22050, 300.0, 5)));
    m_view.m_nBlockStart = 0;
    m_view.m_nBlockEnd = 22049;
  }
  void TearDown() override
  {
    if (HasFailure()) {
      std::string name =
        std::string("failed-") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
      OrvaSaveScreen(name.c_str());
    }
    OrvaSetAudioBackend(nullptr);
    if (IsWindow(m_hOwner)) DestroyWindow(m_hOwner);
    OrvaRunUntilIdle();
    m_pFolder.reset();
  }

  void Then(std::function<void(HWND)> step) { g_steps.push_back(std::move(step)); }

  // A library of the given entries taken from the test's noise (each with an audition sample),
  // saved; the current noiseprint is the last one taken and is no entry.
  void MakeLibrary(std::vector<const char*> names)
  {
    CDeHissProgress quiet;
    ASSERT_TRUE(TakeNoisePrint(m_view, quiet));
    CNoisePrintManager library;
    for (const char* name : names) ASSERT_GE(library.Add(name), 0);
    ASSERT_TRUE(library.Save());
  }

  INT_PTR RunManager(BOOL bSource, int nBottom = -1)
  {
    CScriptedManagerDlg dlg(CWnd::FromHandle(m_hOwner));
    dlg.m_nBottom = nBottom;
    if (bSource) {
      dlg.m_pSource = &m_view;
      dlg.m_hSourceWnd = m_hOwner;
    }
    dlg.m_pNotify = CountNotify;
    return dlg.DoModal();
  }

  std::unique_ptr<CProgramFolder> m_pFolder;
  HWND m_hOwner = nullptr;
  CMemoryWaveView m_view{1, 22050, 16};
  COrvaMessageBoxScript m_boxes;
};

// Take, Add, Rename, Remove and Audition follow the loaded print, the combo's selection and the
// source window; choosing an entry makes it the current noiseprint and tells the opener.
TEST_F(NoisePrintDialogTest, ButtonsFollowThePrintAndTheSelection)
{
  // take, add, rename, remove, audition
  Then([](HWND h) {
    EXPECT_EQ(Text(h), "Noiseprint manager");
    EXPECT_EQ(Buttons(h), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_TRUE(ComboItems(h).empty());
    RECT rc;
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.bottom, 600);  // the opener's bottom position
    Click(h, IDOK);
  });
  EXPECT_EQ(RunManager(FALSE, 600), IDOK);
  EXPECT_EQ(FileBytes(m_pFolder->File("orvawin.npl")), (std::vector<BYTE>{0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(CurrentNoisePrintName(), CString("none"));

  MakeLibrary({"Groove", "Hiss"});
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Groove", "Hiss"}));
    EXPECT_EQ(ComboSelection(h), -1);
    EXPECT_EQ(Buttons(h), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(CurrentNoisePrintName(), CString("Anonymous"));
    const int notified = g_nNotified;
    ChooseEntry(h, 1);
    EXPECT_EQ(g_nNotified, notified + 1);
    EXPECT_EQ(Buttons(h), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(CurrentNoisePrintName(), CString("Hiss"));
    EXPECT_EQ(GetNoisePrintLibraryState().m_nCurrentIndex, 1);
    Click(h, IDC_NP_TAKE);
  });
  Then([](HWND h) {
    // A new take is no entry: nothing selected, Rename and Remove off. Its progress window is gone.
    EXPECT_EQ(OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"), nullptr);
    EXPECT_EQ(ComboSelection(h), -1);
    EXPECT_EQ(Buttons(h), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(CurrentNoisePrintName(), CString("Anonymous"));
    EXPECT_EQ(GetNoisePrintLibraryState().m_nCurrentIndex, -1);
    Click(h, IDOK);
  });
  EXPECT_EQ(RunManager(TRUE), IDOK);
  EXPECT_GE(g_nNotified, 2);
}

// Add and Rename ask through the name dialog: an empty name keeps it open, a name longer than a
// print holds is refused there with its message, reserved and taken names are refused by the
// library; Cancel adds nothing.
TEST_F(NoisePrintDialogTest, NamesAreAskedForAndRefused)
{
  MakeLibrary({"Default"});
  const std::string tooLong(40, 'x');
  Then([](HWND h) { Click(h, IDC_NP_ADD); });
  Then([](HWND hName) {
    EXPECT_EQ(Text(hName), "NoisePrint -- Add new");
    EXPECT_EQ(Text(GetDlgItem(hName, IDC_NP_NAME)), "");
    Click(hName, IDOK);  // empty: stays open
  });
  Then([this, tooLong](HWND hName) {
    EXPECT_EQ(Text(hName), "NoisePrint -- Add new");
    EXPECT_TRUE(m_boxes.Boxes().empty());
    TypeName(hName, tooLong.c_str());
  });
  Then([this](HWND hName) {
    EXPECT_EQ(Text(hName), "NoisePrint -- Add new");
    EXPECT_EQ(m_boxes.LastText(), "The name is too long: a noiseprint name holds at most 31 characters.");
    TypeName(hName, "none");
  });
  Then([this](HWND h) {
    EXPECT_EQ(Text(h), "Noiseprint manager");
    EXPECT_EQ(m_boxes.LastText(), "Invalid name.");
    Click(h, IDC_NP_ADD);
  });
  Then([](HWND hName) { TypeName(hName, "DEFAULT"); });
  Then([this](HWND h) {
    EXPECT_EQ(m_boxes.LastText(), "The NoisePrint with this name already exists.");
    Click(h, IDC_NP_ADD);
  });
  Then([](HWND hName) { Click(hName, IDCANCEL); });
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Default"}));
    Click(h, IDC_NP_ADD);
  });
  Then([](HWND hName) { TypeName(hName, "Run-in groove"); });
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Default", "Run-in groove"}));
    EXPECT_EQ(ComboSelection(h), 1);
    EXPECT_EQ(CurrentNoisePrintName(), CString("Run-in groove"));
    Click(h, IDC_NP_RENAME);
  });
  Then([](HWND hName) {
    EXPECT_EQ(Text(hName), "NoisePrint -- Rename");
    Click(hName, IDCANCEL);
  });
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Default", "Run-in groove"}));
    Click(h, IDC_NP_RENAME);
  });
  Then([](HWND hName) { TypeName(hName, "Groove"); });
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Default", "Groove"}));
    EXPECT_EQ(ComboSelection(h), 1);
    Click(h, IDOK);
  });
  EXPECT_EQ(RunManager(FALSE), IDOK);
  CNoisePrintManager saved;
  ASSERT_EQ(saved.GetCount(), 2);
  EXPECT_EQ(saved.GetAt(1)->GetName(), CString("Groove"));
}

// Removing the last entry empties the list; the name shown follows the print-loaded flag, which the
// library clears when it becomes empty. Its audition sample goes with it.
TEST_F(NoisePrintDialogTest, RemovingTheLastEntry)
{
  MakeLibrary({"Hum"});
  ASSERT_TRUE(std::filesystem::exists(m_pFolder->File("1.nps")));
  Then([](HWND h) {
    ChooseEntry(h, 0);
    EXPECT_TRUE(Enabled(h, IDC_NP_REMOVE));
    Click(h, IDC_NP_REMOVE);
  });
  Then([](HWND h) {
    EXPECT_TRUE(ComboItems(h).empty());
    EXPECT_EQ(ComboSelection(h), -1);
    EXPECT_EQ(CurrentNoisePrintName(), CString("none"));
    EXPECT_FALSE(Enabled(h, IDC_NP_RENAME));
    EXPECT_FALSE(Enabled(h, IDC_NP_REMOVE));
    EXPECT_FALSE(Enabled(h, IDC_NP_AUDITION));
    Click(h, IDOK);
  });
  EXPECT_EQ(RunManager(FALSE), IDOK);
  EXPECT_FALSE(std::filesystem::exists(m_pFolder->File("1.nps")));
  EXPECT_EQ(FileBytes(m_pFolder->File("orvawin.npl")), (std::vector<BYTE>{0, 0, 2, 0, 0, 0}));
}

// Export writes the current entry to an ".npt" file; Import reads it back under a new name. A file
// of another kind and a cancelled file dialog change nothing.
TEST_F(NoisePrintDialogTest, ExportThenImportThroughTheDialog)
{
  MakeLibrary({"Shellac"});
  const std::string folder = m_pFolder->File("");
  std::ofstream(m_pFolder->File("song.npt"), std::ios::binary).write("RIFF\0\0\0\0WAVEfmt ", 16);
  COrvaCommonDialogScript files;
  files.Cancel();
  files.Answer(folder, {"shellac.npt"});
  files.Answer(folder, {"song.npt"});
  files.Cancel();
  files.Answer(folder, {"shellac.npt"});
  std::vector<BYTE> exported;
  Then([](HWND h) {
    ChooseEntry(h, 0);
    Click(h, IDC_NP_EXPORT);  // cancelled
  });
  Then([this](HWND h) {
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(m_pFolder->File("shellac.npt")));
    Click(h, IDC_NP_EXPORT);
  });
  Then([this](HWND h) {
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.LastText(), "Noiseprint exported successfuly.");
    EXPECT_EQ(m_boxes.Boxes()[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    Click(h, IDC_NP_IMPORT);  // not a print
  });
  Then([this](HWND h) {
    EXPECT_EQ(m_boxes.LastText(), "This is not a ORVA noiseprint file.");
    EXPECT_EQ(CurrentNoisePrintName(), CString("Shellac"));
    Click(h, IDC_NP_IMPORT);  // cancelled
  });
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Shellac"}));
    Click(h, IDC_NP_IMPORT);
  });
  Then([](HWND hName) {
    EXPECT_EQ(Text(hName), "NoisePrint -- Add new");
    TypeName(hName, "Shellac copy");
  });
  Then([](HWND h) {
    EXPECT_EQ(ComboItems(h), (std::vector<std::string>{"Shellac", "Shellac copy"}));
    EXPECT_EQ(ComboSelection(h), 1);
    // An export file carries no audition sample.
    EXPECT_FALSE(Enabled(h, IDC_NP_AUDITION));
    Click(h, IDOK);
  });
  EXPECT_EQ(RunManager(FALSE), IDOK);

  ASSERT_EQ(files.Dialogs().size(), 5u);
  EXPECT_TRUE(files.Dialogs()[1].bSave);
  EXPECT_EQ(files.Dialogs()[1].title, "Export Noiseprint");
  EXPECT_EQ(files.Dialogs()[1].file, "Shellac");
  EXPECT_EQ(files.Dialogs()[1].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_FALSE(files.Dialogs()[4].bSave);
  EXPECT_EQ(files.Dialogs()[4].title, "Import Noiseprint");

  const std::vector<BYTE> file = FileBytes(m_pFolder->File("shellac.npt"));
  ASSERT_GT(file.size(), 7u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 7), "ORVANPT");
  CNoisePrintManager library;
  ASSERT_EQ(library.GetCount(), 2);
  CNoisePrint original = *library.GetAt(0), copy = *library.GetAt(1);
  copy.SetName("Shellac");
  original.m_raw.bHasSample = copy.m_raw.bHasSample = 0;
  original.m_raw.nSampleNumber = copy.m_raw.nSampleNumber = 0;
  EXPECT_EQ(StreamBytes(original), StreamBytes(copy));
}

// Audition plays the working sample through the wave-out device: the frames written by the file
// device are the sample's. A working sample that has gone is refused and Audition turned off.
TEST_F(NoisePrintDialogTest, AuditionPlaysTheSampleThroughTheDevice)
{
  const std::string played = m_pFolder->File("played.wav");
  OrvaSetAudioBackend(std::make_shared<CFileAudio>(played, "", AudioPace::fast));
  Then([](HWND h) {
    EXPECT_FALSE(Enabled(h, IDC_NP_AUDITION));
    Click(h, IDC_NP_TAKE);
  });
  Then([](HWND h) {
    ASSERT_TRUE(Enabled(h, IDC_NP_AUDITION));
    Click(h, IDC_NP_AUDITION);
  });
  Then([this](HWND h) {
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NP_AUDITION);
    std::filesystem::remove(m_pFolder->File("0.nps"));
    Click(h, IDC_NP_AUDITION);
  });
  Then([this](HWND h) {
    EXPECT_EQ(m_boxes.LastText(), "The audition sample of this noiseprint is missing.");
    EXPECT_FALSE(Enabled(h, IDC_NP_AUDITION));
    Click(h, IDOK);
  });
  // The working sample: the first half second of the block.
  const std::vector<BYTE> sample(m_view.m_frames.begin(), m_view.m_frames.begin() + 2 * 11025);
  EXPECT_EQ(RunManager(TRUE), IDOK);
  const std::vector<BYTE> out = FileBytes(played);
  const std::string text(out.begin(), out.end());
  const size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(std::vector<BYTE>(out.begin() + long(data) + 8, out.end()), sample);
}

// The format fields of the DeNoise dialogs, and the format check before a run.
TEST_F(NoisePrintDialogTest, FormatFieldsAndCompatibility)
{
  HWND hDlg = CreateWindowExA(0, "NoisePrintTestOwner", "Fields", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                              m_hOwner, nullptr, nullptr, nullptr);
  for (int id : {1105, 1110, 1113, 1114, 1115, 1116})
    CreateWindowExA(0, "Static", "old", WS_CHILD | WS_VISIBLE, 0, 20 * (id - 1105), 280, 16, hDlg,
                    (HMENU)(INT_PTR)id, nullptr, nullptr);
  auto field = [hDlg](int id) { return Text(GetDlgItem(hDlg, id)); };

  ShowNoisePrintInfoEx(hDlg);
  for (int id : {1105, 1113, 1114, 1115, 1116}) EXPECT_EQ(field(id), "") << id;
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hDlg, 1110)));

  CDeHissProgress quiet;
  ASSERT_TRUE(TakeNoisePrint(m_view, quiet));
  ShowNoisePrintInfoEx(hDlg);
  EXPECT_EQ(field(1105), "Anonymous");
  EXPECT_EQ(field(1113), "22050 Hz");
  EXPECT_EQ(field(1114), "16 bits/sample");
  EXPECT_EQ(field(1115), "mono");
  EXPECT_EQ(field(1116), "Anonymous:  22050 Hz,16 bits/sample,mono");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, 1110)));
  SetDlgItemTextA(hDlg, 1116, "kept");
  ShowNoisePrintInfo(hDlg);
  EXPECT_EQ(field(1116), "kept");

  struct Case {
    int channels, rate, bits;
    BOOL compatible;
  };
  for (Case c : {Case{2, 22050, 16, TRUE}, Case{1, 44100, 16, FALSE}, Case{1, 22050, 8, FALSE}}) {
    CMemoryWaveView view(c.channels, c.rate, c.bits);
    EXPECT_EQ(IsNoisePrintCompatible(view), c.compatible) << c.channels << " " << c.rate << " " << c.bits;
  }
  DestroyWindow(hDlg);
}

}  // namespace
