// The processing marks by key and toggle, File > Register and File > File info through the real
// program; the dialogs are driven from a timer while their modal loops run.
#include "ShellTestSupport.h"

#include "core/WaveFile.h"
#include "filerecords/InfoDlg.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "windows/FileInfoDlg.h"
#include "windows/ShortNameDlg.h"
#include "windows/WaveWnd.h"
#include "tests/support/DialogScript.h"

#include "platform/afxwin/CmdUI.h"

#include <fstream>
#include <functional>
#include <map>

namespace {

// One step of a dialog script: when a window of that caption is open, set the edit (id 0: none) to
// the text, optionally inspect the dialog, then press the button.
struct DialogStep {
  // The step waits until a visible top-level window with this caption turns up, so steps run
  // strictly in list order and a caption that never appears holds up the ones after it.
  std::string caption;
  int nEdit;
  std::string text;
  int nButton;
  // Called after the text is set and before the button is posted, so it sees the dialog as filled
  // in; an empty function is skipped.
  std::function<void(HWND)> inspect;
};
// The steps and the index below are global because a timer callback gets no context pointer. Tests
// read g_nStep after a command to check that each scripted dialog really came up.
std::vector<DialogStep> g_steps;
size_t g_nStep = 0;

// Runs on each timer tick, also inside a dialog's own modal loop, since that loop dispatches
// WM_TIMER too. A tick handles at most one step and does nothing while the awaited window is not
// there yet. The timer ends itself on the first tick after the last step.
void CALLBACK RunDialogStep(HWND, UINT, UINT_PTR nID, DWORD)
{
  if (g_nStep >= g_steps.size()) {
    KillTimer(nullptr, nID);
    return;
  }
  const DialogStep& step = g_steps[g_nStep];
  HWND hDlg = OrvaFindWindow(nullptr, nullptr, step.caption.c_str());
  if (!hDlg || !IsWindowVisible(hDlg)) return;
  // Advanced before the step acts: if the inspection dispatches messages, another tick must not
  // run the same step a second time.
  ++g_nStep;
  if (step.nEdit) SetDlgItemTextA(hDlg, step.nEdit, step.text.c_str());
  if (step.inspect) step.inspect(hDlg);
  // Posted, not sent, so that the callback returns first. A sent message would run the button's
  // handler, with any further dialog it opens, inside this callback.
  PostMessageA(hDlg, WM_COMMAND, WPARAM(step.nButton), 0);
}

// Call it before the key or command that opens the dialogs, because that call returns only when
// their modal loops have ended. It replaces any earlier script and restarts the count at zero.
void Script(std::vector<DialogStep> steps)
{
  g_steps = std::move(steps);
  g_nStep = 0;
  SetTimer(nullptr, 0, 1, RunDialogStep);
}

std::string ItemText(HWND hDlg, int nID)
{
  // Starts empty, so a control without text gives an empty string; texts longer than 255
  // characters are cut.
  char text[256] = "";
  GetDlgItemTextA(hDlg, nID, text, sizeof text);
  return text;
}

// Whether the handlers of a command leave its item enabled.
class CEnableProbe : public CCmdUI {
 public:
  explicit CEnableProbe(UINT nID) { m_nID = nID; }
  void Enable(BOOL bOn) override { m_bEnabled = bOn; }
  // The probe has no menu item or control behind it, so the check marks and texts that handlers
  // set are dropped; only Enable is of interest.
  void SetCheck(int) override {}
  void SetText(LPCSTR) override {}
  BOOL m_bEnabled = TRUE;
};

// Routes the command's update through the target with the probe in place of a menu item. The TRUE
// asks, as in MFC, that a command without a handler be disabled, so the result starts as enabled
// and turns FALSE either by a handler or for want of one.
BOOL IsEnabled(CCmdTarget* pTarget, UINT nID)
{
  CEnableProbe probe(nID);
  probe.DoUpdate(pTarget, TRUE);
  return probe.m_bEnabled;
}

std::string Caption(CWnd* pWnd)
{
  CString s;
  pWnd->GetWindowText(s);
  return std::string((LPCSTR)s);
}

class MarksTest : public ShellTest {
 protected:
  // The program started with the first file; the others opened by the frame.
  BOOL StartWith(std::vector<std::string> paths)
  {
    // The list must not be empty. The first file goes through program start, the rest through the
    // frame one after another, and the first failure ends the call with FALSE, leaving the windows
    // opened so far.
    if (!Start({paths[0]})) return FALSE;
    for (size_t i = 1; i < paths.size(); ++i)
      if (!Frame()->OpenFile(paths[i].c_str(), FALSE)) return FALSE;
    OrvaRunUntilIdle();
    return TRUE;
  }
  // Gives null both when no child has this path and when the child is not a wave window, so
  // callers check the result before using it.
  CWaveWnd* Wave(const std::string& path)
  {
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(path.c_str()));
  }
  void Activate(CWaveWnd* pWave)
  {
    Frame()->MDIActivate(pWave);
    // Simulated keys go to the window with the focus, so activation alone is not relied on.
    pWave->SetFocus();
    OrvaRunUntilIdle();
  }
  // The key is put into the input queue and then taken through the program's own PumpMessage, so
  // accelerators are translated as in normal use. If the key opens a modal dialog, the pump call
  // returns only after that dialog has closed.
  void Key(UINT vk, BOOL bShift = FALSE, BOOL bControl = FALSE)
  {
    OrvaPressKey(vk, bShift, bControl);
    MSG msg;
    // Peeking without removing keeps PumpMessage from blocking on an empty queue and leaves
    // WM_QUIT unread. The limit of 1000 ends the loop if handling messages keeps producing new
    // ones.
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }
  // A click in the middle of a wave window's toggle.
  void ClickToggle(CWaveWnd* pWave, int nID)
  {
    HWND hToggle = OrvaFindControl(pWave->m_hWnd, nID);
    // A failed assertion here returns from this helper only; the calling test goes on and fails at
    // its own checks.
    ASSERT_NE(hToggle, nullptr);
    const POINT pt = OrvaClientCenter(hToggle);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
  }
  void Command(UINT nID)
  {
    // SendMessage returns when the handler is done, including any modal dialogs it shows, so
    // message box answers and dialog scripts have to be set up beforehand.
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
};

}  // namespace

