// The edits made through their dialogs and a DeClick run, on a full disk and a write-protected one:
// each is refused with a message naming the user's file, the source keeps every byte, Undo gives back
// nothing wrong, and no file of the program's own stays behind.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/AdjustRpmDlg.h"
#include "dialogs/conversions/ChangeSpeedDlg.h"
#include "dialogs/conversions/ResampleSettingsDlg.h"
#include "dialogs/conversions/SplitStereoDlg.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "dialogs/conversions/UniteStereoDlg.h"
#include "dialogs/filters/EqualizerDlg.h"
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "dialogs/toolbox/FadeDlg.h"
#include "platform/user/MessageBox.h"
#include "tests/support/DetectionFlags.h"
#include "tests/support/FileFaults.h"
#include "windows/BinaryWnd.h"
#include "windows/ScaleDlg.h"

#include <fstream>
#include <map>
#include <set>

using namespace program_test;

namespace {

// Presses OK.
void PressOk(HWND hDlg)
{
  CDialogScript::Press(hDlg, IDOK);
}

class FailedDialogEditsTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    // The file dialogs answer from the test's script.
    OrvaSetFileDialogProc(m_pfnFileDialog);
    StartEmpty();
    source = Path("SOURCE.WAV");
    WriteWav(source, 2, 16, 22050, 60000, [](int f, int c) { return (f * 37 + c * 5) % 16000 - 8000; });
    original = ReadBytes(source);
    WriteWav(Path("OTHER.WAV"), 1, 20000);
    CWaveWnd* pOther = Open(Path("OTHER.WAV"));
    pWave = Open(source);
    ASSERT_TRUE(pOther && pWave);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    inputs[Path("OTHER.WAV")] = ReadBytes(Path("OTHER.WAV"));
    // The processors read the window marked as source: the first one opened until the user marks this.
    ClickToggle(pWave, IDC_SOURCE_TOGGLE);
    ASSERT_EQ(Active(), pWave);
    ASSERT_EQ(Frame()->GetSourceWnd(), pWave);
  }

  CWaveWnd* Window(const char* lpszName)
  {
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path(lpszName).c_str()));
  }

  // A second mono file beside the first, both inputs whose bytes the rows check.
  void OpenSecondMono()
  {
    WriteWav(Path("MONO.WAV"), 1, 30000);
    inputs[Path("MONO.WAV")] = ReadBytes(Path("MONO.WAV"));
    ASSERT_NE(Open(Path("MONO.WAV")), nullptr);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
  }

  // The files of the test's folders and of its temporary folder.
  std::set<std::string> Files() const
  {
    std::set<std::string> names;
    for (const auto& folder : {dir, dir / "tmp", dir / "out"})
      if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
          if (entry.is_regular_file()) names.insert(std::filesystem::relative(entry.path(), dir).string());
    return names;
  }

  // The files added to or gone from the folders since the listing given.
  std::string Changes(const std::set<std::string>& before) const
  {
    std::string text;
    const std::set<std::string> now = Files();
    for (const std::string& name : now)
      if (!before.count(name))
        text += " +" + name + " (" + std::to_string(std::filesystem::file_size(dir / name)) + ")";
    for (const std::string& name : before)
      if (!now.count(name)) text += " -" + name;
    return text;
  }

  // Removes the files added to the folders since the listing given.
  void RemoveAdded(const std::set<std::string>& before) const
  {
    for (const std::string& name : Files())
      if (!before.count(name)) std::filesystem::remove(dir / name);
  }

  // One error box tells a failure, naming the user's file (never a temporary of the program's own)
  // and the cause: access denied on a write-protected disk, never a full disk there.
  void ExpectTruthfulBoxes(const COrvaMessageBoxScript& boxes, const char* name, BOOL bProtected) const
  {
    ASSERT_FALSE(boxes.Boxes().empty());
    int nErrors = 0;
    BOOL bNamed = FALSE, bAccess = FALSE;
    for (const auto& box : boxes.Boxes()) {
      EXPECT_EQ(box.text.find(".orva"), std::string::npos) << box.text;
      EXPECT_EQ(box.text.find((dir / "tmp").string()), std::string::npos) << box.text;
      const BOOL bHasName = box.text.find(name) != std::string::npos;
      const BOOL bHasAccess = box.text.find("write-protected") != std::string::npos;
      const BOOL bHasFull =
        box.text.find("isk full") != std::string::npos || box.text.find("disk space") != std::string::npos;
      bNamed |= bHasName;
      bAccess |= bHasAccess;
      if (bProtected) {
        EXPECT_FALSE(bHasFull) << box.text;
      }
      if ((box.type & MB_ICONMASK) != MB_ICONSTOP) continue;
      ++nErrors;
      EXPECT_TRUE(bHasName) << "does not name " << name << ": " << box.text;
      EXPECT_TRUE(bProtected ? bHasAccess : bHasFull) << "no cause: " << box.text;
    }
    EXPECT_EQ(nErrors, 1) << boxes.LastText();
    EXPECT_TRUE(bNamed) << "no box names " << name << ": " << boxes.LastText();
    EXPECT_EQ(bAccess, bProtected) << boxes.LastText();
  }

  // The source holds the bytes given (by default those it was made with) and its 60000 frames.
  void ExpectSourceKept(const std::vector<uint8_t>* pBytes = nullptr)
  {
    const std::vector<uint8_t>& expected = pBytes ? *pBytes : original;
    const std::vector<uint8_t> now = ReadBytes(source);
    size_t i = 0;
    while (i < now.size() && i < expected.size() && now[i] == expected[i]) ++i;
    EXPECT_TRUE(now == expected) << "size " << now.size() << " of " << expected.size() << ", first change at "
                                 << i;
    EXPECT_EQ(std::string(pWave->GetPathName()), source);
    EXPECT_EQ(pWave->GetLength(), 60000);
    for (const auto& [path, bytes] : inputs) {
      EXPECT_TRUE(ReadBytes(path) == bytes) << path;
    }
    EXPECT_EQ(pWave->GetSampleRate(), 22050);
  }

  // The source's header alone was rewritten, and the window shows it; then the source is put back.
  void ExpectHeaderChangedAndRestore()
  {
    const std::vector<uint8_t> now = ReadBytes(source);
    ASSERT_EQ(now.size(), original.size());
    EXPECT_FALSE(std::equal(now.begin(), now.begin() + 44, original.begin()));
    EXPECT_TRUE(std::equal(now.begin() + 44, now.end(), original.begin() + 44));
    const uint32_t nRate = now[24] | now[25] << 8 | now[26] << 16 | uint32_t(now[27]) << 24;
    EXPECT_EQ(uint32_t(pWave->GetSampleRate()), nRate);
    std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(original.data()), std::streamsize(original.size()));
    pWave->Reload();
  }

  // A detection file of the flags given, written and opened in a window beside the others.
  void OpenDetection(const std::string& det, const std::vector<BYTE>& flags, CBinaryWnd*& pDet)
  {
    CDetFile file;
    ASSERT_TRUE(file.Open(det.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    ASSERT_EQ(file.Write(flags.data(), int(flags.size())), int(flags.size()));
    file.Close();
    pDet = dynamic_cast<CBinaryWnd*>(Frame()->OpenFile(det.c_str(), TRUE));
    ChooseCommand(ID_WINDOW_TILE_ROWS);
  }

  // Closes a tool that stays open after its OK.
  void CloseTool(int nTemplateId)
  {
    if (HWND hTool = OrvaFindDialog(nTemplateId)) {
      CDialogScript::Press(hTool, IDCANCEL);
      Pump();
    }
  }

  struct Disk {
    const char* name;
    OrvaFileFaults faults;
    BOOL bProtected;
  };
  static Disk FullDisk(const char* name, const std::string& where)
  {
    return {name, CFileFaults::FullDisk(where, 0), FALSE};
  }
  // Writes fail from the n-th on, as on a disk that turns write-protected (read-only) then.
  static Disk ProtectedDisk(const char* name, const std::string& where, int nFromWrite = 1)
  {
    OrvaFileFaults faults;
    faults.strPathPart = where;
    faults.nFailWrite = nFromWrite;
    faults.bLaterWritesFail = true;
    faults.dwWriteError = ERROR_WRITE_PROTECT;
    return {name, faults, TRUE};
  }

  // Writes into one file fail as on a full disk; other files are written.
  static Disk FullSourceDisk(const char* name, const std::string& where)
  {
    Disk disk = ProtectedDisk(name, where);
    disk.faults.dwWriteError = ERROR_DISK_FULL;
    disk.bProtected = FALSE;
    return disk;
  }

  struct Run {
    const char* name;
    UINT nID;
    int nTemplate;  // 0: no dialog but the file dialog
    // The result the messages name when it is not the default one (asked for by a file dialog).
    const char* lpszResult = nullptr;
    // The input marked as source when not the stereo file, and a second input marked as destination.
    const char* lpszSource = nullptr;
    const char* lpszSecond = nullptr;
    // Rewrites the source's header where it lies: a full disk has room for that.
    BOOL bHeaderOnly = FALSE;
  };
  const char* ResultName(const Run& run)
  {
    return run.lpszResult ? run.lpszResult : (LPCSTR)Frame()->m_strDefaultWaveName;
  }

  // The run through its menu command and its dialog's OK, with the faults on while it runs. The source
  // (and the second input) are marked by their toggles first and unmarked after.
  void RunProcessor(const Run& run, const OrvaFileFaults& faults, COrvaMessageBoxScript& boxes)
  {
    CWaveWnd* pSource = run.lpszSource ? Window(run.lpszSource) : pWave;
    CWaveWnd* pSecond = run.lpszSecond ? Window(run.lpszSecond) : nullptr;
    ASSERT_TRUE(pSource && (pSecond || !run.lpszSecond));
    ClickToggle(pSource, IDC_SOURCE_TOGGLE);
    if (pSecond) ClickToggle(pSecond, IDC_DESTINATION_TOGGLE);
    ASSERT_EQ(Frame()->GetSourceWnd(), pSource);
    ASSERT_EQ(Frame()->GetDestinationWnd(), pSecond);
    pWave->SetBlock(20000, 29999, Redraw::yes);
    boxes.Answer(IDYES);
    COrvaCommonDialogScript files;
    files.Answer(dir.string(), {ResultName(run)});
    CDialogScript script;
    if (run.nTemplate) script.Then(run.nTemplate, PressOk);
    {
      CFileFaults on(faults);
      EXPECT_EQ(ChooseCommand(run.nID, FALSE, FALSE) & MF_GRAYED, 0);
      Pump();
    }
    EXPECT_TRUE(script.Finished());
    if (pSecond) ClickToggle(pSecond, IDC_DESTINATION_TOGGLE);
    EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  }

  std::string source;
  std::vector<uint8_t> original;
  // The other inputs and their bytes.
  std::map<std::string, std::vector<uint8_t>> inputs;
  CWaveWnd* pWave = nullptr;
};

TEST_F(FailedDialogEditsTest, EditsFromTheirDialogsKeepTheSourceAndLeaveNoFileBehind)
{
  const Disk disks[] = {FullDisk("full disk", dir.string()),
                        ProtectedDisk("write-protected disk", dir.string()),
                        // The temporary folder stays writable: each edit makes its undo copy first.
                        ProtectedDisk("write-protected source", source),
                        // The source's disk full while the temporary folder has room.
                        FullSourceDisk("disk of the source full", source)};
  // A template of 0: a command without a dialog.
  const struct {
    const char* name;
    UINT nID;
    int nTemplate;
    CDialogScript::Action action;
    BOOL bStaysOpen;
  } edits[] = {
    {"Scale", ID_WAVE_SCALE, IDD_SCALE,
     [](HWND hDlg) {
       CDialogScript::SetText(hDlg, IDC_SCALE_FACTOR, "0.5");
       PressOk(hDlg);
     },
     FALSE},
    {"Fade in", ID_TOOLBOX_FADE_IN, IDD_FADE_IN, PressOk, FALSE},
    {"Fade out", ID_TOOLBOX_FADE_OUT, IDD_FADE_OUT, PressOk, FALSE},
    {"Smart mute", ID_TOOLBOX_SMART_MUTE, 351, PressOk, TRUE},
    {"Smart cut", ID_TOOLBOX_SMART_CUT, 11099, PressOk, TRUE},
    {"Crossfade cut", ID_TOOLBOX_CROSSFADE_CUT, 11105, PressOk, TRUE},
    {"Mute", ID_WAVE_MUTE, 0, nullptr, FALSE},
    {"Reverse", ID_WAVE_REVERSE, 0, nullptr, FALSE},
    {"Maximize", ID_WAVE_MAXIMIZE, 0, nullptr, FALSE},
    {"Cut", ID_CHART_CUT, 0, nullptr, FALSE},
    {"Paste over", ID_CHART_PASTE_OVER, 0, nullptr, FALSE},
    {"Paste insert", ID_CHART_PASTE_INSERT, 0, nullptr, FALSE},
    {"Paste fill", ID_CHART_PASTE_FILL, 0, nullptr, FALSE},
  };
  for (const Disk& disk : disks) {
    for (const auto& edit : edits) {
      SCOPED_TRACE(std::string(edit.name) + " on a " + disk.name);
      // On a sound disk: the block the pastes paste, then an earlier edit whose undo record the failed
      // edit must leave as the one to undo.
      pWave->SetBlock(20000, 29999, Redraw::yes);
      ChooseCommand(ID_CHART_COPY);
      const std::set<std::string> before = Files();
      pWave->SetBlock(100, 199, Redraw::yes);
      ChooseCommand(ID_WAVE_MUTE);
      const std::vector<uint8_t> muted = ReadBytes(source);
      ASSERT_NE(muted, original);
      const std::set<std::string> earlier = Files();
      pWave->SetBlock(20000, 29999, Redraw::yes);
      pWave->SetCursor(40000, CursorMove::redraw);
      COrvaMessageBoxScript boxes;
      CDialogScript script;
      if (edit.nTemplate && !edit.bStaysOpen) script.Then(edit.nTemplate, edit.action);
      {
        CFileFaults faults(disk.faults);
        EXPECT_EQ(ChooseCommand(edit.nID, FALSE, FALSE) & MF_GRAYED, 0);
        Pump();
        // A tool stays open beside the windows: its OK is pressed once it is up.
        if (HWND hTool = edit.bStaysOpen ? OrvaFindDialog(edit.nTemplate) : nullptr) {
          edit.action(hTool);
          Pump();
          CloseTool(edit.nTemplate);
        }
      }
      EXPECT_TRUE(script.Finished() && (!edit.nTemplate || !OrvaFindDialog(edit.nTemplate)));
      ExpectTruthfulBoxes(boxes, "SOURCE.WAV", disk.bProtected);
      ExpectSourceKept(&muted);
      // No undo copy of the failed edit, and the earlier edit's copy still there.
      EXPECT_EQ(Changes(earlier), "");
      // Undo on a sound disk takes back the earlier edit.
      ChooseCommand(ID_CHART_UNDO);
      ExpectSourceKept();
      EXPECT_EQ(Changes(before), "");
    }
  }
  // On a sound disk again, the paste buffer that failed takes the next Cut.
  pWave->SetBlock(20000, 29999, Redraw::yes);
  ChooseCommand(ID_CHART_CUT);
  EXPECT_EQ(pWave->GetLength(), 50000);
  ChooseCommand(ID_CHART_UNDO);
  ExpectSourceKept();
  // A copy that fills the disk part way leaves nothing to paste: the buffer holds neither block whole.
  pWave->SetBlock(0, 4999, Redraw::yes);
  ChooseCommand(ID_CHART_COPY);
  EXPECT_EQ(ChooseCommand(ID_CHART_PASTE_INSERT, TRUE) & MF_GRAYED, 0);
  // Longer than any copy so far: the buffer's file must grow.
  pWave->SetBlock(5000, 59999, Redraw::yes);
  {
    COrvaMessageBoxScript boxes;
    CFileFaults faults(CFileFaults::FullDisk(dir.string(), 0));
    ChooseCommand(ID_CHART_COPY);
    EXPECT_FALSE(boxes.Boxes().empty());
  }
  EXPECT_NE(ChooseCommand(ID_CHART_PASTE_INSERT, TRUE) & MF_GRAYED, 0);
  ExpectSourceKept();
}

// Reverse reads the block before it writes it: a read that fails, whether the undo copy's or the
// reverse's own, is told once as a read error of the file and leaves the file as it was.
TEST_F(FailedDialogEditsTest, ReverseWhoseReadFailsSaysSoOnceAndKeepsTheSource)
{
  const std::string readError = "Error occured while reading the file " + source + ".";
  int nFailing = 1;
  for (;; ++nFailing) {
    ASSERT_LE(nFailing, 20);
    SCOPED_TRACE("read " + std::to_string(nFailing) + " fails");
    pWave->SetBlock(20000, 29999, Redraw::yes);
    OrvaFileFaults faults;
    faults.strPathPart = source;
    faults.nFailRead = nFailing;
    COrvaMessageBoxScript boxes;
    {
      CFileFaults on(faults);
      EXPECT_EQ(ChooseCommand(ID_WAVE_REVERSE, FALSE, FALSE) & MF_GRAYED, 0);
      Pump();
    }
    // The reads ran out before that one: the block is reversed.
    if (boxes.Boxes().empty()) break;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText(), readError);
    ExpectSourceKept();
  }
  // The undo copy's reads come first, then the reverse's own.
  EXPECT_GT(nFailing, 3);
  // Undo gives the block back.
  EXPECT_NE(ReadBytes(source), original);
  ChooseCommand(ID_CHART_UNDO);
  ExpectSourceKept();
}

