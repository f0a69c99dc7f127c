// Every item of the frame's menus, reached with the mouse as a user reaches it, in the states that
// change what the menus offer: no window; two tiled files with the second active, with and without a
// block, with an empty and a full paste buffer; a detection window active. Each item shows the state
// it should (greyed or not); an enabled item is chosen, the dialog it opens is cancelled, and of the
// open files only the active one may change.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "windows/BinaryWnd.h"
#include "windows/ChartInfoDlg.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"

#include <algorithm>
#include <set>

using namespace program_test;

namespace {

// Items that are only looked at: they end the program, close or remove the active file, or start
// something that outlives the command (playback, recording, the help window, a sibling program).
const std::set<UINT> kLookOnly = {ID_FILE_EXIT,
                                  ID_FILE_CLOSE,
                                  ID_FILE_DELETE,
                                  ID_FILE_RENAME,
                                  ID_RECORD,
                                  ID_HELP_INDEX,
                                  ID_HELP_KEYBOARD,
                                  ID_HELP_USING,
                                  ID_HELP_TOUR,
                                  ID_GROUP_NEW,
                                  ID_GROUP_OPEN,
                                  ID_FILE_OPEN_UNDO,
                                  ID_FILE_CREATE_UNDO,
                                  ID_RECORD_CD_WRITER,
                                  1001,
                                  1002,
                                  1003,
                                  1005,
                                  40005,
                                  40036,
                                  40037,
                                  40038,
                                  40057,
                                  208 /* Play */,
                                  40055 /* NoisePrint */,
                                  40109 /* Real-time */};

// Commands that edit the active file in place.
const std::set<UINT> kEdits = {201, 202, 205, 206, 207, 301, 302, 303, 304, 218, 219, 220, 40034, 40040};

using Item = MenuItem;

class EveryMenuItemTest : public ProgramTest {
 protected:
  // The items of the menu bar shown, depth first; the Window menu's list of windows is left out.
  std::vector<Item> Items()
  {
    std::vector<Item> items;
    std::vector<int> path;
    CollectItems(
      ::GetMenu(Frame()->m_hWnd), path, "",
      [&path](HMENU, int, UINT nID) { return nID != 0 && nID < AFX_IDM_FIRST_MDICHILD && path.size() > 1; },
      items);
    return items;
  }

  // Two tiled files, the second active; the first is the source.
  void TwoTiled(int nChannels = 1)
  {
    StartEmpty();
    WriteWav(Path("A.WAV"), nChannels, 20000);
    WriteWav(Path("B.WAV"), nChannels, 20000);
    a = Open(Path("A.WAV"));
    b = Open(Path("B.WAV"));
    ASSERT_TRUE(a && b);
    Frame()->SetSourceWnd(a);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickCaption(b);
    ASSERT_EQ(Active(), b);
    target = b;
    targetPath = Path("B.WAV");
  }
  // Back to the state of the table: other windows closed, the target active, A the source, the
  // target's block as asked.
  void Reset(BOOL bBlock)
  {
    for (CChartWnd* pChart : Frame()->GetCharts())
      if (pChart != a && pChart != b && pChart != target) pChart->SendMessage(WM_CLOSE);
    Pump();
    Frame()->SetSourceWnd(a);
    if (Active() != target) ClickCaption(target);
    if (bool(target->HasBlock()) != bool(bBlock)) {
      if (bBlock)
        DragBlock(target);
      else
        ClickCaption(target), target->SetBlock(0, 0, Redraw::yes);
    }
  }

  // Runs every item of the bar shown; greyed holds the ids expected greyed (others enabled).
  void RunAll(const std::set<UINT>& greyed, BOOL bBlock)
  {
    COrvaMessageBoxScript boxes;
    std::vector<std::string> files = {Path("A.WAV"), Path("B.WAV")};
    if (target != b) files.push_back(targetPath);
    for (const Item& item : Items()) {
      SCOPED_TRACE(item.text + " (" + std::to_string(item.nID) + ")");
      Reset(bBlock);
      std::vector<uint64_t> hashes;
      for (const std::string& file : files) hashes.push_back(HashOf(file));
      BOOL bLook = kLookOnly.count(item.nID) != 0;
      int nState = ChooseMenu(item.path, bLook);
      ASSERT_GE(nState, 0);
      BOOL bGreyed = (nState & (MF_GRAYED | MF_DISABLED)) != 0;
      EXPECT_EQ(bool(bGreyed), greyed.count(item.nID) != 0);
      if (std::getenv("ORVA_MENU_LOG"))
        std::printf("%-60s %5u %s %zu\n", item.text.c_str(), item.nID, bGreyed ? "grey" : "on  ",
                    DialogWatch::seen.size());
      EXPECT_EQ(DialogWatch::incomplete, std::vector<int>{});
      // Only the target's file may change, and only by an edit.
      for (size_t i = 0; i < files.size(); ++i)
        if (files[i] != targetPath || !edits.count(item.nID))
          EXPECT_EQ(HashOf(files[i]), hashes[i]) << files[i];
      ASSERT_TRUE(::IsWindow(a->m_hWnd) && ::IsWindow(b->m_hWnd) && ::IsWindow(target->m_hWnd));
    }
  }

