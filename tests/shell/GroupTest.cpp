// The workspace survives a restart: group files saved and opened through the Group menu, the
// autogroup file written when the program is idle, the setup file written by Options > Hardware;
// damaged group files are refused and change nothing.
#include "ShellTestSupport.h"

#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "shell/GroupFile.h"
#include "shell/HardwareInfoDlg.h"
#include "shell/ProgramSettings.h"
#include "shell/SynchronizationDlg.h"
#include "tests/support/DialogScript.h"
#include "tests/support/FileFaults.h"
#include "core/DetFile.h"
#include "ui/ProgramState.h"
#include "windows/BinaryWnd.h"
#include "windows/WaveWnd.h"

#include <cstring>
#include <map>

namespace {

// What a user sees of a wave window.
struct View {
  // Taken from the normal position of the window placement, so it stays comparable when the window
  // is minimised.
  RECT place;
  BOOL bMinimized;
  std::string caption;
  int nFirst, nCursor, nBlockStart, nBlockEnd, nResolution, nZoom, nBottom;
  std::vector<int> markers;
  // RECT consists of four integers of equal size without padding, so comparing its bytes is the
  // same as comparing its sides.
  bool operator==(const View& o) const
  {
    return std::memcmp(&place, &o.place, sizeof place) == 0 && bMinimized == o.bMinimized &&
           caption == o.caption && nFirst == o.nFirst && nCursor == o.nCursor &&
           nBlockStart == o.nBlockStart && nBlockEnd == o.nBlockEnd && nResolution == o.nResolution &&
           nZoom == o.nZoom && nBottom == o.nBottom && markers == o.markers;
  }
  // GoogleTest finds this function by its argument type and prints both views when they differ. Of
  // the markers it prints just the count, so two views that differ in a marker position alone look
  // the same in the message.
  friend void PrintTo(const View& v, std::ostream* os)
  {
    *os << "(" << v.place.left << "," << v.place.top << "," << v.place.right << "," << v.place.bottom
        << ") min " << v.bMinimized << " \"" << v.caption << "\" first " << v.nFirst << " cursor "
        << v.nCursor << " block " << v.nBlockStart << ".." << v.nBlockEnd << " res " << v.nResolution
        << " zoom " << v.nZoom << " bottom " << v.nBottom << " markers " << v.markers.size();
  }
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
  // can be read right after the call. An existing file is replaced.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class GroupTest : public ShellTest {
 protected:
  // Gives null when the file is refused or its chart is not a wave window. Opening a file that is
  // already open replaces its window, so pointers to the old one must not be used afterwards.
  CWaveWnd* Open(const char* name)
  {
    return dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path(name).c_str(), FALSE));
  }
  // Takes a snapshot keyed by path, so two snapshots compare equal whatever the order of the
  // windows. It holds values and no window pointers and therefore stays usable after a restart.
  std::map<std::string, View> Views()
  {
    std::map<std::string, View> views;
    for (CWaveWnd* pWave : Frame()->GetWaveCharts()) {
      View v{};
      WINDOWPLACEMENT placement{};
      // GetWindowPlacement expects the caller to fill in the length first.
      placement.length = sizeof placement;
      pWave->GetWindowPlacement(&placement);
      v.place = placement.rcNormalPosition;
      v.bMinimized = pWave->IsIconic();
      CString caption;
      pWave->GetWindowText(caption);
      v.caption = (LPCSTR)caption;
      v.nFirst = pWave->GetFirstVisible();
      v.nCursor = pWave->GetCursor();
      v.nBlockStart = pWave->GetBlockStart();
      v.nBlockEnd = pWave->GetBlockEnd();
      v.nResolution = pWave->GetResolution();
      v.nZoom = pWave->GetVerticalZoom();
      v.nBottom = pWave->GetVisibleBottom();
      v.markers = pWave->GetNumberedMarkers();
      views[(LPCSTR)pWave->GetPathName()] = v;
    }
    return views;
  }
  std::string FrameCaption()
  {
    CString s;
    Frame()->GetWindowText(s);
    return (LPCSTR)s;
  }
  // Two wave windows with their own place, view, block, zoom and markers; automatic strip off and
  // synchronisation None, so that each window keeps its own view.
  void MakeWorkspace()
  {
    WriteWav(Path("a.wav"), 2, 30000);
    WriteWav(Path("b.wav"), 1, 9000);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(Start({Path("a.wav")}));
    CWaveWnd* pB = Open("b.wav");
    ASSERT_NE(pB, nullptr);
    CWaveWnd* pA = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("a.wav").c_str()));
    ASSERT_NE(pA, nullptr);
    // Both settings are switched off before the windows are moved and their views set, so that
    // neither can undo or copy what follows.
    Frame()->m_bAutoStrip = FALSE;
    Frame()->RestoreSync(SYNC_NONE);
    pA->MoveWindow(10, 20, 600, 300);
    pB->MoveWindow(40, 330, 500, 250);
    // Later tests count on these numbers: resolution 7, cursor 1500, the block from 1450 to 2100,
    // and cursor 800 in b.wav. A change here has to be carried over to them.
    pA->ApplyResolution(7);
    pA->ScrollToSample(1400, 0);
    pA->SetCursor(1500, CursorMove::redraw);
    pA->SetBlock(1450, 2100, Redraw::yes);
    pA->SetVerticalZoom(4);
    pB->ApplyResolution(3);
    pB->SetCursor(800, CursorMove::redraw | CursorMove::ensureVisible);
    // GetNumberedMarkers gives a reference, so this assignment replaces the marker list of the
    // window itself. Both positions lie within the 9000 frames of b.wav.
    pB->GetNumberedMarkers() = {120, 4500};
    OrvaRunUntilIdle();
  }
};

}  // namespace