TEST_F(FailedDialogEditsTest, DetectionEditsThatCannotBeWrittenLeaveTheEarlierUndo)
{
  const std::string det = Path("SOURCE.DET");
  std::vector<BYTE> flags(60000);
  for (size_t t = 0; t < flags.size(); ++t) flags[t] = BYTE(t % 7 == 0 ? 2 : t % 11 == 0 ? 4 : 0);
  CBinaryWnd* pDet = nullptr;
  OpenDetection(det, flags, pDet);
  ASSERT_NE(pDet, nullptr);
  ClickCaption(pDet);
  ASSERT_EQ(Active(), pDet);
  // Cut and Paste insert write a new file beside the detection file: only a disk that fails every
  // write fails them.
  const Disk disks[] = {FullDisk("full disk", dir.string()),
                        ProtectedDisk("write-protected disk", dir.string()),
                        ProtectedDisk("write-protected detection file", det)};
  const struct {
    const char* name;
    UINT nID;
    BOOL bInPlace;
  } edits[] = {{"Paste over", ID_CHART_PASTE_OVER, TRUE},
               {"Paste fill", ID_CHART_PASTE_FILL, TRUE},
               {"Cut", ID_CHART_CUT, FALSE},
               {"Paste insert", ID_CHART_PASTE_INSERT, FALSE}};
  for (const Disk& disk : disks) {
    for (const auto& edit : edits) {
      if (!edit.bInPlace && disk.faults.strPathPart == det) continue;
      SCOPED_TRACE(std::string(edit.name) + " on a " + disk.name);
      pDet->SetBlock(100, 129, Redraw::yes);
      ChooseCommand(ID_CHART_COPY);
      const std::set<std::string> before = Files();
      // An earlier edit on a sound disk, whose undo the failed edit must leave.
      pDet->SetCursor(5000, CursorMove::redraw);
      ChooseCommand(ID_CHART_PASTE_OVER);
      const std::vector<BYTE> pasted = ReadDetectionFlags(det);
      ASSERT_NE(pasted, flags);
      const std::set<std::string> earlier = Files();
      pDet->SetBlock(1000, 1999, Redraw::yes);
      pDet->SetCursor(3000, CursorMove::redraw);
      COrvaMessageBoxScript boxes;
      {
        CFileFaults faults(disk.faults);
        ChooseCommand(edit.nID);
      }
      EXPECT_FALSE(boxes.Boxes().empty());
      EXPECT_EQ(ReadDetectionFlags(det), pasted);
      EXPECT_EQ(Changes(earlier), "");
      ChooseCommand(ID_CHART_UNDO);
      EXPECT_EQ(ReadDetectionFlags(det), flags);
      EXPECT_EQ(Changes(before), "");
    }
  }
}

