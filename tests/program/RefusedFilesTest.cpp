// Files the program refuses or cannot write: each in one box that names the file and what it is or
// why it failed.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScreenPixels.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sys/resource.h>

using namespace program_test;

namespace {

class RefusedFilesTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    OrvaSetFileDialogProc(m_pfnFileDialog);
  }
  void OpenByMenu(const char* lpszName)
  {
    COrvaCommonDialogScript files;
    files.Answer(dir.string(), {lpszName});
    ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
    Pump();
    EXPECT_FALSE(files.Dialogs().empty());
  }
  // The names below the test's folder.
  std::set<std::string> Listing() const
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      names.insert(entry.path().lexically_relative(dir).string());
    return names;
  }
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream(path, std::ios::binary)
    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 16-bit stereo file of 100 frames in the form given by its first 12 bytes (the rest as a RIFF
// file's, which the forms differ from only in their sizes and byte order).
std::vector<uint8_t> InForm(const std::string& canonical, const std::vector<uint8_t>& head)
{
  std::vector<uint8_t> bytes = ReadBytes(canonical);
  std::copy(head.begin(), head.end(), bytes.begin());
  return bytes;
}

TEST_F(RefusedFilesTest, OtherWaveFormsAreNamed)
{
  StartEmpty();
  WriteWav(Path("plain.wav"), 2, 100);
  const std::vector<uint8_t> wave64 = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB};
  const struct {
    const char* name;
    std::vector<uint8_t> head;
    const char* form;
  } rows[] = {
    {"RIFX.WAV", {'R', 'I', 'F', 'X', 0, 0, 1, 0x94, 'W', 'A', 'V', 'E'}, "a big-endian (RIFX) wave file"},
    {"RF64.WAV", {'R', 'F', '6', '4', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'}, "an RF64 wave file"},
    {"WAVE64.WAV", wave64, "a Wave64 file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(Path(row.name), InForm(Path("plain.wav"), row.head));
    COrvaMessageBoxScript boxes;
    OpenByMenu(row.name);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), "The file " + Path(row.name) + " cannot be shown: it is " + row.form +
                                  "; only mono and stereo files of 8 or 16 bits are supported.");
    EXPECT_TRUE(Frame()->GetCharts().empty());
  }
}

TEST_F(RefusedFilesTest, ADetectionFileClaimingMoreFlagsThanAnyWaveHasIsRefused)
{
  StartEmpty();
  const std::string det = Path("LONG.DET");
  {
    CDetFile file;
    ASSERT_TRUE(file.Open(det.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    std::vector<BYTE> flags(1000, 0);
    flags[10] = 2;
    ASSERT_EQ(file.Write(flags.data(), int(flags.size())), int(flags.size()));
    ASSERT_EQ(file.GetBlockCount(), 1);
  }
  std::vector<uint8_t> bytes = ReadBytes(det);
  bytes[8] = bytes[9] = bytes[10] = 0xFF;
  bytes[11] = 0x7F;
  WriteBytes(det, bytes);
  COrvaMessageBoxScript boxes;
  OpenByMenu("LONG.DET");
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  EXPECT_EQ(boxes.LastText(), "Couldn't read the header of the file\n" + det);
  EXPECT_TRUE(Frame()->GetCharts().empty());
}

// A wave file of 2 GiB (sparse, its header saying so) is refused in one box by File > Open, and left
// as it was.
TEST_F(RefusedFilesTest, AWaveFileOfTwoGigabytesIsRefusedInOneBox)
{
  StartEmpty();
  const std::string big = Path("BIG.WAV");
  WriteWav(big, 2, 100);
  std::vector<uint8_t> head = ReadBytes(big);
  head.resize(44);
  const uint32_t nSize = 0x80000000u;
  for (int i = 0; i < 4; ++i) {
    head[size_t(4 + i)] = uint8_t((nSize - 8) >> (8 * i));
    head[size_t(40 + i)] = uint8_t((nSize - 44) >> (8 * i));
  }
  WriteBytes(big, head);
  std::filesystem::resize_file(big, nSize);
  COrvaMessageBoxScript boxes;
  OpenByMenu("BIG.WAV");
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  EXPECT_EQ(boxes.LastText(), "ORVA does not support files larger than 2.1 GB.\n" + big);
  EXPECT_TRUE(Frame()->GetCharts().empty());
  EXPECT_EQ(std::filesystem::file_size(big), nSize);
  std::vector<uint8_t> after(44);
  std::ifstream(big, std::ios::binary).read(reinterpret_cast<char*>(after.data()), 44);
  EXPECT_TRUE(after == head);
}

// A folder with a sound file's name and a link that leads to itself are named as what they are, from
// the command line (each test starts the program with one) and from File > Open.
struct NotAFile {
  const char* name;
  const char* line;    // the cause the command line gives
  const char* dialog;  // the cause File > Open gives
};
const NotAFile kFolder{"x.wav", "It is a folder, not a file.", "This is a folder, not a file."};
const NotAFile kLoop{"loop.wav", "Its name leads through a loop of symbolic links.",
                     "The name leads through a loop of symbolic links."};

class NotAFileTest : public RefusedFilesTest, public testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, IsNamedAsWhatItIs)
{
  std::filesystem::create_directories(dir / kFolder.name);
  std::filesystem::create_symlink(dir / kLoop.name, dir / kLoop.name);
  const NotAFile& row = GetParam();
  {
    COrvaMessageBoxScript boxes;
    ASSERT_TRUE(Start({Path(row.name)}));
    std::filesystem::current_path(dir);
    Frame()->m_bPromptToRegister = FALSE;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), "Couldn't open a file " + Path(row.name) + ".\n" + row.line);
  }
  for (const NotAFile* pRow : {&kFolder, &kLoop}) {
    SCOPED_TRACE(pRow->name);
    COrvaMessageBoxScript boxes;
    OpenByMenu(pRow->name);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText().substr(0, Path(pRow->name).size() + 1), Path(pRow->name) + "\n");
    EXPECT_NE(boxes.LastText().find(pRow->dialog), std::string::npos) << boxes.LastText();
  }
  EXPECT_TRUE(Frame()->GetCharts().empty());
}

