// File > Open moving between folders as a user does (double click and Enter open a folder, Backspace
// and Up One Level go up, the Look in combo and a typed name go anywhere in the chain), the Details
// view's columns, Create New Folder naming the folder in its place in the list, and files deleted
// with the Delete button leaving the list.
#include "ProgramTestSupport.h"

#include "platform/user/CommDlg.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "tests/support/DialogScript.h"
#include "windows/DeleteFileDlg.h"
#include "windows/FilePrompts.h"

using namespace program_test;

namespace {

class OpenDialogFoldersTest : public ProgramTest {
 protected:
  // The program runs in work/: A.WAV, notes.txt and songs/ (SONG.WAV and deep/).
  void SetUp() override
  {
    ProgramTest::SetUp();
    StartEmpty();
    std::filesystem::create_directories(dir / "work/songs/deep");
    WriteWav(Path("work/A.WAV"), 1, 3000);
    WriteWav(Path("work/songs/SONG.WAV"), 2, 5000);
    std::fclose(std::fopen(Path("work/notes.txt").c_str(), "wb"));
    std::filesystem::current_path(dir / "work");
  }

  // The Open dialog that the program's buttons (the hook's child) sit in, or NULL.
  static HWND OpenDialog()
  {
    HWND hButtons = OrvaFindDialog(IDD_OPEN_BUTTONS);
    return hButtons ? ::GetParent(hButtons) : nullptr;
  }
  static std::string Folder(HWND hDlg)
  {
    char text[1024] = "";
    CommDlg_OpenSave_GetFolderPath(hDlg, text, sizeof text);
    return text;
  }
  // Ready when the Open dialog shows that folder.
  static std::function<bool()> In(const std::filesystem::path& folder)
  {
    return [folder] { return OpenDialog() && Folder(OpenDialog()) == folder.string(); };
  }
  static HWND List(HWND hDlg) { return ::GetDlgItem(hDlg, lst2); }
  static std::vector<std::string> Entries(HWND hDlg)
  {
    std::vector<std::string> names;
    for (int i = 0, n = int(::SendMessageA(List(hDlg), LB_GETCOUNT, 0, 0)); i < n; ++i) {
      char text[260] = "";
      ::SendMessageA(List(hDlg), LB_GETTEXT, WPARAM(i), (LPARAM)text);
      names.push_back(text);
    }
    return names;
  }
  // The screen rectangle of the list's entry with that name (empty when there is none).
  static RECT EntryRect(HWND hDlg, const std::string& name)
  {
    std::vector<std::string> names = Entries(hDlg);
    auto at = std::find(names.begin(), names.end(), name);
    RECT rc = {};
    if (at == names.end()) return rc;
    ::SendMessageA(List(hDlg), LB_GETITEMRECT, WPARAM(at - names.begin()), (LPARAM)&rc);
    ::MapWindowPoints(List(hDlg), nullptr, (POINT*)&rc, 2);
    return rc;
  }
  // A point on the entry's name.
  static POINT OnName(HWND hDlg, const std::string& name)
  {
    RECT rc = EntryRect(hDlg, name);
    return POINT{rc.left + 30, (rc.top + rc.bottom) / 2};
  }
  static void Click(HWND hDlg, int nID)
  {
    POINT p = OrvaClientCenter(::GetDlgItem(hDlg, nID));
    OrvaClick(p.x, p.y);
  }
  // The box naming a new folder, over the list, or NULL.
  static HWND NameBox(HWND hDlg) { return hDlg ? OrvaFindWindow(List(hDlg), "Edit", nullptr) : nullptr; }
};

TEST_F(OpenDialogFoldersTest, FoldersOpenByDoubleClickAndEnterAndCloseByBackspaceUpAndLookIn)
{
  const std::filesystem::path work = dir / "work", songs = work / "songs";
  std::vector<std::string> inWork, inSongs, chain;
  CDialogScript script;
  script
    .Then(IDD_OPEN_BUTTONS,
          [&](HWND) {
            HWND hDlg = OpenDialog();
            inWork = Entries(hDlg);
            POINT p = OnName(hDlg, "songs");
            OrvaDoubleClick(p.x, p.y);
          })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        HWND hDlg = OpenDialog();
        inSongs = Entries(hDlg);
        POINT p = OnName(hDlg, "deep");
        OrvaClick(p.x, p.y);
        OrvaPressKey(VK_RETURN);
      },
      In(songs))
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        OrvaPressKey(VK_BACK);  // the list kept the focus
      },
      In(songs / "deep"))
    .Then(
      IDD_OPEN_BUTTONS, [&](HWND) { Click(OpenDialog(), ORVA_IDC_UP_FOLDER); }, In(songs))
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        HWND hDlg = OpenDialog();
        HWND hChain = ::GetDlgItem(hDlg, cmb2);
        for (int i = 0, n = int(::SendMessageA(hChain, CB_GETCOUNT, 0, 0)); i < n; ++i) {
          char text[260] = "";
          ::SendMessageA(hChain, CB_GETLBTEXT, WPARAM(i), (LPARAM)text);
          chain.push_back(text);
        }
        // The Look in combo, one folder up.
        Click(hDlg, cmb2);
        OrvaPressKey(VK_UP);
        OrvaPressKey(VK_RETURN);
      },
      In(work))
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        HWND hDlg = OpenDialog();
        Click(hDlg, edt1);
        OrvaType("work\n");
      },
      In(dir))
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        POINT p = OnName(OpenDialog(), "songs");
        OrvaDoubleClick(p.x, p.y);
      },
      In(work))
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        POINT p = OnName(OpenDialog(), "SONG.WAV");
        OrvaDoubleClick(p.x, p.y);
      },
      In(songs));
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);

  EXPECT_EQ(script.Done(), 8u);
  EXPECT_EQ(inWork, (std::vector<std::string>{"songs", "A.WAV"})) << "folders first, then the wave files";
  EXPECT_EQ(inSongs, (std::vector<std::string>{"deep", "SONG.WAV"}));
  ASSERT_GE(chain.size(), 3u) << "the Look in combo holds the chain from the root";
  EXPECT_EQ(chain.front(), "/");
  EXPECT_EQ(std::vector<std::string>(chain.end() - 2, chain.end()),
            (std::vector<std::string>{dir.filename().string(), "work"}));
  CChartWnd* pChart = Active();
  ASSERT_TRUE(pChart);
  EXPECT_EQ(std::string(pChart->GetPathName()), (songs / "SONG.WAV").string());
  EXPECT_EQ(std::filesystem::current_path(), songs) << "the current folder is left at the chosen file's";
}