// Set in block in the detection window also takes an undo copy in its wave's window, and Reverse in the
// wave window one in the detection window: each window keeps one copy, settled by the edit's end. The
// flags are reversed only with their sound.
TEST_F(FailedDialogEditsTest, EditsMadeWithTheCompanionFileKeepOneUndoCopyInEachWindow)
{
  const std::string det = Path("SOURCE.DET");
  std::vector<BYTE> flags(60000);
  for (size_t t = 0; t < flags.size(); ++t) flags[t] = BYTE(t % 5 == 0 ? 4 : 0);
  CBinaryWnd* pDet = nullptr;
  OpenDetection(det, flags, pDet);
  ASSERT_NE(pDet, nullptr);
  // Bit 1 is the one Set in block sets.
  ClickCaption(pDet);
  HWND hBit = OrvaFindControl(pDet->m_hWnd, IDC_BINARY_EDIT_BIT + 1);
  ASSERT_NE(hBit, nullptr);
  const POINT pt = OrvaClientCenter(hBit);
  OrvaClick(pt.x, pt.y);
  Pump();
  ASSERT_EQ(pDet->GetChosenBits(), 2);
  // The undo copies in the temporary folder that came and went since the listing given.
  auto Copies = [&](const std::set<std::string>& before) {
    std::pair<int, int> counts;
    const std::set<std::string> now = Files();
    for (const std::string& name : now) counts.first += !before.count(name);
    for (const std::string& name : before) counts.second += !now.count(name);
    return counts;
  };
  const struct {
    const char* name;
    BOOL bReverse;               // else Set in block in the detection window
    const char* lpszProtected;   // the file that cannot be written
    std::pair<int, int> copies;  // added and removed by the edit
  } rows[] = {
    // The detection window's copy and the wave window's new one; the wave's copy of its Mute goes.
    {"Set in block", FALSE, nullptr, {2, 1}},
    // Nothing set: the wave's copy of its Mute stays its record.
    {"Set in block on a write-protected detection file", FALSE, "SOURCE.DET", {0, 0}},
    // The earlier Set in block left a copy in each window; Reverse replaces both.
    {"Reverse", TRUE, nullptr, {2, 2}},
    // The wave is reversed, its flags are not: the detection window keeps the copy of its Set in block.
    {"Reverse on a write-protected detection file", TRUE, "SOURCE.DET", {1, 1}},
    // Nothing reversed: the flags stay with the sound, and each window keeps its copy of Set in block.
    {"Reverse on a write-protected wave file", TRUE, "SOURCE.WAV", {0, 0}},
  };
  int nEarlier = 100;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::set<std::string> start = Files();
    const std::vector<uint8_t> wave0 = ReadBytes(source);
    const std::vector<BYTE> det0 = ReadDetectionFlags(det);
    // An earlier edit in the other window than the edit's own, far from the edit.
    CChartWnd* pEarlier = row.bReverse ? static_cast<CChartWnd*>(pDet) : pWave;
    ClickCaption(pEarlier);
    pEarlier->SetBlock(nEarlier, nEarlier + 99, Redraw::yes);
    nEarlier += 1000;
    ChooseCommand(row.bReverse ? ID_BINARY_SET_IN_BLOCK : ID_WAVE_MUTE);
    const std::vector<uint8_t> wave1 = ReadBytes(source);
    const std::vector<BYTE> det1 = ReadDetectionFlags(det);
    ASSERT_TRUE(row.bReverse ? det1 != det0 : wave1 != wave0);
    const std::set<std::string> earlier = Files();

    CChartWnd* pEdited = row.bReverse ? static_cast<CChartWnd*>(pWave) : pDet;
    ClickCaption(pEdited);
    pEdited->SetBlock(50000, 50999, Redraw::yes);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    {
      CFileFaults faults(row.lpszProtected ? ProtectedDisk("", Path(row.lpszProtected)).faults
                                           : OrvaFileFaults());
      ChooseCommand(row.bReverse ? ID_WAVE_REVERSE : ID_BINARY_SET_IN_BLOCK);
    }
    const BOOL bWaveProtected = row.lpszProtected && std::string(row.lpszProtected) == "SOURCE.WAV";
    EXPECT_EQ(ReadDetectionFlags(det) != det1, !row.lpszProtected);
    EXPECT_EQ(ReadBytes(source) != wave1, row.bReverse && !bWaveProtected);
    EXPECT_EQ(Copies(earlier), row.copies) << Changes(earlier);
    // A file that may not be written is named with that cause, never with a full disk.
    if (row.lpszProtected) ExpectTruthfulBoxes(boxes, row.lpszProtected, TRUE);

    // Undo in each window gives back its file as it was before the edit; after a failed edit, as it was
    // before the earlier one.
    ClickCaption(pDet);
    ChooseCommand(ID_CHART_UNDO);
    ClickCaption(pWave);
    ChooseCommand(ID_CHART_UNDO);
    const BOOL bEarlierUndone = row.lpszProtected != nullptr;
    EXPECT_TRUE(ReadDetectionFlags(det) == (bEarlierUndone ? det0 : det1));
    EXPECT_TRUE(ReadBytes(source) == (bEarlierUndone ? wave0 : wave1));
    EXPECT_EQ(Changes(start), "");
  }
}