// Follows the two marks through the frame's source and destination pointers, the windows' own
// flags and their captions, so a mark that moves in one place but not in another is caught. The
// file opened at start is the source before any key is pressed, which the later steps build on.
TEST_F(MarksTest, KeysAndTogglesMarkOneSourceAndOneDestination)
{
  WriteWav(Path("one.wav"), 1);
  WriteWav(Path("two.wav"), 2);
  ASSERT_TRUE(StartWith({Path("one.wav"), Path("two.wav")}));
  CWaveWnd* pOne = Wave(Path("one.wav"));
  CWaveWnd* pTwo = Wave(Path("two.wav"));
  ASSERT_TRUE(pOne && pTwo);
  ASSERT_TRUE(pOne->IsSource());

  // D marks the destination and takes it back; in the source window it changes nothing.
  Activate(pTwo);
  Key('D');
  EXPECT_EQ(Frame()->GetDestinationWnd(), pTwo);
  EXPECT_EQ(Caption(pTwo), Path("two.wav") + " (Destination)");
  // The default wave name follows the destination: marking the window stores its path here.
  EXPECT_STREQ(Frame()->m_strDefaultWaveName, Path("two.wav").c_str());
  Key('D');
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  Activate(pOne);
  Key('D');
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  EXPECT_TRUE(pOne->IsSource());

  // S moves the source; the window that was the destination is now the source only.
  Activate(pTwo);
  // Marked as destination first, so that S meets a window already holding the other mark; a window
  // can't keep both.
  Key('D');
  Key('S');
  EXPECT_EQ(Frame()->GetSourceWnd(), pTwo);
  EXPECT_FALSE(pOne->IsSource());
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  EXPECT_EQ(Caption(pTwo), Path("two.wav") + " (Source)");

  // The toggles: the source window's do not react; another window's mark it.
  Frame()->TileWindows();
  OrvaRunUntilIdle();
  ClickToggle(pTwo, IDC_DESTINATION_TOGGLE);
  EXPECT_FALSE(pTwo->IsDestination());
  EXPECT_TRUE(pTwo->IsSource());
  Activate(pOne);  // the first click into an inactive chart only activates it
  ClickToggle(pOne, IDC_DESTINATION_TOGGLE);
  EXPECT_EQ(Frame()->GetDestinationWnd(), pOne);
  ClickToggle(pOne, IDC_DESTINATION_TOGGLE);
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  ClickToggle(pOne, IDC_SOURCE_TOGGLE);
  EXPECT_EQ(Frame()->GetSourceWnd(), pOne);
  EXPECT_FALSE(pTwo->IsSource());
  OrvaSaveScreen((::testing::TempDir() + "shell_marks.png").c_str());
}