TEST_F(GroupTest, SaveAsThenOpenAfterARestartBringsBackTheSameWindowsAndViews)
{
  MakeWorkspace();
  const std::map<std::string, View> before = Views();
  ASSERT_EQ(before.size(), 2u);
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;

  dialogs.Answer(dir.string(), {"work.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  ASSERT_TRUE(std::filesystem::exists(Path("work.dgr")));
  EXPECT_NE(FrameCaption().find("work.dgr"), std::string::npos);
  EXPECT_TRUE(boxes.Boxes().empty());

  // The autogroup file would reopen the windows by itself: it is switched off for this restart.
  Frame()->m_bAutoGroup = FALSE;
  Restart();
  // The restart must begin without charts, or the views compared below could have come from
  // somewhere other than the group file.
  ASSERT_TRUE(Frame()->GetCharts().empty());
  EXPECT_EQ(FrameCaption().find("work.dgr"), std::string::npos);

  dialogs.Answer(dir.string(), {"work.dgr"});
  SendCommand(ID_GROUP_OPEN);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(dialogs.Dialogs().back().title, "Open Group");
  const std::map<std::string, View> after = Views();
  ASSERT_EQ(after.size(), 2u);
  for (const auto& [path, view] : before) {
    // The count is checked first because at() throws for a path that is not there, while this
    // check names the missing path.
    ASSERT_EQ(after.count(path), 1u) << path;
    EXPECT_EQ(after.at(path), view) << path;
  }
  EXPECT_NE(FrameCaption().find("work.dgr"), std::string::npos);
  EXPECT_FALSE(Frame()->m_bAutoStrip);
  // The marks came along: the first window is still the source.
  CWaveWnd* pSource = Frame()->GetSourceWnd();
  ASSERT_NE(pSource, nullptr);
  EXPECT_EQ(std::string(pSource->GetPathName()), Path("a.wav"));
}

TEST_F(GroupTest, ADetectionWindowComesBackWithItsViewBesideTheWaveWindows)
{
  MakeWorkspace();
  WriteWav(Path("c.wav"), 1, 9000);
  // One flag byte for each of the 9000 frames of c.wav. The ten samples from 3000 to 3009 get the
  // value 2, and the cursor set below, 3004, lies among them.
  std::vector<BYTE> flags(9000, 0);
  for (int i = 3000; i < 3010; ++i) flags[size_t(i)] = 2;
  {
    // The inner block ends the use of the detection file before the frame opens it.
    CDetFile det;
    ASSERT_TRUE(det.Open(Path("c.det").c_str(), DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE));
    ASSERT_EQ(det.Write(flags.data(), int(flags.size())), int(flags.size()));
    det.Close();
  }
  auto* pDet = dynamic_cast<CBinaryWnd*>(Frame()->OpenFile(Path("c.det").c_str(), TRUE));
  ASSERT_NE(pDet, nullptr);
  pDet->MoveWindow(60, 100, 520, 260);
  pDet->ApplyResolution(5);
  pDet->ScrollToSample(2500, 0);
  pDet->SetCursor(3004, CursorMove::redraw);
  OrvaRunUntilIdle();
  // The view is copied into plain values because the restart destroys the window behind pDet. The
  // pointer is looked up again after the group is opened.
  const int nFirst = pDet->GetFirstVisible(), nRows = pDet->GetRowCount(), nMask = pDet->GetVisibleBits();
  WINDOWPLACEMENT before{};
  before.length = sizeof before;
  pDet->GetWindowPlacement(&before);
  const std::map<std::string, View> waves = Views();

  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"work.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  Frame()->m_bAutoGroup = FALSE;
  Restart();
  dialogs.Answer(dir.string(), {"work.dgr"});
  SendCommand(ID_GROUP_OPEN);
  EXPECT_TRUE(boxes.Boxes().empty());

  EXPECT_EQ(Views(), waves);
  pDet = dynamic_cast<CBinaryWnd*>(Frame()->FindChildByPath(Path("c.det").c_str()));
  ASSERT_NE(pDet, nullptr);
  WINDOWPLACEMENT after{};
  after.length = sizeof after;
  pDet->GetWindowPlacement(&after);
  // Just the normal position is compared; the rest of the placement structure is not part of what
  // this test promises.
  EXPECT_EQ(std::memcmp(&after.rcNormalPosition, &before.rcNormalPosition, sizeof(RECT)), 0);
  EXPECT_EQ(pDet->GetResolution(), 5);
  EXPECT_EQ(pDet->GetFirstVisible(), nFirst);
  EXPECT_EQ(pDet->GetCursor(), 3004);
  EXPECT_EQ(pDet->GetVisibleBits(), nMask);
  EXPECT_EQ(pDet->GetRowCount(), nRows);
}

TEST_F(GroupTest, DamagedGroupFilesAreRefusedAndChangeNothing)
{
  MakeWorkspace();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"good.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  const std::vector<uint8_t> good = ReadBytes(Path("good.dgr"));
  // Header 3618, block 1048, then the first wave record.
  const size_t nRecord = size_t(CGroupHeader::size) + CGroupRecentBlock::size;
  // The good file has to reach past its first wave record, or the damages below would write
  // outside the vector. nRecord is 3618 + 1048 = 4666.
  ASSERT_GT(good.size(), nRecord + WINDOWSTATE::sizeWave);
  // A window record begins with its own size in 16 bits, low byte first. This confirms that
  // nRecord really points at a record before the cases damage it.
  ASSERT_EQ(good[nRecord] | (good[nRecord + 1] << 8), WINDOWSTATE::sizeWave);

  // Writes a 16-bit value low byte first: 0x00FF becomes the bytes FF 00.
  auto put16 = [](std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  struct Case {
    const char* what;
    // A std::function lets lambdas with and without captures stand in one array. It changes the
    // bytes in place and may also shorten them.
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
    {"short file", [](std::vector<uint8_t>& b) { b.resize(1000); }},
    {"cut inside a record", [&](std::vector<uint8_t>& b) { b.resize(nRecord + 3000); }},
    {"version 15", [&](std::vector<uint8_t>& b) { put16(b, 0, 15); }},
    {"record size 2527", [&](std::vector<uint8_t>& b) { put16(b, nRecord, 2527); }},
    {"record size 7111", [&](std::vector<uint8_t>& b) { put16(b, nRecord, 7111); }},
    {"block size 4096", [&](std::vector<uint8_t>& b) { put16(b, CGroupHeader::offBlockSize, 4096); }},
    {"unterminated group name",
     [](std::vector<uint8_t>& b) {
       // The whole field is filled, so no terminating zero is left in it.
       std::memset(&b[CGroupHeader::offGroupName], 'x', CGroupHeader::textSize);
     }},
    {"unterminated path in a record",
     [&](std::vector<uint8_t>& b) {
       std::memset(&b[nRecord + WINDOWSTATE::offPath], 'x', WINDOWSTATE::textSize);
     }},
    {"DeClick threshold not a number",
     [](std::vector<uint8_t>& b) { std::memset(&b[CGroupHeader::offDeClickParams + 20], 0xFF, 4); }},
    {"undo size 0", [](std::vector<uint8_t>& b) { std::memset(&b[CGroupHeader::offUndoSize], 0, 4); }},
    {"detection record counted but missing",
     [&](std::vector<uint8_t>& b) { put16(b, CGroupHeader::offDetectionCount, 1); }},
    {"marker count beyond the file", [&](std::vector<uint8_t>& b) { put16(b, nRecord + 2760, 30000); }},
  };
  // Everything a group file could change is noted before the loop: views, caption, current folder
  // and a chart colour. Each case is compared with this one state, so a change made by an earlier
  // case would show as well.
  const std::map<std::string, View> before = Views();
  const std::string caption = FrameCaption();
  const std::filesystem::path folder = std::filesystem::current_path();
  const COLORREF background = ChartColors[CHART_BACKGROUND];
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the good file, so the damages do not add up.
    std::vector<uint8_t> bytes = good;
    // A setting the file would change if any of it were taken.
    put16(bytes, CGroupHeader::offColors, 0x00FF);
    c.damage(bytes);
    WriteBytes(Path("bad.dgr"), bytes);
    // The script collects the boxes of the whole test, so the new ones are counted from here.
    const size_t nBoxes = boxes.Boxes().size();
    dialogs.Answer(dir.string(), {"bad.dgr"});
    SendCommand(ID_GROUP_OPEN);
    ASSERT_EQ(boxes.Boxes().size(), nBoxes + 1) << c.what;
    EXPECT_EQ(boxes.Boxes().back().text, "Incorrect setup/group file. Please delete it!\n" + Path("bad.dgr"))
      << c.what;
    EXPECT_EQ(Views(), before) << c.what;
    EXPECT_EQ(FrameCaption(), caption) << c.what;
    EXPECT_EQ(std::filesystem::current_path(), folder) << c.what;
    EXPECT_EQ(ChartColors[CHART_BACKGROUND], background) << c.what;
  }

  // Save as refuses any extension but DGR, and writes nothing.
  dialogs.Answer(dir.string(), {"work.GRP"});
  SendCommand(ID_GROUP_SAVE_AS);
  EXPECT_EQ(boxes.LastText(), "The file must have the DGR extension.");
  EXPECT_FALSE(std::filesystem::exists(Path("work.GRP")));
  EXPECT_EQ(FrameCaption(), caption);
}

TEST_F(GroupTest, AFailedWriteSaysSoAndKeepsTheOldFile)
{
  MakeWorkspace();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"kept.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  const std::vector<uint8_t> old = ReadBytes(Path("kept.dgr"));
  ASSERT_FALSE(old.empty());
  // Opening b.wav again replaces its window, and the cursor moves to 10. The group to be saved
  // thus differs from kept.dgr, and a write that went through would change the bytes.
  Open("b.wav")->SetCursor(10, CursorMove::redraw | CursorMove::ensureVisible);
  {
    // The fault lasts as long as this block, so the checks after it read the disk normally.
    CFileFaults faults(CFileFaults::FullDisk("kept.dgr", 4000));
    // Save uses the name given by Save as before, so no dialog answer is queued.
    SendCommand(ID_GROUP_SAVE);
  }
  EXPECT_EQ(boxes.LastText(), "Disk full.\n" + Path("kept.dgr"));
  EXPECT_EQ(ReadBytes(Path("kept.dgr")), old);
  // No half-written file may stay beside the kept one after the failure.
  EXPECT_FALSE(std::filesystem::exists(Path("kept.dgr.new")));
}

TEST_F(GroupTest, AutogroupIsWrittenAtTheFirstIdleMomentAfterSixMinutesAndRestoresItsWindows)
{
  MakeWorkspace();
  const std::map<std::string, View> before = Views();
  const std::string autogroup = (dir / "home" / "autogrp.dgr").string();
  g_nClockStep = 0;
  const time_t start = app.m_lastAutoSave;
  // Both sides of the limit are tried: 359 seconds after the last save nothing is written, and at
  // 360 seconds, six minutes, the file appears.
  g_nNow = start + 359;
  app.OnIdle(0);
  EXPECT_FALSE(std::filesystem::exists(autogroup));
  g_nNow = start + 360;
  app.OnIdle(0);
  ASSERT_TRUE(std::filesystem::exists(autogroup));

  // The file written while idle is the one read at the next start (nothing is written at this end).
  Frame()->m_bAutoGroup = FALSE;
  // The windows are closed before the restart, so what comes back can be compared with the state
  // written while idle.
  for (CChartWnd* pChart : Frame()->GetCharts()) pChart->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  Restart();
  const std::map<std::string, View> after = Views();
  ASSERT_EQ(after.size(), 2u);
  for (const auto& [path, view] : before) {
    ASSERT_EQ(after.count(path), 1u) << path;
    EXPECT_EQ(after.at(path), view) << path;
  }
}

TEST_F(GroupTest, AutogroupFileDeletedSinceIsNamedAtTheNextStartAndNotCreated)
{
  MakeWorkspace();
  const std::map<std::string, View> before = Views();
  // The file is written directly here, without the clock, while both wave files still exist.
  Frame()->SaveAutoGroup();
  Frame()->m_bAutoGroup = FALSE;
  for (CChartWnd* pChart : Frame()->GetCharts()) pChart->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(std::filesystem::remove(Path("b.wav")));

  // The script is set up before the restart because the message about the missing file comes up
  // during the start itself.
  COrvaMessageBoxScript boxes;
  Restart();
  EXPECT_FALSE(std::filesystem::exists(Path("b.wav")));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            Path("b.wav") + "\nFile not found.\nPlease verify the correct file name was given.");
  // One missing file does not stop the rest: a.wav comes back with its whole view.
  const std::map<std::string, View> after = Views();
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(after.count(Path("a.wav")), 1u);
  EXPECT_EQ(after.at(Path("a.wav")), before.at(Path("a.wav")));
}

TEST_F(GroupTest, HardwareDeviceChangeIsKeptInTheSetupFileAcrossARestart)
{
  ASSERT_TRUE(Start());
  // -1 stands for the wave mapper, the first entry of the list. An entry's device number is its
  // list position minus one, so selecting position 1 gives device 0 below.
  ASSERT_EQ(Frame()->m_nPlayDevice, -1);
  const std::string setup = (dir / "home" / "orvawin.stp").string();
  COrvaMessageBoxScript boxes;
  {
    // The steps are queued before the command, because the dialog runs inside SendCommand and the
    // test regains control when it has closed.
    CDialogScript script;
    script.Then(IDD_HARDWARE_INFO, [](HWND hDlg) {
      // The first device after the wave mapper.
      SendDlgItemMessageA(hDlg, IDC_HARDWARE_PLAY, CB_SETCURSEL, 1, 0);
      CDialogScript::Press(hDlg, IDOK);
    });
    SendCommand(ID_OPTIONS_HARDWARE);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_TRUE(std::filesystem::exists(setup));
  // A setup file is a header and a recent-file block without window records: 3618 + 1048 = 4666
  // bytes.
  EXPECT_EQ(ReadBytes(setup).size(), size_t(CGroupHeader::size) + CGroupRecentBlock::size);

  Restart();
  EXPECT_EQ(Frame()->m_nPlayDevice, 0);

  // A second change asks before replacing the setup file; No keeps it.
  const std::vector<uint8_t> kept = ReadBytes(setup);
  boxes.Answer(IDNO);
  {
    CDialogScript script;
    script.Then(IDD_HARDWARE_INFO, [](HWND hDlg) {
      // Position 0 differs from the stored choice, so a file written in spite of the No would not
      // match the kept bytes.
      SendDlgItemMessageA(hDlg, IDC_HARDWARE_PLAY, CB_SETCURSEL, 0, 0);
      CDialogScript::Press(hDlg, IDOK);
    });
    SendCommand(ID_OPTIONS_HARDWARE);
  }
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Overwrite the current setup file?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "OrvaWin");
  EXPECT_EQ(ReadBytes(setup), kept);
}

TEST_F(GroupTest, SetupFileKeepsTheDefaultNamesAndRecentFilesOfTheRun)
{
  // A setup file stores names and recent files, but loading it takes neither.
  WriteWav(Path("a.wav"), 1, 500);
  ASSERT_TRUE(Start({Path("a.wav")}));
  Frame()->SetDefaultNames(Path("stored.wav").c_str());
  // A value unlike the default of 40000, so the last check can tell a stored size from a reset
  // one.
  Frame()->m_nUndoSize = 12345;
  Frame()->m_bFullPathNames = FALSE;
  Frame()->m_bAutoGroup = FALSE;
  ASSERT_TRUE(Frame()->SaveSetup());
  Restart();
  EXPECT_EQ(std::string(Frame()->m_strDefaultWaveName), "RENOV.WAV");
  EXPECT_TRUE(Frame()->m_recentFiles.empty());
  // This setting does come from the file, which shows that the file was read at all and that the
  // names above were left out on purpose.
  EXPECT_FALSE(Frame()->m_bFullPathNames);
  // With the autogroup setting off the undo size goes back to its default.
  EXPECT_FALSE(Frame()->m_bAutoGroup);
  EXPECT_EQ(Frame()->GetUndoLength(), 40000);
}

TEST_F(GroupTest, OlderGroupFilesOpenTheirWindowsAndLeaveNewerSettingsAlone)
{
  // A version-16 file: the 1570-byte header, no recent-file block, no marker data after the records;
  // one window minimised, the other maximised.
  MakeWorkspace();
  CWaveWnd* pA = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("a.wav").c_str()));
  CWaveWnd* pB = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("b.wav").c_str()));
  // The older layout has no marker data after its records, so b.wav must not bring any into the
  // file that is cut down below.
  pB->GetNumberedMarkers().clear();
  pB->ShowWindow(SW_MINIMIZE);
  Frame()->MDIActivate(pA);
  Frame()->MDIMaximize(pA);
  OrvaRunUntilIdle();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"new.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  std::vector<uint8_t> bytes = ReadBytes(Path("new.dgr"));
  // Cuts from byte 1570 up to byte 4666, the end of the recent-file block. The window records then
  // follow the shorter header directly.
  bytes.erase(bytes.begin() + CGroupHeader::sizeOld,
              bytes.begin() + CGroupHeader::size + CGroupRecentBlock::size);
  // The version is stored low byte first, so these two bytes make it 16.
  bytes[0] = 16;
  bytes[1] = 0;
  WriteBytes(Path("old.dgr"), bytes);

  Frame()->m_bAutoGroup = FALSE;
  Restart();
  // Both values are set after the restart and before opening. Device 5 differs from the -1 of a
  // fresh start, so a reset by the older file would be noticed.
  Frame()->m_nPlayDevice = 5;
  Frame()->m_bPlayAndShow = TRUE;
  dialogs.Answer(dir.string(), {"old.dgr"});
  SendCommand(ID_GROUP_OPEN);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The restart destroyed the earlier windows, so both pointers are looked up again.
  pA = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("a.wav").c_str()));
  pB = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("b.wav").c_str()));
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pB, nullptr);
  EXPECT_TRUE(pB->IsIconic());
  EXPECT_TRUE(pA->IsZoomed());
  EXPECT_EQ(Frame()->GetActiveChart(), pA);
  EXPECT_EQ(pA->GetResolution(), 7);
  EXPECT_EQ(pA->GetBlockStart(), 1450);
  // Fields of versions 17 and later stay as they were.
  EXPECT_EQ(Frame()->m_nPlayDevice, 5);
  EXPECT_TRUE(Frame()->m_bPlayAndShow);
}