TEST_F(FailedDialogEditsTest, DeClickOnAFullOrWriteProtectedDiskKeepsTheSourceAndLeavesNoFileBehind)
{
  // The result beside the source, or in a folder of its own chosen by Change.
  std::filesystem::create_directories(dir / "out");
  const std::string out = (dir / "out").string();
  const struct {
    Disk disk;
    std::string folder;
  } rows[] = {
    {FullDisk("source and result on a full disk", dir.string()), dir.string()},
    {ProtectedDisk("source and result on a write-protected disk", dir.string()), dir.string()},
    {FullDisk("result into a full folder", out), out},
    {ProtectedDisk("result into a write-protected folder", out), out},
  };
  const std::set<std::string> before = Files();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.disk.name);
    pWave->SetBlock(20000, 29999, Redraw::yes);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    COrvaCommonDialogScript files;
    files.Answer(row.folder, {"RESULT.WAV"});
    CDialogScript script;
    script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_DECLICK_CHANGE); });
    script.Then(IDD_DECLICK, PressOk);
    {
      CFileFaults faults(row.disk.faults);
      EXPECT_EQ(ChooseCommand(ID_RESTORE_DECLICK, FALSE, FALSE) & MF_GRAYED, 0);
      Pump();
    }
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(files.Dialogs().size(), 1u);
    // The result's files are the user's: the wave or the detection file may be named, in the folder
    // chosen.
    ExpectTruthfulBoxes(boxes, row.folder == out ? (out + "/RESULT.").c_str() : "RESULT.",
                        row.disk.bProtected);
    ExpectSourceKept();
    EXPECT_EQ(Changes(before), "");
    EXPECT_EQ(Frame()->GetCharts().size(), 2u);
  }
}