TEST_F(MarksTest, ARootFileAsksBeforeItBecomesTheDestination)
{
  WriteWav(Path("one.wav"), 1);
  WriteWav(Path("TAPE__00.WAV"), 1);
  // The information file has to be on disk under the same base name before the wave is opened:
  // with it beside the wave, the window comes up as registered and as a root.
  CInfoFile root;
  root.InitFromWave(Path("TAPE__00.WAV").c_str());
  root.SetI16(INFO_ROOT, 1);
  ASSERT_TRUE(root.Write(Path("TAPE__00.INF").c_str()));
  ASSERT_TRUE(StartWith({Path("one.wav"), Path("TAPE__00.WAV")}));
  CWaveWnd* pRoot = Wave(Path("TAPE__00.WAV"));
  ASSERT_TRUE(pRoot && pRoot->IsRegistered());
  Activate(pRoot);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  Key('D');
  EXPECT_FALSE(pRoot->IsDestination());
  // Exactly one box shows that the question came once for one key press; the answer No left the
  // window unmarked, so the same key can be tried again with Yes.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "This is a ROOT file. Proceeding may overwrite its contents. Are you sure?");
  boxes.Answer(IDYES);
  Key('D');
  EXPECT_TRUE(pRoot->IsDestination());
}

// A registered RAW file marked as source is converted: a WAVE file of the tree's next name, with a
// header, the same samples and its information file, takes the window's place.
TEST_F(MarksTest, ARawFileMarkedAsSourceBecomesAWaveFile)
{
  WriteWav(Path("one.wav"), 1);
  const int kFrames = 3000;
  // Four bytes per frame: two channels of 16 bits, so 3000 frames make 12000 bytes.
  std::vector<uint8_t> samples(kFrames * 4);
  // The values run 3, 10, 17 and so on, wrapping at 256 (index 37 gives 262, stored as 6). As 7 is
  // odd, all 256 values occur before the pattern repeats, so samples shifted by a few bytes or
  // with swapped channels would not compare equal.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 + 3);
  std::string raw = Path("TAPE0100.RAW");
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the program opens the file.
  std::ofstream(raw, std::ios::binary).write((const char*)samples.data(), std::streamsize(samples.size()));
  CInfoFile info;
  info.SetI16(INFO_ROOT, 1);
  info.SetText(INFO_CONTENTS, "Concert");
  ASSERT_TRUE(info.Write(Path("TAPE0100.INF").c_str()));
  ASSERT_TRUE(Start({Path("one.wav")}));

  // A RAW file has no header to read the format from, so the window is given one. The fields must
  // agree with each other: 2 channels of 16 bits make a block of 4 bytes, and 22050 blocks a
  // second make 88200 bytes a second.
  CWaveHeader layout;
  layout.m_wFormatTag = 1;
  layout.m_nChannels = 2;
  layout.m_nSamplesPerSec = 22050;
  layout.m_wBitsPerSample = 16;
  layout.m_nBlockAlign = 4;
  layout.m_nAvgBytesPerSec = 22050 * 4;
  layout.m_dwDataSize = DWORD(samples.size());
  auto* pRaw = new CWaveWnd(raw.c_str(), &layout);
  ASSERT_TRUE(pRaw->IsOpened());
  Frame()->AddOpenFile(raw.c_str());
  ASSERT_TRUE(pRaw->CreateChart(nullptr, 0, CFrameWnd::rectDefault, Frame()));
  OrvaRunUntilIdle();
  ASSERT_TRUE(pRaw->IsRawFile());
  ASSERT_TRUE(pRaw->IsRegistered());

  // No to the question leaves everything as it was.
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  Activate(pRaw);
  Key('S');
  EXPECT_FALSE(pRaw->IsSource());
  EXPECT_TRUE(pRaw->IsRawFile());
  EXPECT_EQ(boxes.LastText(), "This is a RAW file. Do you want to convert it into a WAVE file?");

  boxes.Answer(IDYES);
  Key('S');
  // The name is the tree's stem TAPE01 plus a two-digit number: the RAW file holds 00, so the next
  // one is 01.
  std::string wave = Path("TAPE0101.WAV");
  EXPECT_TRUE(pRaw->IsSource());
  EXPECT_FALSE(pRaw->IsRawFile());
  EXPECT_STREQ(pRaw->GetPathName(), wave.c_str());
  // The same window object is found under the new path: conversion changes the file behind the
  // window and does not open a second window.
  EXPECT_EQ(Frame()->FindChildByPath(wave.c_str()), pRaw);
  EXPECT_TRUE(std::filesystem::exists(raw));  // the RAW file stays as it was
  for (auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();  // written beside, then put in place

  CWaveFile fresh;
  ASSERT_TRUE(fresh.Open(wave.c_str(), DISKFILE_MODE_READ));
  EXPECT_EQ(fresh.Header().m_nChannels, 2);
  EXPECT_EQ(fresh.Header().m_nSamplesPerSec, 22050u);
  EXPECT_EQ(fresh.GetLength(), kFrames);
  std::vector<uint8_t> read(samples.size());
  CStoredSamplesScope stored(&fresh);
  // Lengths and the return value count frames, not bytes, while the buffer is sized in bytes: 3000
  // frames fill its 12000 bytes.
  EXPECT_EQ(fresh.Read(read.data(), kFrames), kFrames);
  EXPECT_EQ(read, samples);

  CInfoFile converted;
  ASSERT_EQ(converted.Read(Path("TAPE0101.INF").c_str()), InfoReadResult::Ok);
  // The record is carried over, not made anew: its file name is changed to the new wave while the
  // contents text from the RAW file's record is kept.
  EXPECT_EQ(std::string((LPCSTR)converted.GetText(INFO_FILENAME)), wave);
  EXPECT_EQ(std::string((LPCSTR)converted.GetText(INFO_CONTENTS)), "Concert");
}

// File > Register after the current folder moved: the tree lands beside the source; the short name
// "result" is refused; Copy asks before it replaces an open file.
TEST_F(MarksTest, RegisterPutsTheTreeBesideTheSource)
{
  std::filesystem::create_directories(dir / "music");
  std::filesystem::create_directories(dir / "elsewhere");
  std::string tape = (dir / "music" / "tape1.wav").string();
  WriteWav(tape, 2, 3000);
  ASSERT_TRUE(Start({tape}));
  // The current folder belongs to the whole process. It is put back right after the command and
  // before the next assertion that could leave the test early, so later tests do not start in the
  // wrong folder.
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir / "elsewhere");
  CWaveWnd* pTape = Wave(tape);
  ASSERT_NE(pTape, nullptr);

  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);  // change the proposed name
  // The refused name and the accepted one are two steps with the same caption, as the name is
  // asked for again after the refusal. The third step picks Copy in the next dialog.
  Script({{"ORVA", IDC_SHORT_NAME, "result", IDOK,
           [](HWND) { OrvaSaveScreen((::testing::TempDir() + "shell_short_name.png").c_str()); }},
          {"ORVA", IDC_SHORT_NAME, "ab", IDOK, {}},
          {"Register file", 0, "", IDCANCEL, {}}});  // Copy
  // The new root's record is shown; even cancelled, a new record is written.
  CDialogScript record;
  record.Then(IDD_INFO_ROOT, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  Command(ID_FILE_REGISTER);
  std::filesystem::current_path(previous);
  EXPECT_EQ(g_nStep, 3u);
  EXPECT_TRUE(record.Finished());
  ASSERT_GE(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The new file name will be " + (dir / "music" / "tape1_00.WAV").string() +
                                     ". Do you want to change it?");
  EXPECT_EQ(boxes.Boxes()[1].text, "You are not allowed to use this name. Please change it.");

  // The short name is filled with underscores to six characters and followed by the number 00 of a
  // root: "ab" gives "ab____00". The tree file carries the same six characters without the number.
  std::string root = (dir / "music" / "ab____00.WAV").string();
  EXPECT_STREQ(pTape->GetPathName(), root.c_str());
  EXPECT_TRUE(pTape->IsRegistered());
  EXPECT_TRUE(std::filesystem::exists(tape));  // a copy: the original stays
  EXPECT_TRUE(std::filesystem::exists(dir / "music" / "ab____.SFM"));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "ab____.SFM"));
  CInfoFile info;
  ASSERT_EQ(info.Read((dir / "music" / "ab____00.INF").c_str()), InfoReadResult::Ok);
  EXPECT_TRUE(info.IsRoot());
  EXPECT_NE(info.GetI32(INFO_DATE), 0);
  EXPECT_EQ(info.GetI32(INFO_PROC_DATE), 0);  // a root record has only its recording date
  EXPECT_EQ(info.GetI32(INFO_PROC_TIME), 0);
  CSoundFileManager tree;
  // The tree is opened by the path of its root wave, and entry 0 is the root's own place in it.
  ASSERT_EQ(tree.Open(root.c_str()), TreeOpenResult::Ok);
  EXPECT_TRUE(tree.GetEntry(0).bUsed);
  tree.Close();

  // Registered: File > Register is greyed.
  EXPECT_FALSE(IsEnabled(Frame(), ID_FILE_REGISTER));
}