TEST(WindowStateRecord, OlderRecordsMoveTheirTypePartsToTheCurrentPlaces)
{
  // The target is filled with 0xEE, so a field that the upgrade forgets to set cannot pass as 0 or
  // -1.
  std::vector<BYTE> old(WINDOWSTATE::sizeMax, 0), now(WINDOWSTATE::sizeMax, 0xEE);
  // Neighbouring bytes differ and the pattern repeats after 256 bytes, so a part copied from a
  // slightly wrong place is noticed. 700 is where the last moved part ends, 636 + 64.
  for (int i = 0; i < 700; ++i) old[i] = BYTE(i * 7 + 1);
  // The 13 bytes are the twelve characters and the terminating zero.
  std::memcpy(&old[WINDOWSTATE::offVersionText], "VERSION 2.0 ", 13);
  ASSERT_FALSE(WINDOWSTATE::IsCurrentVersion(old.data()));
  UpgradeWaveWindowRecord(now.data(), old.data());
  EXPECT_EQ(std::memcmp(&now[0], &old[0], 480), 0);
  EXPECT_EQ(WINDOWSTATE::Get16(&now[480]), 1);  // record version
  EXPECT_EQ(WINDOWSTATE::Get16(&now[482]), 0);  // not maximised
  struct {
    // The parts follow one another without a gap from 480 to 700, and each moves up by 2048: 480
    // to 2528, 636 to 2684.
    int nFrom, nTo, nSize;
  } moves[] = {{480, 2528, 2}, {482, 2530, 12}, {494, 2542, 14}, {508, 2556, 128}, {636, 2684, 64}};
  for (const auto& m : moves) EXPECT_EQ(std::memcmp(&now[m.nTo], &old[m.nFrom], m.nSize), 0) << m.nFrom;
  // The moved parts end at 2684 + 64 = 2748. The fields from there on have no source in the older
  // record and get fixed starting values.
  EXPECT_EQ(WINDOWSTATE::Get32(&now[2748]), -1);
  EXPECT_EQ(WINDOWSTATE::Get32(&now[2752]), -1);
  EXPECT_EQ(WINDOWSTATE::Get32(&now[2756]), 0);
  EXPECT_EQ(WINDOWSTATE::Get32(&now[2760]), 0);
  EXPECT_EQ(GetWaveExtraCount(now.data()), 0);

  // A detection record: rows 3, visible mask 6, edit mask 2.
  std::vector<BYTE> det(WINDOWSTATE::sizeMax, 0), detNow(WINDOWSTATE::sizeMax, 0);
  // Three 16-bit values, low byte first. In a detection record the part from 480 goes to 5056 and
  // not to the place of the wave part.
  const BYTE part[] = {3, 0, 6, 0, 2, 0};
  std::memcpy(&det[480], part, sizeof part);
  WINDOWSTATE::CopyFrom(detNow.data(), det.data());
  EXPECT_EQ(std::memcmp(&detNow[5056], part, sizeof part), 0);
}