// The first and last columns of a colour's pixels in a screen row between two columns.
std::pair<int, int> InkSpan(int y, int left, int right, DWORD color)
{
  std::pair<int, int> span{-1, -1};
  for (int x = left; x < right; ++x)
    if (OrvaScreenPixel(x, y) == color) {
      if (span.first < 0) span.first = x;
      span.second = x;
    }
  return span;
}

bool InkIn(const RECT& rc, DWORD color)
{
  for (int y = rc.top; y < rc.bottom; ++y)
    if (InkSpan(y, rc.left, rc.right, color).first >= 0) return true;
  return false;
}

TEST_F(OpenDialogFoldersTest, DetailsViewShowsSizeTypeAndDateUnderAHeader)
{
  // Whether each cell (Name, Size, Type, Modified) of the folder's and the file's rows holds text.
  std::vector<bool> folderCells, fileCells;
  size_t edges = 0;
  int sizeRight = -1, sizeCellRight = 0;
  bool headerAfterList = true;
  std::string png = (dir / "details.png").string();
  CDialogScript script;
  script.Then(IDD_OPEN_BUTTONS, [&](HWND) { Click(OpenDialog(), ORVA_IDC_DETAILS_VIEW); })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        HWND hDlg = OpenDialog();
        OrvaRunUntilIdle();
        OrvaSaveScreen(png.c_str());
        RECT header;
        ::GetWindowRect(::GetDlgItem(hDlg, ORVA_IDC_DETAILS_HEADER), &header);
        // The dark outer edge closes each cell on the right, below the white top line.
        std::vector<int> right;
        for (int x = header.left; x < header.right; ++x)
          if (OrvaScreenPixel(x, header.top + 1) == 0x000000) right.push_back(x);
        edges = right.size();
        if (edges != 4) return;
        for (auto [name, cells] : {std::pair{"songs", &folderCells}, std::pair{"A.WAV", &fileCells}}) {
          RECT row = EntryRect(hDlg, name);
          for (size_t c = 0; c < 4; ++c) {
            RECT cell = {c ? right[c - 1] + 1 : row.left, row.top, right[c], row.bottom};
            cells->push_back(InkIn(cell, 0x000000));
          }
        }
        RECT row = EntryRect(hDlg, "A.WAV");
        for (int y = row.top; y < row.bottom; ++y)
          sizeRight = std::max(sizeRight, InkSpan(y, right[0] + 1, right[1], 0x000000).second);
        sizeCellRight = right[1];
        Click(hDlg, ORVA_IDC_LIST_VIEW);
      },
      [] { return OpenDialog() && ::IsWindowVisible(::GetDlgItem(OpenDialog(), ORVA_IDC_DETAILS_HEADER)); })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        HWND hDlg = OpenDialog();
        headerAfterList = ::IsWindowVisible(::GetDlgItem(hDlg, ORVA_IDC_DETAILS_HEADER));
        Click(hDlg, IDCANCEL);
      },
      [] { return OpenDialog() && !::IsWindowVisible(::GetDlgItem(OpenDialog(), ORVA_IDC_DETAILS_HEADER)); });
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);

  ASSERT_TRUE(script.Finished());
  EXPECT_FALSE(headerAfterList) << "List hides the header";
  ASSERT_EQ(edges, 4u) << "Name, Size, Type and Modified; see " << png;
  EXPECT_EQ(folderCells, (std::vector<bool>{true, false, true, true})) << "a folder has no size";
  EXPECT_EQ(fileCells, (std::vector<bool>{true, true, true, true}));
  EXPECT_GT(sizeRight, sizeCellRight - 12) << "the size stands at the right of its cell";
}