TEST_F(FailedDialogEditsTest, ProcessorsOnAFullOrWriteProtectedDiskKeepTheSourceAndLeaveNoFileBehind)
{
  OpenSecondMono();
  const Disk disks[] = {FullDisk("full disk", dir.string()),
                        ProtectedDisk("write-protected disk", dir.string())};
  const Run runs[] = {
    {"Low-pass", ID_TOOLBOX_LOWPASS, 154},
    {"Resample", ID_TOOLBOX_RESAMPLE, IDD_RESAMPLE},
    {"DeHiss", ID_RESTORE_DEHISS, IDD_DEHISS},
    {"DeNoise", ID_RESTORE_DENOISE, IDD_DENOISE},
    {"Equalizer", ID_TOOLBOX_EQUALIZE, IDD_EQUALIZER_9},
    {"High-pass", ID_TOOLBOX_HIGHPASS, 162},
    {"Band-pass", ID_TOOLBOX_BANDPASS, 159},
    {"Band-stop", ID_TOOLBOX_BANDSTOP, 11049},
    {"Notch", ID_TOOLBOX_NOTCH, 164},
    {"CD format", ID_TOOLBOX_CD_FORMAT, 11080},
    {"Adjust RPM", ID_TOOLBOX_ADJUST_RPM, IDD_ADJUST_RPM},
    {"Trim length", ID_TOOLBOX_TRIM_LENGTH, IDD_TRIM_LENGTH},
    {"Convert to mono", ID_TOOLBOX_TO_MONO, 11077},
    {"Split stereo", ID_TOOLBOX_SPLIT, IDD_SPLIT_STEREO, "LEFT.WAV"},
    {"Convert to stereo", ID_TOOLBOX_TO_STEREO, 11075, nullptr, "OTHER.WAV"},
    {"Unite stereo", ID_TOOLBOX_UNITE, IDD_UNITE_STEREO, "STEREO.WAV", "OTHER.WAV", "MONO.WAV"},
    {"Add files", ID_TOOLBOX_ADD, 0, "SUM.WAV", "OTHER.WAV", "MONO.WAV"},
    {"Change speed", ID_TOOLBOX_CHANGE_SPEED, IDD_CHANGE_SPEED, "SOURCE.WAV", nullptr, nullptr, TRUE}};
  const std::set<std::string> before = Files();
  for (const Disk& disk : disks) {
    for (const Run& run : runs) {
      SCOPED_TRACE(std::string(run.name) + " on a " + disk.name);
      COrvaMessageBoxScript boxes;
      RunProcessor(run, disk.faults, boxes);
      if (run.bHeaderOnly && !disk.bProtected) {
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
        ExpectHeaderChangedAndRestore();
      } else {
        ExpectTruthfulBoxes(boxes, ResultName(run), disk.bProtected);
      }
      ExpectSourceKept();
      EXPECT_EQ(Changes(before), "");
      EXPECT_EQ(Frame()->GetCharts().size(), 3u);
      // A file a row left behind must not change the next row's question.
      RemoveAdded(before);
    }
  }
}