TEST_F(GroupTest, ChartColoursOfAGroupFileRepaintTheCharts)
{
  // A silent wave draws a flat line, so most of the chart shows the background colour that is
  // counted.
  WriteWav(Path("quiet.wav"), 1, 16, 22050, 4000, [](int, int) { return int16_t(0); });
  ASSERT_TRUE(Start({Path("quiet.wav")}));
  CChartWnd* pChart = Frame()->GetActiveChart();
  ASSERT_NE(pChart, nullptr);
  COLORREF saved[CHART_COLOR_COUNT];
  GetColorSettings(saved);
  // Screen pixels are 0x00RRGGBB, colours 0x00BBGGRR.
  auto onScreen = [](COLORREF c) {
    // Swaps red and blue: navy is 0x00800000 as a colour and 0x00000080 on the screen.
    return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
  };
  // Samples every third pixel in both directions, about one in nine, and compares what is really
  // on the screen. The comparison adds 1 or 0 to the count.
  auto count = [&](COLORREF c) {
    CRect client;
    pChart->GetClientRect(&client);
    int n = 0;
    for (int y = 0; y < client.bottom; y += 3)
      for (int x = 0; x < client.right; x += 3) {
        POINT p{x, y};
        pChart->ClientToScreen(&p);
        n += OrvaScreenPixel(p.x, p.y) == onScreen(c);
      }
    return n;
  };
  const COLORREF navy = RGB(0, 0, 128);
  const int nBackground = count(saved[CHART_BACKGROUND]);
  ASSERT_GT(nBackground, 100);
  ASSERT_EQ(count(navy), 0);

  COLORREF colors[CHART_COLOR_COUNT];
  std::copy(saved, saved + CHART_COLOR_COUNT, colors);
  colors[CHART_BACKGROUND] = navy;
  // The navy background is set just long enough to be written into the group file and is taken
  // back before reading, so that the repaint must come from ReadGroup.
  SetColorSettings(colors);
  ASSERT_TRUE(Frame()->WriteGroup(Path("navy.dgr").c_str()));
  SetColorSettings(saved);
  OrvaRunUntilIdle();
  EXPECT_EQ(count(navy), 0);

  ASSERT_TRUE(Frame()->ReadGroup(Path("navy.dgr").c_str()));
  OrvaRunUntilIdle();
  // Reading a group can replace the windows, so the chart is fetched again; the count lambda uses
  // the new pointer through its reference capture.
  pChart = Frame()->GetActiveChart();
  ASSERT_NE(pChart, nullptr);
  EXPECT_EQ(ChartColors[CHART_BACKGROUND], navy);
  // A tenth is allowed for small differences in the drawing: with 1000 background points before,
  // 900 navy ones are enough.
  EXPECT_GE(count(navy), nBackground * 9 / 10);
  // The colours are shared by the whole program, so they are put back for the tests that follow.
  SetColorSettings(saved);
}