TEST_F(MarksTest, RegisterByRenameMovesTheFileIntoItsTree)
{
  std::string tape = Path("song.wav");
  WriteWav(tape, 1, 1500);
  ASSERT_TRUE(Start({tape}));
  CWaveWnd* pSong = Wave(tape);
  ASSERT_NE(pSong, nullptr);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);  // keep song__00.WAV
  // IDOK is the rename choice in this dialog, where IDCANCEL makes a copy; that is why the old
  // file must be gone afterwards.
  Script({{"Register file", 0, "", IDOK,
           [](HWND) { OrvaSaveScreen((::testing::TempDir() + "shell_register_file.png").c_str()); }}});
  CDialogScript info;
  info.Then(IDD_INFO_ROOT, [](HWND hDlg) {
    CDialogScript::SetText(hDlg, 108, "Live");
    CDialogScript::Press(hDlg, IDC_INFO_OK);
  });
  Command(ID_FILE_REGISTER);
  EXPECT_EQ(g_nStep, 1u);
  EXPECT_TRUE(info.Finished());
  std::string root = Path("song__00.WAV");
  EXPECT_FALSE(std::filesystem::exists(tape));
  EXPECT_TRUE(std::filesystem::exists(root));
  EXPECT_STREQ(pSong->GetPathName(), root.c_str());
  EXPECT_EQ(Frame()->FindChildByPath(root.c_str()), pSong);
  EXPECT_EQ(Frame()->FindChildByPath(tape.c_str()), nullptr);
  EXPECT_TRUE(pSong->IsRegistered());
  EXPECT_TRUE(std::filesystem::exists(Path("song__.SFM")));
  // The window still reports its 1500 frames after the file under it was renamed.
  EXPECT_EQ(pSong->GetLength(), 1500);
  CInfoFile record;
  ASSERT_EQ(record.Read(Path("song__00.INF").c_str()), InfoReadResult::Ok);
  EXPECT_TRUE(record.IsRoot());
  EXPECT_EQ(record.GetI32(INFO_PROC_DATE), 0);
  EXPECT_EQ(std::string((LPCSTR)record.GetText(INFO_CONTENTS)), "Live");
}