// The first frames a two-channel run writes into a result of its: a channel of the stereo source, the
// two mono inputs interleaved or added, or the first mono input twice.
std::vector<uint8_t> ExpectedData(const std::string& source, const std::string& result, int nFrames)
{
  const std::string folder = std::filesystem::path(source).parent_path().string() + "/";
  const std::vector<uint8_t> stereo = DataOf(source), left = DataOf(folder + "OTHER.WAV"),
                             right = DataOf(folder + "MONO.WAV");
  std::vector<uint8_t> out;
  for (int i = 0; i < nFrames; ++i) {
    if (result == "RESULT.WAV") {
      // The mono input in both channels.
      for (int c = 0; c < 2; ++c) out.insert(out.end(), left.begin() + 2 * i, left.begin() + 2 * i + 2);
    } else if (result == "STEREO.WAV") {
      out.insert(out.end(), left.begin() + 2 * i, left.begin() + 2 * i + 2);
      out.insert(out.end(), right.begin() + 2 * i, right.begin() + 2 * i + 2);
    } else if (result == "SUM.WAV") {
      const int s = std::clamp(
        int16_t(left[2 * i] | left[2 * i + 1] << 8) + int16_t(right[2 * i] | right[2 * i + 1] << 8), -32768,
        32767);
      out.push_back(uint8_t(s & 0xFF));
      out.push_back(uint8_t((s >> 8) & 0xFF));
    } else {
      const int c = result == "RIGHT.WAV" ? 2 : 0;
      out.insert(out.end(), stereo.begin() + 4 * i + c, stereo.begin() + 4 * i + c + 2);
    }
  }
  return out;
}