TEST_F(GroupTest, AFileThatBecameShorterReopensWithItsViewHeldInsideIt)
{
  MakeWorkspace();
  // The group is written once, while a.wav has 30000 frames with the cursor at 1500 and the block
  // from 1450 to 2100. Both cases read this same file.
  ASSERT_TRUE(Frame()->WriteGroup(Path("work.dgr").c_str()));
  struct {
    int nFrames;
    int nCursor, nBlockStart, nBlockEnd;
  } cases[] = {
    {1800, 1500, 1450, 1799},  // the block is cut at the last sample
    {1000, 999, -1, -1},       // the block started beyond the end: dropped; the cursor on the last sample
  };
  COrvaMessageBoxScript boxes;
  for (const auto& c : cases) {
    // Answers the question of Group > New, which closes the windows before a.wav is replaced by a
    // shorter file.
    boxes.Answer(IDNO);
    SendCommand(ID_GROUP_NEW);
    WriteWav(Path("a.wav"), 2, c.nFrames);
    ASSERT_TRUE(Frame()->ReadGroup(Path("work.dgr").c_str()));
    auto* pA = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("a.wav").c_str()));
    ASSERT_NE(pA, nullptr) << c.nFrames;
    EXPECT_EQ(pA->GetCursor(), c.nCursor) << c.nFrames;
    EXPECT_EQ(pA->GetBlockStart(), c.nBlockStart) << c.nFrames;
    EXPECT_EQ(pA->GetBlockEnd(), c.nBlockEnd) << c.nFrames;
    // The first visible sample must also lie inside the file: the stored 1400 is beyond the end
    // when 1000 frames are left.
    EXPECT_LT(pA->GetFirstVisible(), c.nFrames) << c.nFrames;
  }
}