TEST_F(MarksTest, RegistersCopyAsksBeforeReplacingAnOpenFile)
{
  std::string tape = Path("tape2.wav");
  std::string target = Path("tape2_00.WAV");
  WriteWav(tape, 1, 2000);
  WriteWav(target, 2, 500);
  std::vector<uint8_t> before;
  {
    // The block closes the stream before the program opens the same file.
    std::ifstream in(target, std::ios::binary);
    before.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(StartWith({target, tape}));
  CWaveWnd* pTape = Wave(tape);
  ASSERT_NE(pTape, nullptr);
  Activate(pTape);

  // No comes first because it must leave files and windows as they were; the Yes round then starts
  // from the same state, with both windows still open.
  for (int nAnswer : {IDNO, IDYES}) {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDNO);     // keep the proposed name
    boxes.Answer(nAnswer);  // replace the open tape2_00.WAV?
    Script({{"Register file", 0, "", IDCANCEL, {}}});
    CDialogScript info;
    // The record dialog appears only if the copy goes ahead. In the No round the script has no
    // steps, so Finished holds without any dialog.
    if (nAnswer == IDYES)
      info.Then(IDD_INFO_ROOT, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_INFO_OK); });
    Command(ID_FILE_REGISTER);
    EXPECT_TRUE(info.Finished());
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "The file already exists. Overwrite?\n" + target);
    if (nAnswer == IDNO) {
      std::ifstream in(target, std::ios::binary);
      EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), before);
      EXPECT_NE(Wave(target), nullptr);
      EXPECT_FALSE(pTape->IsRegistered());
      EXPECT_STREQ(pTape->GetPathName(), tape.c_str());
    } else {
      EXPECT_STREQ(pTape->GetPathName(), target.c_str());
      EXPECT_EQ(Frame()->FindChildByPath(target.c_str()), pTape);  // the other window closed
      EXPECT_EQ(int(Frame()->GetWaveCharts().size()), 1);
      CWaveFile copy;
      ASSERT_TRUE(copy.Open(target.c_str(), DISKFILE_MODE_READ));
      // The old target had 500 frames and the source has 2000, so this length shows that the
      // contents were really replaced.
      EXPECT_EQ(copy.GetLength(), 2000);
      EXPECT_TRUE(pTape->IsRegistered());
    }
  }
}