TEST_F(FailedDialogEditsTest, StereoConversionsThatFailPartWayKeepNoEmptyResultAndNameAPartialOne)
{
  OpenSecondMono();
  const Run toStereo{"Convert to stereo", ID_TOOLBOX_TO_STEREO, 11075, "RESULT.WAV", "OTHER.WAV"};
  const Run split{"Split stereo", ID_TOOLBOX_SPLIT, IDD_SPLIT_STEREO, "LEFT.WAV"};
  const Run unite{"Unite stereo", ID_TOOLBOX_UNITE, IDD_UNITE_STEREO, "STEREO.WAV", "OTHER.WAV", "MONO.WAV"};
  const Run add{"Add files", ID_TOOLBOX_ADD, 0, "SUM.WAV", "OTHER.WAV", "MONO.WAV"};
  // Split and Unite write blocks of 8192 frames after a header written twice (at its creation and with
  // the format), Add files blocks of 12288, Convert to stereo blocks of 16384. The faults touch the
  // first result only; a disk that turns write-protected after a block also refuses the header that
  // would count it.
  const struct {
    const Run& run;
    Disk disk;
    int nFrames;  // the frames each result keeps (none: no result is left)
  } rows[] = {
    {split, {"full disk at the first block", CFileFaults::FullDisk(Path("LEFT.WAV"), 100), FALSE}, 0},
    {split, ProtectedDisk("disk write-protected at the first block", Path("LEFT.WAV"), 3), 0},
    {split, {"full disk after a block", CFileFaults::FullDisk(Path("LEFT.WAV"), 16384 + 100), FALSE}, 8192},
    {split, ProtectedDisk("disk write-protected after a block", Path("LEFT.WAV"), 4), 8192},
    {unite, {"full disk at the first block", CFileFaults::FullDisk(Path("STEREO.WAV"), 100), FALSE}, 0},
    {unite, ProtectedDisk("disk write-protected at the first block", Path("STEREO.WAV"), 3), 0},
    {unite, {"full disk after a block", CFileFaults::FullDisk(Path("STEREO.WAV"), 32768 + 100), FALSE}, 8192},
    {unite, ProtectedDisk("disk write-protected after a block", Path("STEREO.WAV"), 4), 8192},
    {add, {"full disk at the first block", CFileFaults::FullDisk(Path("SUM.WAV"), 100), FALSE}, 0},
    {add, ProtectedDisk("disk write-protected at the first block", Path("SUM.WAV"), 3), 0},
    {add, {"full disk after a block", CFileFaults::FullDisk(Path("SUM.WAV"), 24576 + 100), FALSE}, 12288},
    {add, ProtectedDisk("disk write-protected after a block", Path("SUM.WAV"), 4), 12288},
    {toStereo, {"full disk at the first block", CFileFaults::FullDisk(Path("RESULT.WAV"), 100), FALSE}, 0},
    {toStereo,
     {"full disk after a block", CFileFaults::FullDisk(Path("RESULT.WAV"), 65536 + 100), FALSE},
     16384},
  };
  const std::set<std::string> before = Files();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.run.name) + " on a " + row.disk.name);
    COrvaMessageBoxScript boxes;
    RunProcessor(row.run, row.disk.faults, boxes);
    ExpectTruthfulBoxes(boxes, row.run.lpszResult, row.disk.bProtected);
    ExpectSourceKept();
    const std::vector<std::string> results = &row.run == &split
                                               ? std::vector<std::string>{"LEFT.WAV", "RIGHT.WAV"}
                                               : std::vector<std::string>{row.run.lpszResult};
    // A conversion that failed opens no result; Split and Unite open what they wrote.
    const BOOL bOpens = &row.run != &toStereo;
    if (!row.nFrames) {
      // Nothing but a header was written: no result is left or opened.
      EXPECT_EQ(Changes(before), "");
      EXPECT_EQ(Frame()->GetCharts().size(), 3u);
    }
    for (const std::string& name : results) {
      if (!row.nFrames) break;
      SCOPED_TRACE(name);
      // A partial result keeps the frames written.
      const std::vector<uint8_t> bytes = ReadBytes(Path(name.c_str()));
      ASSERT_GE(bytes.size(), 44u);
      EXPECT_TRUE(DataOf(Path(name.c_str())) == ExpectedData(source, name, row.nFrames));
      const uint32_t nCounted = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
      CWaveWnd* pResult = Window(name.c_str());
      if (row.disk.bProtected && name == row.run.lpszResult) {
        // Its header could not count them: the failure told is not told again by opening it.
        EXPECT_EQ(nCounted, 0u);
        EXPECT_EQ(pResult, nullptr);
      } else {
        EXPECT_EQ(pResult != nullptr, bOpens);
        EXPECT_EQ(nCounted, bytes.size() - 44);
        EXPECT_EQ(pResult ? pResult->GetLength() : row.nFrames, row.nFrames);
      }
      if (pResult) {
        pResult->SendMessage(WM_CLOSE);
        Pump();
      }
    }
    RemoveAdded(before);
  }
}