TEST_F(GroupTest, GroupNewAsksThenClosesEveryWindowAndForgetsTheGroupName)
{
  MakeWorkspace();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"work.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  // Gives the default names a value of their own, so that their return to RENOV.WAV at the end can
  // be seen.
  Frame()->SetDefaultNames(Path("b.wav").c_str());

  // Cancel stops the whole command: both windows stay open.
  boxes.Answer(IDCANCEL);
  SendCommand(ID_GROUP_NEW);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Do you want to save changes to the current group?");
  EXPECT_EQ(Frame()->GetCharts().size(), 2u);

  // Yes saves the named group first.
  Frame()->GetWaveCharts()[0]->SetCursor(42, CursorMove::redraw | CursorMove::ensureVisible);
  const std::vector<uint8_t> saved = ReadBytes(Path("work.dgr"));
  boxes.Answer(IDYES);
  SendCommand(ID_GROUP_NEW);
  // The cursor moved to 42 after the last save, so different bytes prove that Yes wrote the group
  // again.
  EXPECT_NE(ReadBytes(Path("work.dgr")), saved);
  EXPECT_TRUE(Frame()->GetCharts().empty());
  EXPECT_NE(FrameCaption().find("NoName.dgr"), std::string::npos);
  EXPECT_EQ(std::string(Frame()->m_strDefaultWaveName), "RENOV.WAV");
}