INSTANTIATE_TEST_SUITE_P(RefusedFiles, NotAFileTest, testing::Values(kFolder, kLoop),
                         [](const testing::TestParamInfo<NotAFile>& info) {
                           return std::string(info.param.name == kFolder.name ? "Folder" : "LinkLoop");
                         });

// Under a file-size limit a run whose result passes it says so, naming the result: the disk has room.
TEST_F(RefusedFilesTest, AResultPastTheFileSizeLimitNamesThatLimit)
{
  StartEmpty();
  WriteWav(Path("SOURCE.WAV"), 2, 16, 44100, 400000, [](int f, int c) { return (f * 13 + c) % 2000 - 1000; });
  CWaveWnd* pSource = Open(Path("SOURCE.WAV"));
  ASSERT_NE(pSource, nullptr);
  const uint64_t source = HashOf(Path("SOURCE.WAV"));
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit limit = old;
  limit.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
  Pump();
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(script.Finished());
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  const std::string text = boxes.LastText();
  EXPECT_NE(text.find(Path("RESULT.WAV")), std::string::npos) << text;
  EXPECT_NE(text.find("file-size limit"), std::string::npos) << text;
  EXPECT_EQ(text.find("isk full"), std::string::npos) << text;
  EXPECT_EQ(text.find("disk space"), std::string::npos) << text;
  EXPECT_EQ(HashOf(Path("SOURCE.WAV")), source);
}

// A copy whose paste buffer would pass the file-size limit names that buffer, not the user's file
// it reads.
TEST_F(RefusedFilesTest, ACopyPastTheFileSizeLimitNamesThePasteBuffer)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 1, 2000);
  WriteWav(Path("LONG.WAV"), 2, 16, 44100, 400000, [](int f, int c) { return (f * 13 + c) % 2000 - 1000; });
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pLong = Open(Path("LONG.WAV"));
  ASSERT_NE(pLong, nullptr);
  const uint64_t before = HashOf(Path("LONG.WAV"));
  pLong->SetBlock(0, 399999, Redraw::yes);
  const std::string buffer = Frame()->GetWavePasteBuffer()->GetName();
  COrvaMessageBoxScript boxes;
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit limit = old;
  limit.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  ChooseCommand(ID_CHART_COPY);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  EXPECT_EQ(boxes.LastText(),
            "Error occured while writing the file " + buffer +
              ".\nThe file would pass the file-size limit set for this program (ulimit -f).");
  EXPECT_EQ(HashOf(Path("LONG.WAV")), before);
}

}  // namespace