// File info of an unregistered file: its facts, "(void)" for a header without data or byte rate.
TEST_F(MarksTest, FileInfoShowsTheFormatOrVoid)
{
  // 55125 frames at 22050 a second last 2.5 seconds, and the dialog is expected to show whole
  // seconds, cut off: " 2 sec".
  WriteWav(Path("tone.wav"), 2, 16, 22050, 22050 * 2 + 11025, [](int f, int) { return f % 100; });
  // The header does name a rate, a channel and 8 bits, but there are no samples, so these three
  // are expected as "(void)" while the time still reads " 0 sec".
  WriteWav(Path("empty.wav"), 1, 8, 11025, 0, [](int, int) { return 128; });
  ASSERT_TRUE(StartWith({Path("tone.wav"), Path("empty.wav")}));
  struct {
    const char* name;
    const char* rate;
    const char* channels;
    const char* bits;
    const char* time;
  } cases[] = {
    {"tone.wav", "22050 Hz", "stereo", "16 bits per sample", " 2 sec"},
    {"empty.wav", "(void)", "(void)", "(void)", " 0 sec"},
  };
  for (auto& c : cases) {
    Activate(Wave(Path(c.name)));
    // Filled by the script while the dialog is open, as its controls are gone once the key call
    // returns. Both variables are captured by reference and outlive that call.
    std::map<int, std::string> seen;
    BOOL bRegisterShown = FALSE;
    Script({{"File info", 0, "", IDOK, [&](HWND hDlg) {
               for (int nID : {1038, 1000, 1001, 1002, 1003, 1004, 1005}) seen[nID] = ItemText(hDlg, nID);
               bRegisterShown = IsWindowVisible(GetDlgItem(hDlg, IDC_FILE_INFO_REGISTER));
               if (std::string(c.name) == "tone.wav")
                 OrvaSaveScreen((::testing::TempDir() + "shell_file_info.png").c_str());
             }}});
    Key('I', FALSE, TRUE);
    EXPECT_EQ(g_nStep, 1u) << c.name;
    EXPECT_EQ(seen[1038], Path(c.name));
    EXPECT_EQ(seen[1000], "WAVE");
    EXPECT_EQ(seen[1001], c.rate) << c.name;
    EXPECT_EQ(seen[1002], c.channels) << c.name;
    EXPECT_EQ(seen[1003], c.bits) << c.name;
    EXPECT_EQ(seen[1005], c.time) << c.name;
    EXPECT_EQ(seen[1004], std::to_string(std::filesystem::file_size(Path(c.name))) + " bytes");
    EXPECT_TRUE(bRegisterShown);
    // Closed without Register: nothing was written.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Path(c.name)).replace_extension(".INF")));
  }
}