TEST_F(GroupTest, OpeningAGroupMaySaveTheCurrentOneUnderItsOwnNameFirst)
{
  MakeWorkspace();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"other.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  // Both files hold the same workspace at first. current.dgr is saved last and is therefore the
  // name the current group goes to.
  const std::vector<uint8_t> other = ReadBytes(Path("other.dgr"));
  dialogs.Answer(dir.string(), {"current.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  Frame()->m_bAskBeforeReopen = TRUE;
  CWaveWnd* pB = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("b.wav").c_str()));
  // This cursor comes after both saves. 4321 must turn up in current.dgr, while other.dgr keeps
  // the 800 set by MakeWorkspace.
  pB->SetCursor(4321, CursorMove::redraw | CursorMove::ensureVisible);

  boxes.Answer(IDYES);
  dialogs.Answer(dir.string(), {"other.dgr"});
  SendCommand(ID_GROUP_OPEN);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Do you want to save the current group?");
  // The current group went to its own file; the chosen one was read and left as it was.
  CGroupImage saved;
  // The file is read into an image without opening its windows, so its records can be checked
  // while the other group is on the screen.
  ASSERT_TRUE(ReadGroupImage(Path("current.dgr").c_str(), saved, TRUE));
  BOOL bFound = FALSE;
  for (const CGroupRecord& record : saved.records)
    if (std::string(record.GetPath()) == Path("b.wav")) {
      bFound = TRUE;
      EXPECT_EQ(WINDOWSTATE::Get32(record.state.data() + WINDOWSTATE::offCursor), 4321);
    }
  // Without this check the test would pass if the file held no record for b.wav, since the loop
  // would then compare nothing.
  EXPECT_TRUE(bFound);
  EXPECT_EQ(ReadBytes(Path("other.dgr")), other);
  pB = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("b.wav").c_str()));
  ASSERT_NE(pB, nullptr);
  // 800 is the value stored in other.dgr. 4321 here would mean that the window had kept its state
  // or that the wrong file was read.
  EXPECT_EQ(pB->GetCursor(), 800);
  EXPECT_NE(FrameCaption().find("other.dgr"), std::string::npos);
}