// A folder named as the result: no overwrite question, one box that names it as a folder; nothing is
// written.
TEST_F(RefusedFilesTest, AResultNameTakenByAFolderIsNamedAsAFolder)
{
  StartEmpty();
  WriteWav(Path("SOURCE.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 13) % 2000 - 1000; });
  std::filesystem::create_directory(Path("RESULT.WAV"));
  CWaveWnd* pSource = Open(Path("SOURCE.WAV"));
  ASSERT_NE(pSource, nullptr);
  const uint64_t source = HashOf(Path("SOURCE.WAV"));
  const std::set<std::string> before = Listing();
  const struct {
    const char* name;
    UINT nID;
    int nTemplate;
  } rows[] = {{"Low-pass", ID_TOOLBOX_LOWPASS, 154}, {"DeClick", 40048, IDD_DECLICK}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    CDialogScript script;
    script.Then(row.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    ChooseCommand(row.nID, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(),
              "Couldn't open a file " + Path("RESULT.WAV") + ".\nIt is a folder, not a file.");
    EXPECT_EQ(HashOf(Path("SOURCE.WAV")), source);
    EXPECT_TRUE(std::filesystem::is_directory(Path("RESULT.WAV")));
    EXPECT_EQ(Listing(), before);
  }
}

// A full disk while the program copies a file the user named: the copy of Save as, the result DeClick
// begins as a copy of its source. The box names that file and calls it no temporary file.
TEST_F(RefusedFilesTest, ACopyOnAFullDiskIsNamedAsTheFileItIs)
{
  StartEmpty();
  WriteWav(Path("SOURCE.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 13) % 2000 - 1000; });
  CWaveWnd* pSource = Open(Path("SOURCE.WAV"));
  ASSERT_NE(pSource, nullptr);
  DragBlock(pSource);
  const std::set<std::string> before = Listing();
  const struct {
    const char* name;
    UINT nID;
    int nTemplate;  // the dialog answered with OK; 0: the Save dialog, answered with COPY.WAV
    const char* file;
  } rows[] = {{"Save as", ID_FILE_SAVE_AS, 0, "COPY.WAV"},
              {"DeClick of a block", 40048, IDD_DECLICK, "RESULT.WAV"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    COrvaMessageBoxScript boxes;
    COrvaCommonDialogScript files;
    files.Answer(dir.string(), {row.file});
    CDialogScript script;
    if (row.nTemplate) script.Then(row.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    {
      CFileFaults full(CFileFaults::FullDisk(dir.string(), 0));
      ClickCaption(pSource);
      ChooseCommand(row.nID, FALSE, FALSE);
      Pump();
    }
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), "There is not enough disk space to write the file.\n" + Path(row.file));
    EXPECT_EQ(Listing(), before);
  }
}

// A run into a folder that takes no new file (another user's): one box that names the result and the
// folder that refuses it; nothing is written.
TEST_F(RefusedFilesTest, AResultInAFolderThatRefusesFilesNamesTheFolder)
{
  StartEmpty();
  WriteWav(Path("SOURCE.WAV"), 1, 16, 22050, 30000, [](int f, int) { return (f * 13) % 2000 - 1000; });
  CWaveWnd* pSource = Open(Path("SOURCE.WAV"));
  ASSERT_NE(pSource, nullptr);
  const std::set<std::string> before = Listing();
  OrvaFileFaults faults;
  faults.strRefuseNewFilesIn = dir.string();
  CFileFaults refused(faults);
  const struct {
    const char* name;
    UINT nID;
    int nTemplate;
    const char* file;  // the first file the run makes
  } rows[] = {{"Low-pass", ID_TOOLBOX_LOWPASS, 154, "RESULT.WAV"},
              {"DeClick", 40048, IDD_DECLICK, "RESULT.DET"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(row.nTemplate, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    ChooseCommand(row.nID, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), "Couldn't open a file " + Path(row.file) +
                                  ".\nAccess is denied: the folder " + dir.string() + " is write-protected.");
    EXPECT_EQ(Listing(), before);
  }
}

// Dropped names that are no sound file, on the frame and on a chart: one box each, naming the file;
// nothing is created and the open window stays as it was.
TEST_F(RefusedFilesTest, DroppedNamesThatAreNoSoundFileCreateNothing)
{
  StartEmpty();
  WriteWav(Path("OPEN.WAV"), 1, 2000);
  std::filesystem::create_directory(Path("FOLDER.WAV"));
  std::ofstream(Path("NOTES.TXT")) << "not a sound\n";
  std::ofstream(Path("EMPTY.WAV"));
  CWaveWnd* pOpen = Open(Path("OPEN.WAV"));
  ASSERT_NE(pOpen, nullptr);
  const uint64_t open = HashOf(Path("OPEN.WAV"));
  const std::set<std::string> before = Listing();
  const struct {
    const char* where;
    HWND hTarget;
    std::vector<std::string> names;
  } drops[] = {{"frame", Frame()->m_hWnd, {"GONE.WAV", "gone.det"}},
               {"chart", pOpen->m_hWnd, {"GONE.WAV", "FOLDER.WAV", "NOTES.TXT", "EMPTY.WAV"}}};
  for (const auto& drop : drops) {
    SCOPED_TRACE(drop.where);
    std::vector<std::string> paths;
    for (const std::string& name : drop.names) paths.push_back(Path(name.c_str()));
    std::vector<const char*> files;
    for (const std::string& path : paths) files.push_back(path.c_str());
    COrvaMessageBoxScript boxes;
    const POINT p = OrvaClientCenter(drop.hTarget);
    OrvaInjectDropFiles(p.x, p.y, files.data(), int(files.size()));
    Pump();
    ASSERT_EQ(boxes.Boxes().size(), paths.size()) << boxes.LastText();
    for (size_t i = 0; i < paths.size(); ++i)
      EXPECT_NE(boxes.Boxes()[i].text.find(paths[i]), std::string::npos) << boxes.Boxes()[i].text;
    EXPECT_EQ(boxes.Boxes()[0].text,
              paths[0] + "\nFile not found.\nPlease verify the correct file name was given.");
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Frame()->GetCharts().size(), 1u);
    EXPECT_EQ(HashOf(Path("OPEN.WAV")), open);
  }
}

// From the command line a name other than ".WAV" opens as a detection file, unless the file is of
// one of the other wave forms, which is named: a RIFF wave file under such a name is read as a
// detection file, and refused as one.
TEST_F(RefusedFilesTest, UnderAnotherNameOnlyTheOtherWaveFormsOpenAsWaveFiles)
{
  WriteWav(Path("plain.wav"), 2, 100);
  const struct {
    const char* name;
    std::vector<uint8_t> head;
    std::string box;
  } rows[] = {
    {"TAKE.DAT", {'R', 'I', 'F', 'F'}, "Couldn't read the header of the file\n" + Path("TAKE.DAT")},
    {"TAKE.RF",
     {'R', 'F', '6', '4', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E'},
     "The file " + Path("TAKE.RF") +
       " cannot be shown: it is an RF64 wave file; only mono and stereo files of 8 or 16 bits are "
       "supported."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(Path(row.name), InForm(Path("plain.wav"), row.head));
    COrvaMessageBoxScript boxes;
    ASSERT_TRUE(Start({Path(row.name)}));
    Pump();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), row.box);
    EXPECT_TRUE(Frame()->GetCharts().empty());
    StopProgram();
  }
}

// A Wave64 file named on the command line or dropped is named as one, as File > Open names it, also
// under a name other than ".WAV".
TEST_F(RefusedFilesTest, AWave64FileOnTheCommandLineOrDroppedIsNamed)
{
  WriteWav(Path("plain.wav"), 2, 100);
  const std::vector<uint8_t> wave64 = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB};
  for (const char* name : {"TAKE.W64", "TAKE.WAV"}) {
    SCOPED_TRACE(name);
    WriteBytes(Path(name), InForm(Path("plain.wav"), wave64));
    const std::string expected = "The file " + Path(name) +
                                 " cannot be shown: it is a Wave64 file; only mono and stereo files of 8 or "
                                 "16 bits are supported.";
    {
      COrvaMessageBoxScript boxes;
      ASSERT_TRUE(Start({Path(name)}));
      Pump();
      ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
      EXPECT_EQ(boxes.LastText(), expected);
      EXPECT_TRUE(Frame()->GetCharts().empty());
    }
    COrvaMessageBoxScript boxes;
    const std::string path = Path(name);
    const char* files[] = {path.c_str()};
    const POINT p = OrvaClientCenter(Frame()->m_hWnd);
    OrvaInjectDropFiles(p.x, p.y, files, 1);
    Pump();
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), expected);
    EXPECT_TRUE(Frame()->GetCharts().empty());
    StopProgram();
  }
}

namespace {

// Answers each box that comes up with its default button once its loop waits.
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD)
{
  static HWND s_hAnswered = nullptr;
  HWND hActive = ::GetActiveWindow();
  if (!hActive || OrvaDialogTemplateId(hActive) != 0 || !::GetWindow(hActive, GW_OWNER)) {
    s_hAnswered = nullptr;
    return;
  }
  if (hActive == s_hAnswered) return;
  s_hAnswered = hActive;
  ::PostMessageA(hActive, WM_COMMAND, IDOK, 0);
}

}  // namespace

// A folder dropped with a sound file on the frame, as one drop and as two drops (one file each, as a
// desktop may deliver them): the folder's box, then the sound file opens and is drawn, and the frame
// goes on repainting (the window list after Tile shows the new window drawn).
TEST_F(RefusedFilesTest, AFolderDroppedWithASoundFileLeavesTheFrameRepainting)
{
  StartEmpty();
  WriteWav(Path("TAKE.WAV"), 1, 20000);
  std::filesystem::create_directory(Path("FOLDER"));
  const std::string folder = Path("FOLDER"), take = Path("TAKE.WAV");
  for (bool bTogether : {true, false}) {
    SCOPED_TRACE(bTogether ? "one drop" : "two drops");
    const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, &AnswerBoxes);
    // Near the frame's corner: clear of the box that comes up in its middle.
    POINT p{20, 80};
    Frame()->ClientToScreen(&p);
    if (bTogether) {
      const char* files[] = {folder.c_str(), take.c_str()};
      OrvaInjectDropFiles(p.x, p.y, files, 2);
    } else {
      const char* first[] = {folder.c_str()};
      const char* second[] = {take.c_str()};
      OrvaInjectDropFiles(p.x, p.y, first, 1);
      OrvaInjectDropFiles(p.x, p.y, second, 1);
    }
    for (int i = 0; i < 100 && Frame()->GetCharts().empty(); ++i) OrvaRunFor(10);
    Pump();
    ::KillTimer(nullptr, nTimer);
    ASSERT_EQ(Frame()->GetCharts().size(), 1u);
    CWaveWnd* pTake = dynamic_cast<CWaveWnd*>(Frame()->GetCharts()[0]);
    ASSERT_TRUE(pTake);
    EXPECT_TRUE(::IsWindowEnabled(Frame()->m_hWnd));
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    Pump();
    const std::vector<DWORD> shown = ClientPixels(pTake);
    const DWORD fg = DWORD(GetRValue(ChartColors[CHART_FOREGROUND])) << 16 |
                     DWORD(GetGValue(ChartColors[CHART_FOREGROUND])) << 8 |
                     GetBValue(ChartColors[CHART_FOREGROUND]);
    EXPECT_GT(std::count(shown.begin(), shown.end(), fg), 100);
    pTake->SendMessage(WM_CLOSE);
    Pump();
  }
}