// File info of a result: its processing and history are shown; OK writes an edited comment, Cancel
// leaves the record's file as it was.
TEST_F(MarksTest, FileInfoShowsTheHistoryAndStoresEditedComments)
{
  std::string wave = Path("tape__01.WAV");
  std::string inf = Path("tape__01.INF");
  WriteWav(wave, 2, 2000);
  CInfoFile made;
  made.InitFromWave(wave.c_str());
  made.SetText(INFO_SOURCE, Path("tape__00.WAV").c_str());
  made.SetI16(INFO_SOURCE_ROOT, 1);
  std::unique_ptr<CHistoryItem> pReverse(CHistoryItem::Create(HISTORY_REVERSE));
  made.SetProcess(HISTORY_REVERSE, pReverse.get());
  // Added in this order, they become history entries 0 and 1. Reverse is the file's own process
  // and stands apart from them.
  for (int nType : {HISTORY_MAXIMIZE, HISTORY_MONO}) {
    std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(nType));
    made.AddRecord(nType, pItem.get());
  }
  // The local kind shows up in the processing text along with the history, but it is not a history
  // record: the count checked at the end stays 2.
  made.AddLocalKind(HISTORY_RETOUCH);
  made.SetText(INFO_COMMENTS, "first take");
  ASSERT_TRUE(made.Write(inf.c_str()));
  auto bytes = [&] {
    std::ifstream in(inf, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  // Taken before the program starts, so any write to the record, even on opening the wave, would
  // show up in the comparison after Cancel.
  std::vector<char> before = bytes();
  ASSERT_TRUE(Start({wave}));
  Activate(Wave(wave));

  std::string tool, params;
  {
    CDialogScript script;
    script.Then(IDD_INFO_RESULT, [&](HWND hDlg) {
      tool = CDialogScript::GetText(hDlg, 120);
      params = CDialogScript::GetText(hDlg, 123);
      // The edit is made before Cancel so that there is something to discard; without it, an
      // unchanged file would prove little.
      CDialogScript::SetText(hDlg, 107, "not kept");
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Key('I', FALSE, TRUE);
    ASSERT_TRUE(script.Finished());
  }
  EXPECT_EQ(tool, "Reverse");
  for (int nType : {HISTORY_MAXIMIZE, HISTORY_MONO, HISTORY_RETOUCH}) {
    std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(nType));
    EXPECT_NE(params.find((LPCSTR)pItem->GetName()), std::string::npos) << params;
  }
  EXPECT_EQ(bytes(), before);

  {
    CDialogScript script;
    script.Then(IDD_INFO_RESULT, [&](HWND hDlg) {
      CDialogScript::SetText(hDlg, 107, "second take");
      CDialogScript::Press(hDlg, IDC_INFO_OK);
    });
    Key('I', FALSE, TRUE);
    ASSERT_TRUE(script.Finished());
  }
  CInfoFile stored;
  ASSERT_EQ(stored.Read(inf.c_str()), InfoReadResult::Ok);
  EXPECT_EQ(std::string((LPCSTR)stored.GetText(INFO_COMMENTS)), "second take");
  EXPECT_EQ(stored.GetProcessType(), HISTORY_REVERSE);
  ASSERT_EQ(stored.GetHistoryCount(), 2);
  EXPECT_EQ(stored.GetHistoryType(1), HISTORY_MONO);
  // Compared with the record built in memory: storing an edited comment must not lose or reorder
  // any of the processing.
  EXPECT_EQ(std::string((LPCSTR)stored.DescribeProcessing()), std::string((LPCSTR)made.DescribeProcessing()));
}

TEST(FileInfoTime, PlayingTimeTexts)
{
  // Bytes divided by the byte rate give whole seconds, cut off: 250 / 100 is 2. A result of 0 from
  // a file that has data is raised to 1, as with 40 / 100. 372500 / 100 is 3725 seconds, which is
  // 3600 + 2 * 60 + 5; 61 seconds give minutes and seconds with no hours part. A rate of zero must
  // give an empty text, not a division.
  struct {
    LONG nBytes, nRate;
    const char* text;
  } cases[] = {
    {250, 100, " 2 sec"},  // 2.5 s
    {40, 100, " 1 sec"},   // shorter than a second shows 1
    {0, 100, " 0 sec"},    // empty
    {372500, 100, " 1 hrs   2 min   5 sec"},
    {6100, 100, " 1 min   1 sec"},
    {1000, 0, ""},  // no byte rate: nothing to time by
  };
  for (auto& c : cases)
    EXPECT_STREQ(CFileInfoDlg::FormatPlayingTime(c.nBytes, c.nRate), c.text) << c.nBytes << "/" << c.nRate;
}