TEST_F(GroupTest, OpenBringsBackTheCursorsOfSynchronisedWindowsOfDifferentLengths)
{
  // Full synchronisation: restoring one window must not move the cursor of another.
  WriteWav(Path("long.wav"), 1, 60000);
  WriteWav(Path("short.wav"), 1, 9000);
  ASSERT_TRUE(Start({Path("long.wav")}));
  Frame()->RestoreSync(SYNC_FULL);
  CWaveWnd* pShort = Open("short.wav");
  ASSERT_NE(pShort, nullptr);
  CWaveWnd* pLong = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("long.wav").c_str()));
  ASSERT_NE(pLong, nullptr);
  Frame()->MDIActivate(pLong);
  OrvaRunUntilIdle();
  // 45000 lies far beyond the 9000 frames of short.wav, so the two windows cannot share one cursor
  // position. Restoring them in turn must still give both their own values.
  pLong->SetCursor(45000, CursorMove::redraw | CursorMove::ensureVisible);
  OrvaRunUntilIdle();
  const std::map<std::string, View> before = Views();
  // Confirms that the starting state has the distant cursor; otherwise the comparison after
  // opening would prove little.
  ASSERT_EQ(before.at(Path("long.wav")).nCursor, 45000);

  COrvaCommonDialogScript dialogs;
  dialogs.Answer(dir.string(), {"sync.dgr"});
  SendCommand(ID_GROUP_SAVE_AS);
  Frame()->m_bAutoGroup = FALSE;
  Restart();
  dialogs.Answer(dir.string(), {"sync.dgr"});
  SendCommand(ID_GROUP_OPEN);
  const std::map<std::string, View> after = Views();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after.at(Path("long.wav")).nCursor, before.at(Path("long.wav")).nCursor);
  EXPECT_EQ(after.at(Path("short.wav")).nCursor, before.at(Path("short.wav")).nCursor);
}