TEST_F(OpenDialogFoldersTest, NewFolderIsNamedInItsPlaceAndOnlyInsideTheFolderShown)
{
  const std::filesystem::path work = dir / "work";
  std::string offered, selected;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_OPEN_BUTTONS, [&](HWND) { Click(OpenDialog(), ORVA_IDC_NEW_FOLDER); })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        char text[260] = "";
        ::GetWindowTextA(NameBox(OpenDialog()), text, sizeof text);
        offered = text;
        OrvaType("Takes\n");
      },
      [] { return NameBox(OpenDialog()) != nullptr; })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        HWND hDlg = OpenDialog();
        int i = int(::SendMessageA(List(hDlg), LB_GETCURSEL, 0, 0));
        char text[260] = "";
        ::SendMessageA(List(hDlg), LB_GETTEXT, WPARAM(i), (LPARAM)text);
        selected = text;
        Click(hDlg, ORVA_IDC_NEW_FOLDER);
      },
      [&] { return std::filesystem::exists(work / "Takes") && !NameBox(OpenDialog()); })
    .Then(
      IDD_OPEN_BUTTONS, [&](HWND) { OrvaType("../Out\n"); }, [] { return NameBox(OpenDialog()) != nullptr; })
    .Then(
      IDD_OPEN_BUTTONS, [&](HWND) { Click(OpenDialog(), ORVA_IDC_NEW_FOLDER); },
      [] { return OpenDialog() && !NameBox(OpenDialog()); })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        OrvaType("Mixes");  // and Cancel closes the dialog with the box open
        Click(OpenDialog(), IDCANCEL);
      },
      [] { return NameBox(OpenDialog()) != nullptr; });
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);

  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(offered, "New Folder");
  EXPECT_EQ(selected, "Takes") << "the new folder is selected under its name";
  EXPECT_TRUE(std::filesystem::is_directory(work / "Takes"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Out"));
  EXPECT_FALSE(std::filesystem::exists(work / "Out"));
  EXPECT_TRUE(std::filesystem::is_directory(work / "New Folder"))
    << "the refused name leaves the folder made";
  EXPECT_TRUE(std::filesystem::is_directory(work / "Mixes")) << "the name typed is kept";
  EXPECT_FALSE(std::filesystem::exists(work / "New Folder (2)"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.LastText().find("cannot contain"), std::string::npos) << boxes.LastText();
}

// Names typed with "." and ".." open the file they lead to under its own path: the window's path and
// caption hold neither, as when the file is chosen from the list or named on the command line.
TEST_F(OpenDialogFoldersTest, TypedNamesWithDotsOpenUnderTheFilesOwnPath)
{
  const std::filesystem::path work = dir / "work";
  struct {
    const char* typed;
    std::filesystem::path opened;
  } rows[] = {{"songs/../A.WAV", work / "A.WAV"}, {"./songs/./SONG.WAV", work / "songs/SONG.WAV"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    std::filesystem::current_path(work);
    CDialogScript script;
    script.Then(IDD_OPEN_BUTTONS, [&](HWND) {
      Click(OpenDialog(), edt1);
      OrvaType((std::string(row.typed) + "\n").c_str());
    });
    ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
    ASSERT_TRUE(script.Finished());
    CChartWnd* pChart = Active();
    ASSERT_TRUE(pChart);
    EXPECT_EQ(std::string(pChart->GetPathName()), row.opened.string());
    char caption[512] = "";
    ::GetWindowTextA(pChart->GetParentFrame() ? pChart->GetParentFrame()->m_hWnd : pChart->m_hWnd, caption,
                     sizeof caption);
    EXPECT_EQ(std::string(caption).find("/."), std::string::npos) << caption;
  }
  EXPECT_EQ(Frame()->GetCharts().size(), 2u);
}

// File > Save as names its type list "Save as type:", where File > Open says "Files of type:".
TEST_F(OpenDialogFoldersTest, SaveDialogNamesItsTypesSaveAsType)
{
  CWaveWnd* pWave = Open(Path("work/A.WAV"));
  ASSERT_TRUE(pWave && Open(Path("work/songs/SONG.WAV")));
  ClickCaption(pWave);
  std::string open, save;
  CDialogScript script;
  script.Then(IDD_OPEN_BUTTONS, [&](HWND) {
    open = CDialogScript::GetText(OpenDialog(), stc2);
    Click(OpenDialog(), IDCANCEL);
  });
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
  script.Then(IDD_SAVE_CHILD, [&](HWND hChild) {
    save = CDialogScript::GetText(::GetParent(hChild), stc2);
    Click(::GetParent(hChild), IDCANCEL);
  });
  ChooseCommand(ID_FILE_SAVE_AS, FALSE, FALSE);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(open, "Files of &type:");
  EXPECT_EQ(save, "Save as &type:");
}

// The space under the Cancel button of the Open dialog in front, -1 until one has come up; the dialog
// is then cancelled.
int g_nSpaceUnderCancel = -1;
void CALLBACK MeasureOpenDialog(HWND, UINT, UINT_PTR, DWORD)
{
  HWND hDlg = ::GetActiveWindow();
  if (!hDlg || !::GetDlgItem(hDlg, lst2) || g_nSpaceUnderCancel >= 0) return;
  RECT client, cancel;
  ::GetClientRect(hDlg, &client);
  ::GetWindowRect(::GetDlgItem(hDlg, IDCANCEL), &cancel);
  ::MapWindowPoints(nullptr, hDlg, (POINT*)&cancel, 2);
  g_nSpaceUnderCancel = int(client.bottom - cancel.bottom);
  ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
}

// File > RAW to WAV shows no Play, Info or Delete button: its Open dialog ends under its own controls,
// with no empty band where the buttons would be.
TEST_F(OpenDialogFoldersTest, RawToWavDialogHasNoEmptyBand)
{
  ASSERT_TRUE(Open(Path("work/A.WAV")) && Open(Path("work/songs/SONG.WAV")));
  g_nSpaceUnderCancel = -1;
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &MeasureOpenDialog);
  ChooseCommand(ID_FILE_RAW_TO_WAV, FALSE, FALSE);
  ::KillTimer(nullptr, nTimer);
  ASSERT_GE(g_nSpaceUnderCancel, 0);
  EXPECT_LE(g_nSpaceUnderCancel, 20);
}

}  // namespace

// Two wave files chosen in the list (one of them open in a window) and deleted with the dialog's
// Delete button: the list holds neither of them afterwards, and the other files stay listed.
TEST_F(OpenDialogFoldersTest, FilesDeletedInTheDialogLeaveTheList)
{
  WriteWav(Path("work/B.WAV"), 1, 3000);
  WriteWav(Path("work/C.WAV"), 1, 3000);
  ASSERT_NE(Open(Path("work/C.WAV")), nullptr);
  CWaveWnd* pA = Open(Path("work/A.WAV"));
  ASSERT_NE(pA, nullptr);
  const HWND hA = pA->m_hWnd;
  std::vector<std::string> before, after;
  CDialogScript script;
  script
    .Then(IDD_OPEN_BUTTONS,
          [&](HWND hButtons) {
            HWND hDlg = OpenDialog();
            before = Entries(hDlg);
            POINT p = OnName(hDlg, "A.WAV");
            OrvaClick(p.x, p.y);
            p = OnName(hDlg, "B.WAV");
            OrvaInjectKey(VK_SHIFT, TRUE);
            OrvaClick(p.x, p.y);
            OrvaInjectKey(VK_SHIFT, FALSE);
            Click(hButtons, IDC_OPEN_DELETE);
          })
    .Then(IDD_DELETE_FILE_MULTIPLE, [](HWND hAsk) { CDialogScript::Press(hAsk, IDC_DELETE_YES_TO_ALL); })
    .Then(
      IDD_OPEN_BUTTONS,
      [&](HWND) {
        after = Entries(OpenDialog());
        CDialogScript::Press(OpenDialog(), IDCANCEL);
      },
      [] { return !CDeleteFileDlg::s_bMultipleFiles; });
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(before, (std::vector<std::string>{"songs", "A.WAV", "B.WAV", "C.WAV"}));
  EXPECT_FALSE(std::filesystem::exists(Path("work/A.WAV")));
  EXPECT_FALSE(std::filesystem::exists(Path("work/B.WAV")));
  EXPECT_FALSE(::IsWindow(hA));
  EXPECT_EQ(after, (std::vector<std::string>{"songs", "C.WAV"}));
}