// A disk that fills part way through an edit's or a run's own writes: the file layer's box, naming
// the file, is the only one (no second bare "Disk full.").
TEST_F(FailedDialogEditsTest, ADiskFullPartWayIsToldInOneBox)
{
  const std::set<std::string> before = Files();
  const struct {
    const char* name;
    UINT nID;
    int nTemplate;
    BOOL bBlock;  // over a block (an edit of the source), else the whole file into RESULT.WAV
    LONGLONG nFree;
    const char* lpszNamed;
  } rows[] = {
    // Room for the undo copy but not for the faded copy.
    {"Fade in", ID_TOOLBOX_FADE_IN, IDD_FADE_IN, TRUE, 45000, "SOURCE.WAV"},
    {"Fade out", ID_TOOLBOX_FADE_OUT, IDD_FADE_OUT, TRUE, 45000, "SOURCE.WAV"},
    {"DeClick", ID_RESTORE_DECLICK, IDD_DECLICK, FALSE, 0, "/RESULT."},
    {"DeClick", ID_RESTORE_DECLICK, IDD_DECLICK, FALSE, 90000, "/RESULT."},
    {"DeHiss", ID_RESTORE_DEHISS, IDD_DEHISS, FALSE, 0, "RESULT.WAV"},
    {"DeHiss", ID_RESTORE_DEHISS, IDD_DEHISS, FALSE, 90000, "RESULT.WAV"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(row.nFree) + " bytes free");
    ClickCaption(pWave);
    if (row.bBlock)
      pWave->SetBlock(20000, 29999, Redraw::yes);
    else
      pWave->ClearBlock();
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(row.nTemplate, PressOk);
    {
      CFileFaults faults(CFileFaults::FullDisk(dir.string(), row.nFree));
      EXPECT_EQ(ChooseCommand(row.nID, FALSE, FALSE) & MF_GRAYED, 0);
      Pump();
    }
    EXPECT_TRUE(script.Finished());
    ExpectTruthfulBoxes(boxes, row.lpszNamed, FALSE);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    ExpectSourceKept();
    if (row.bBlock) {
      EXPECT_EQ(Changes(before), "");
    }
    Frame()->CloseWindowsShowing(Path("RESULT.WAV").c_str());
    Frame()->CloseWindowsShowing(Path("RESULT.DET").c_str());
    RemoveAdded(before);
  }
}

}  // namespace