  CWaveWnd* a = nullptr;
  CWaveWnd* b = nullptr;
  // The window the table's commands act on (B, or a detection window), its file and the commands
  // that may change that file.
  CChartWnd* target = nullptr;
  std::string targetPath;
  std::set<UINT> edits = kEdits;
};

const std::set<UINT> kNeedBlock = {202, 203, 207, 40060, 40061};
// Greyed in every state of the table: Select the modified area (nothing modified yet), Set/Remove
// click markers (the markers dialog that Set/Remove markers opened is still up).
const std::set<UINT> kAlwaysGreyed = {221, 40006};
const std::set<UINT> kNeedBuffer = {204, 205, 206, 207, 208};

std::set<UINT> Union(std::set<UINT> a, const std::set<UINT>& b)
{
  a.insert(b.begin(), b.end());
  return a;
}

TEST_F(EveryMenuItemTest, NoWindow)
{
  StartEmpty();
  COrvaMessageBoxScript boxes;
  std::vector<Item> items = Items();
  ASSERT_GT(items.size(), 15u);
  for (const Item& item : items) {
    SCOPED_TRACE(item.text);
    int nState = ChooseMenu(item.path, kLookOnly.count(item.nID) != 0);
    ASSERT_GE(nState, 0);
    EXPECT_FALSE(nState & (MF_GRAYED | MF_DISABLED));
    EXPECT_TRUE(Frame()->GetCharts().empty() || item.nID == ID_FILE_NEW || item.nID == ID_FILE_OPEN);
    for (CChartWnd* pChart : Frame()->GetCharts()) pChart->SendMessage(WM_CLOSE);
    Pump();
  }
}

TEST_F(EveryMenuItemTest, TwoFilesNoBlockEmptyBuffer)
{
  TwoTiled();
  RunAll(Union(Union(kNeedBlock, kNeedBuffer), kAlwaysGreyed), FALSE);
}

TEST_F(EveryMenuItemTest, TwoFilesWithBlockAndFullBuffer)
{
  TwoTiled();
  DragBlock(b);
  ASSERT_TRUE(b->HasBlock());
  // Edit > Copy fills the paste buffer from B's block.
  ChooseCommand(203);
  RunAll(kAlwaysGreyed, TRUE);
}

// The detection window's edits: Cut, the pastes and the bit items change its file.
const std::set<UINT> kDetectionEdits = {
  ID_CHART_UNDO,       ID_CHART_CUT,           ID_CHART_PASTE_OVER,      ID_CHART_PASTE_INSERT,
  ID_CHART_PASTE_FILL, ID_BINARY_SET_IN_BLOCK, ID_BINARY_CLEAR_IN_BLOCK, ID_BINARY_TOGGLE_IN_BLOCK};
// Greyed while the detection window with a block is active: Mute, the marker and local-block
// items, Set/Remove frame, Remove all markers and the Play menu (wave windows only).
const std::set<UINT> kDetectionGreyed = {303,  40077, 40078, 225,  211,   40006, 40035, 1001,
                                         1002, 1003,  40005, 1005, 40037, 40038, 208,   40036};

TEST_F(EveryMenuItemTest, DetectionWindowWithBlock)
{
  TwoTiled();
  {
    CDetFile det;
    ASSERT_TRUE(det.Open(Path("B.DET").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    std::vector<BYTE> flags(20000);
    for (size_t i = 0; i < flags.size(); i += 97) flags[i] = 2;
    ASSERT_EQ(det.Write(flags.data(), int(flags.size())), int(flags.size()));
    det.Close();
  }
  target = Frame()->OpenFile(Path("B.DET").c_str(), TRUE);
  ASSERT_TRUE(target);
  targetPath = Path("B.DET");
  edits = kDetectionEdits;
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(target);
  ASSERT_EQ(Active(), target);
  DragBlock(target);
  ASSERT_TRUE(target->HasBlock());
  RunAll(kDetectionGreyed, TRUE);
}

TEST_F(EveryMenuItemTest, WaveWindowContextMenu)
{
  TwoTiled();
  COrvaMessageBoxScript boxes;
  // Two recent commands: DeClick (its dialog cancelled) and Reverse.
  ChooseCommand(40048);
  ChooseCommand(304);
  const std::vector<UINT> expected = {ID_CHART_RES_1,
                                      ID_CHART_RES_10,
                                      ID_CHART_RES_100,
                                      ID_CHART_RES_1000,
                                      ID_CHART_FIT_TO_SIZE,
                                      0,
                                      ID_CHART_INFO,
                                      0,
                                      304,
                                      40048};
  ClickCaption(b);
  std::vector<std::pair<UINT, int>> items = ContextMenu(b);
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    if (items[i].second & MF_SEPARATOR) continue;
    EXPECT_EQ(items[i].first, expected[i]);
    EXPECT_FALSE(items[i].second & (MF_GRAYED | MF_DISABLED));
    ClickCaption(b);
    uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));
    BOOL bInfo = b->GetInfoBar()->IsWindowVisible();
    ContextMenu(b, int(i));
    // Reverse may change B (it asks first without a block); DeClick opens its dialog from
    // the source window, A.
    if (items[i].first != 40048) EXPECT_EQ(Active(), b);
    EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
    if (items[i].first != 304) EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
    EXPECT_EQ(DialogWatch::seen.size(), items[i].first == 40048 ? 1u : 0u);
    EXPECT_EQ(DialogWatch::incomplete, std::vector<int>{});
    EXPECT_EQ(bool(b->GetInfoBar()->IsWindowVisible()) != bool(bInfo), items[i].first == ID_CHART_INFO);
    const int kResolutions[] = {1, 10, 100, 1000};
    if (i < 4) EXPECT_EQ(b->GetResolution(), kResolutions[i]);
  }
}

}  // namespace
