// File > RAW to WAV and WAV to RAW, copied and in place: the data survive the round trip, an
// existing output is replaced only when the user says so, and layouts that do not fit are refused.
#include "PeripheryTestSupport.h"

#include "dialogs/conversions/RawToWaveDlg.h"
#include "dialogs/conversions/RawWaveConversions.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/conversions/WaveToRawDlg.h"
#include "windows/FilePrompts.h"
#include "platform/backends/AudioBackend.h"
#include "shell/MainFrame.h"

#include <fstream>

namespace {

// Fills the file with a repeatable byte pattern and returns the same bytes, so a test can compare
// a result with them without reading the input again. Byte 1 is 7919 & 0xFF = 239, and byte 3 is
// (23757 + 1) & 0xFF = 206. The i / 3 term keeps the pattern from simply repeating every 256
// bytes, so shifted data would show.
std::vector<uint8_t> WriteRaw(const std::string& path, size_t n)
{
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; i++) bytes[i] = uint8_t((i * 7919 + i / 3) & 0xFF);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the caller uses it.
  std::ofstream(path, std::ios::binary)
    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(n));
  return bytes;
}

}  // namespace

// Each layout's header is built for 1000 data bytes and read back byte by byte, which checks where
// the fields lie as well as their values.
TEST(BuildWaveHeader, GivesTheCanonicalHeaderOfEachLayout)
{
  struct Case {
    WORD channels, align, bits;
    // The byte rate is the frame rate times the align: 44100 x 4 = 176400 for 16-bit stereo.
    DWORD rate, bytesPerSecond;
  } cases[] = {
    {1, 1, 8, 22050, 22050}, {1, 2, 16, 22050, 44100}, {2, 2, 8, 22050, 44100}, {2, 4, 16, 44100, 176400}};
  for (const Case& c : cases) {
    CWaveHeader header;
    BuildWaveHeader(header, c.channels, c.rate, c.align, c.bits, 1000);
    std::vector<uint8_t> b(44);
    // Copying the raw memory works only while CWaveHeader has no padding between its fields; a gap
    // would move the later ones off the offsets read below.
    std::memcpy(b.data(), &header, 44);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 + 1000 = 1036.
    EXPECT_EQ(Le32(b, 4), 1036u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1);
    EXPECT_EQ(Le16(b, 22), c.channels);
    EXPECT_EQ(Le32(b, 24), c.rate);
    EXPECT_EQ(Le32(b, 28), c.bytesPerSecond);
    EXPECT_EQ(Le16(b, 32), c.align);
    EXPECT_EQ(Le16(b, 34), c.bits);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le32(b, 40), 1000u);
  }
}

// The layout checks give the reason and the offset (the partial frame at the data's end, the place in
// the typed rate), and each reason its message.
TEST(RawLayout, RefusedLayoutsGiveReasonOffsetAndMessage)
{
  using E = RawLayoutError;
  // Expected offsets are the size rounded down to whole frames: 1001 bytes in 2-byte frames give
  // 1000, and 1002 in 4-byte frames give 1000 too. The size just above 4 GB needs a 64-bit offset,
  // since cut to 32 bits it would come out as 0.
  struct Case {
    const char* name;
    RawLayoutFault fault;
    E error;
    LONGLONG nOffset;
    // A null pointer differs from the empty text: null skips the message check for that case,
    // while empty requires that no box appears.
    const char* lpszMessage;  // empty: none
  } cases[] = {
    {"odd, 8 bits mono", CheckRawLayout(1001, 0, 0), E::none, 0, ""},
    {"odd, 16 bits mono", CheckRawLayout(1001, 0, 1), E::oddSize, 1000,
     "The input file \"in.raw\" consists of an odd number of bytes - only the \"8 bits mono\" "
     "conversion is allowed"},
    {"odd, 8 bits stereo", CheckRawLayout(7, 1, 0), E::oddSize, 6, nullptr},
    {"1002, 16 bits stereo", CheckRawLayout(1002, 1, 1), E::notFourSize, 1000,
     "The input file \"in.raw\" consists of a number of bytes which is not a multiple of 4 - the "
     "\"16 bits stereo\" is not allowed"},
    {"1002, 16 bits mono", CheckRawLayout(1002, 0, 1), E::none, 0, ""},
    {"4 GB and one, 8 bits stereo", CheckRawLayout(0x100000001LL, 1, 0), E::oddSize, 0x100000000LL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fault.error, c.error);
    EXPECT_EQ(c.fault.nOffset, c.nOffset);
    if (!c.lpszMessage) continue;
    COrvaMessageBoxScript boxes;
    // The path has a folder, yet the messages expected name just in.raw, so the folder must be
    // dropped on the way.
    ShowRawLayoutFault(c.fault, "/somewhere/in.raw");
    EXPECT_EQ(boxes.LastText(), c.lpszMessage);
  }

  // The offset points at the first character that cannot belong to the rate: 2 for the k of "48k",
  // and 3 for the second number in "12 34", as trailing spaces alone are accepted. Text that is
  // empty, zero, negative or too large is reported at 0; 2147483648 is one more than a 32-bit int
  // holds.
  struct RateCase {
    const char* lpszText;
    E error;
    LONGLONG nOffset;
    int nRate;  // after the call, from 7
  } rates[] = {
    {"48000", E::none, 0, 48000},     {"48000  ", E::none, 0, 48000}, {"", E::badRate, 0, 7},
    {"48k", E::badRate, 2, 7},        {"0", E::badRate, 0, 7},        {"-5", E::badRate, 0, 7},
    {"2147483648", E::badRate, 0, 7}, {"12 34", E::badRate, 3, 7},
  };
  for (const RateCase& c : rates) {
    SCOPED_TRACE(c.lpszText);
    // The odd starting value shows whether a refused text leaves the caller's rate alone.
    int nRate = 7;
    const RawLayoutFault fault = ParseRawRate(c.lpszText, nRate);
    EXPECT_EQ(fault.error, c.error);
    EXPECT_EQ(fault.nOffset, c.nOffset);
    EXPECT_EQ(nRate, c.nRate);
  }
  COrvaMessageBoxScript boxes;
  // These two reasons have fixed messages that use neither the file name nor the offset.
  ShowRawLayoutFault({E::badRate, 2}, "in.raw");
  ShowRawLayoutFault({E::shorterThanHeader, 10}, "in.raw");
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Value for sampling frequency is not valid.");
  EXPECT_EQ(boxes.Boxes()[1].text, "The file is shorter than a WAVE header (44 bytes).");
}

// Goes through both dialogs in copying mode: the RAW file becomes a WAVE file whose window is then
// the source for the way back, and the last file must equal the first byte for byte.
TEST_F(PeripheryTest, RawToWaveToRawGivesTheOriginalBytes)
{
  std::vector<uint8_t> raw = WriteRaw(Path("take.raw"), 44100);
  StartHere();
  Frame()->m_bFastConversion = FALSE;
  COrvaMessageBoxScript boxes;
  COrvaCommonDialogScript dialogs;
  // The answer has to be queued before the command is sent, because the file dialog comes up while
  // the command runs.
  dialogs.Answer(dir.string(), {"take.raw"});
  std::string output;
  CDialogScript script;
  script.Then(IDD_RAW_TO_WAVE, [&](HWND hDlg) {
    output = CDialogScript::GetText(hDlg, IDC_RAW_OUTPUT);
    Press(hDlg, IDOK);  // 22050 Hz, mono, 16 bits: the layout of a new run
  });
  Command(ID_FILE_RAW_TO_WAV);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(output, "take.WAV");
  std::vector<uint8_t> wave = ReadBytes(Path("take.WAV"));
  // The 44 header bytes are put in front of the data and nothing follows them.
  ASSERT_EQ(wave.size(), 44u + 44100u);
  EXPECT_EQ(Le32(wave, 24), 22050u);
  EXPECT_EQ(Le32(wave, 28), 44100u);
  EXPECT_EQ(DataOf(Path("take.WAV")), raw);
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("take.WAV").c_str()));
  ASSERT_NE(pWave, nullptr);
  // The length counts frames: 44100 bytes at 2 bytes a frame are 22050.
  EXPECT_EQ(pWave->GetLength(), 22050);

  // WAV to RAW takes its input from the source window, so the new file must be marked first.
  Frame()->SetSourceWnd(pWave);
  CDialogScript back;
  back.Then(IDD_WAVE_TO_RAW, [&](HWND hDlg) {
    output = CDialogScript::GetText(hDlg, IDC_WAV_OUTPUT);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_WAV_IN_PLACE))) << "a copy is made";
    Press(hDlg, IDOK);
  });
  Command(ID_FILE_WAV_TO_RAW);
  ASSERT_TRUE(back.Finished());
  EXPECT_EQ(output, "take.RAW");
  // Where file names are case-sensitive, take.RAW is a separate file from take.raw, so this reads
  // the new output and not the input.
  EXPECT_EQ(ReadBytes(Path("take.RAW")), raw);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

// What each Save dialog was asked to show (its file kinds and the one selected, the default
// extension), answered from a list of paths in order; an empty path or none cancels.
struct CSaveDialogs {
  struct Shown {
    std::vector<std::string> kinds;
    DWORD nSelected;
    std::string defExt;
  };
  // The records and answers are static because Present is installed as a plain function and has no
  // object to keep them in. They outlive a test, so each user must reset both lists first.
  static std::vector<Shown>& All()
  {
    static std::vector<Shown> v;
    return v;
  }
  static std::vector<std::string>& Answers()
  {
    static std::vector<std::string> v;
    return v;
  }
  // Stands in for the Save dialog: records the request, then takes the next answer from the front
  // of the list.
  static void Present(LPOPENFILENAMEA pofn, BOOL, ORVA_FILE_DIALOG_ANSWER* pAnswer)
  {
    Shown shown{{}, pofn->nFilterIndex, pofn->lpstrDefExt ? pofn->lpstrDefExt : ""};
    // The filter is a run of null-terminated strings, label then pattern, ended by an empty one.
    // Each step skips a string and its terminator, so two file kinds give four entries.
    for (const char* p = pofn->lpstrFilter; p && *p; p += std::strlen(p) + 1) shown.kinds.push_back(p);
    All().push_back(shown);
    // Must be worked out before the answer is removed below; afterwards the front would be the
    // next dialog's answer.
    pAnswer->bOk = !Answers().empty() && !Answers().front().empty();
    // An empty answer is removed too, so one cancel uses up exactly one entry and later answers
    // stay in step.
    if (!Answers().empty()) {
      // The path is a copy, since erasing the front entry destroys the string it came from.
      const std::filesystem::path path(Answers().front());
      Answers().erase(Answers().begin());
      pAnswer->folder = path.parent_path().string();
      pAnswer->names = {path.filename().string()};
    }
  }
};

// WAV to RAW's Change offers all files first, then RAW and WAVE files, and shows the name chosen;
// an output chooser for wave files offers them first, then all files, with "wav" for a bare name,
// and labels a destination; Cancel changes nothing.
TEST_F(PeripheryTest, OutputFileChoosersOfferTheirFileKinds)
{
  WriteWav(Path("take.wav"), 1, 16, 22050, 1000, [](int f, int) { return f; });
  StartHere();
  Frame()->m_bFastConversion = FALSE;
  Frame()->SetSourceWnd(Open(Path("take.wav")));
  CSaveDialogs::All().clear();
  // One answer for each dialog in order: the Change button, the first call of the chooser, and a
  // cancel for the second.
  CSaveDialogs::Answers() = {Path("out.raw"), Path("dest"), ""};
  ORVA_FILE_DIALOG_PROC previous = OrvaSetFileDialogProc(CSaveDialogs::Present);
  std::string shown, labelled, afterCancel;
  CString name = "before.wav", kept = "kept.wav";
  // Both start at the opposite of what is expected, so the checks fail if the script never gets to
  // the calls.
  BOOL bChosen = FALSE, bCancelled = TRUE;
  CDialogScript script;
  // The first step only presses Change. The second one, on the same dialog, waits for its
  // condition, and then calls the chooser directly with that dialog as parent.
  script.Then(IDD_WAVE_TO_RAW, [](HWND hDlg) { Press(hDlg, IDC_WAV_OUTPUT_CHANGE); })
    .Then(
      IDD_WAVE_TO_RAW,
      [&](HWND hDlg) {
        shown = CDialogScript::GetText(hDlg, IDC_WAV_OUTPUT);
        CWnd* pDlg = CWnd::FromHandle(hDlg);
        // The label goes to the input item, which leaves the output item with the name that Change
        // put there for the conversion.
        bChosen =
          BrowseOutputFile(pDlg, IDC_WAV_INPUT, 5137, name, OutputFiles::wave, OutputLabel::destination);
        labelled = CDialogScript::GetText(hDlg, IDC_WAV_INPUT);
        bCancelled =
          BrowseOutputFile(pDlg, IDC_WAV_INPUT, 5137, kept, OutputFiles::wave, OutputLabel::destination);
        afterCancel = CDialogScript::GetText(hDlg, IDC_WAV_INPUT);
        Press(hDlg, IDOK);
      },
      // The Save dialog has answered and Change has shown the name it took (it may still be on
      // its way out of the dialog when the answer is recorded).
      [] {
        // The dialog opens with take.RAW as its output, so any other text means that Change has
        // finished its work.
        HWND hDlg = OrvaFindDialog(IDD_WAVE_TO_RAW);
        return CSaveDialogs::All().size() == 1 && hDlg &&
               CDialogScript::GetText(hDlg, IDC_WAV_OUTPUT) != "take.RAW";
      });
  COrvaMessageBoxScript boxes;
  Command(ID_FILE_WAV_TO_RAW);
  // Put back before the first ASSERT, which would otherwise leave the test's procedure installed
  // for later tests when it fails.
  OrvaSetFileDialogProc(previous);
  ASSERT_TRUE(script.Finished()) << script.Done();
  const auto& dialogs = CSaveDialogs::All();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].kinds, (std::vector<std::string>{"All files (*.*)", "*.*", "RAW files (*.RAW)",
                                                        "*.raw", "WAVE files (*.WAV)", "*.wav"}));
  // The filter index counts from 1, so 1 is the first label and pattern pair.
  EXPECT_EQ(dialogs[0].nSelected, 1u);
  EXPECT_EQ(dialogs[0].defExt, "");
  EXPECT_EQ(shown, "out.raw");
  EXPECT_EQ(dialogs[1].kinds,
            (std::vector<std::string>{"Wave files (*.WAV)", "*.wav", "All files (*.*)", "*.*"}));
  EXPECT_EQ(dialogs[1].nSelected, 1u);
  EXPECT_EQ(dialogs[1].defExt, "wav");
  EXPECT_TRUE(bChosen);
  // The answer was the bare name "dest"; the extension comes from the default one.
  EXPECT_EQ(std::filesystem::path(std::string(name)).filename(), "dest.wav");
  EXPECT_EQ(labelled, "Destination file: dest.wav");
  EXPECT_FALSE(bCancelled);
  EXPECT_EQ(kept, CString("kept.wav"));
  EXPECT_EQ(afterCancel, labelled);
  // OK converted to the file picked through Change, and the copy holds just the data without the
  // header.
  EXPECT_EQ(DataOf(Path("take.wav")), ReadBytes(Path("out.raw")));
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

// The item shows the file's name and extension after the prefix, whatever the path's separators.
TEST_F(PeripheryTest, FileNameItemShowsThePrefixAndTheFileName)
{
  StartHere();
  struct Case {
    const char* path;
    const char* prefix;
    const char* shown;
  } cases[] = {{"/home/user/waves/take.wav", nullptr, "take.wav"},
               {"/waves/A.WAV", "Destination file: ", "Destination file: A.WAV"},
               {"noext", "File: ", "File: noext"},
               {"/home/user/waves/", nullptr, ""}};
  CWnd parent;
  ASSERT_TRUE(
    parent.CreateEx(0, AfxRegisterWndClass(0), "Items", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  // For a child window the menu argument carries the control's id, so this is item 100, the one
  // addressed below.
  HWND hItem =
    CreateWindowExA(0, "STATIC", "old", WS_CHILD, 0, 0, 100, 20, parent.m_hWnd, (HMENU)100, nullptr, nullptr);
  ASSERT_TRUE(hItem);
  for (const Case& c : cases) {
    SetDlgItemFileName(parent.m_hWnd, 100, c.path, c.prefix);
    EXPECT_EQ(CDialogScript::GetText(parent.m_hWnd, 100), c.shown) << c.path;
  }
  parent.DestroyWindow();
}

// Runs into every refusal in a single dialog, which has to stay open after each, then declines the
// overwrite. Later dialogs show how long the chosen layout is remembered.
TEST_F(PeripheryTest, RawToWaveAsksBeforeReplacingAFileAndRefusesLayoutsThatDoNotFit)
{
  WriteRaw(Path("odd.raw"), 1001);
  WriteWav(Path("odd.WAV"), 1, 16, 8000, 10, [](int f, int) { return f; });
  std::vector<uint8_t> existing = ReadBytes(Path("odd.WAV"));
  StartHere();
  Frame()->m_bFastConversion = FALSE;
  COrvaMessageBoxScript boxes;
  // Three answers close the refusals for the layout and the two bad rates; the fourth says No to
  // overwriting.
  for (int answer : {IDOK, IDOK, IDOK, IDNO}) boxes.Answer(answer);
  COrvaCommonDialogScript dialogs;
  dialogs.Answer(dir.string(), {"odd.raw"});
  CDialogScript script;
  // The clicks are taken at once (BM_CLICK), one after the other.
  script.Then(IDD_RAW_TO_WAVE, [](HWND hDlg) {
    Click(hDlg, IDOK);  // 16 bits: refused for an odd count
    Click(hDlg, IDC_RAW_8BIT);
    Click(hDlg, IDC_RAW_OTHER);
    // With 8 bits mono the odd size fits, so just the rate can fail. The first two are refused,
    // and 8000 gets as far as the question about the existing file.
    for (const char* rate : {"8000x", "0", "8000"}) {
      CDialogScript::SetText(hDlg, IDC_RAW_OTHER_RATE, rate);
      Click(hDlg, IDOK);
    }
  });
  Command(ID_FILE_RAW_TO_WAV);
  ASSERT_TRUE(script.Finished());
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "The input file \"odd.raw\" consists of an odd number of bytes - only the "
            "\"8 bits mono\" conversion is allowed");
  EXPECT_EQ(boxes.Boxes()[1].text, "Value for sampling frequency is not valid.");
  EXPECT_EQ(boxes.Boxes()[2].text, "Value for sampling frequency is not valid.");
  EXPECT_EQ(boxes.Boxes()[3].text, "The file already exists. Overwrite?\n" + Path("odd.WAV"));
  EXPECT_EQ(ReadBytes(Path("odd.WAV")), existing);

  // The layout chosen is kept for the run: the next dialog opens at 8000 Hz, 8 bits.
  dialogs.Answer(dir.string(), {"odd.raw"});
  // The layout was kept although the overwrite was declined and nothing was converted.
  BOOL bOther = FALSE, b8 = FALSE;
  CDialogScript again;
  again.Then(IDD_RAW_TO_WAVE, [&](HWND hDlg) {
    bOther = ::IsDlgButtonChecked(hDlg, IDC_RAW_OTHER);
    b8 = ::IsDlgButtonChecked(hDlg, IDC_RAW_8BIT);
    Press(hDlg, IDCANCEL);
  });
  Command(ID_FILE_RAW_TO_WAV);
  EXPECT_TRUE(bOther);
  EXPECT_TRUE(b8);

  // A new run of the program opens it at the first layout again.
  Restart();
  // StartHere is not used after the restart, so the current folder is set here again.
  std::filesystem::current_path(dir);
  dialogs.Answer(dir.string(), {"odd.raw"});
  BOOL b22 = FALSE, b16 = FALSE;
  CDialogScript fresh;
  fresh.Then(IDD_RAW_TO_WAVE, [&](HWND hDlg) {
    b22 = ::IsDlgButtonChecked(hDlg, IDC_RAW_22K);
    b16 = ::IsDlgButtonChecked(hDlg, IDC_RAW_16BIT);
    Press(hDlg, IDCANCEL);
  });
  Command(ID_FILE_RAW_TO_WAV);
  EXPECT_TRUE(fresh.Finished());
  EXPECT_TRUE(b22);
  EXPECT_TRUE(b16);
}

// In place, the header takes the first 44 bytes of the RAW file itself. Those bytes are lost: the
// way back writes zeros there, and just the data from byte 44 on can be compared with the
// original.
TEST_F(PeripheryTest, FastConversionsRewriteTheHeaderInPlace)
{
  std::vector<uint8_t> raw = WriteRaw(Path("fast.raw"), 20044);
  // One byte less than the header needs, the largest size that must be refused.
  WriteRaw(Path("tiny.raw"), 43);
  StartHere();
  Frame()->m_bFastConversion = TRUE;
  COrvaMessageBoxScript boxes;
  COrvaCommonDialogScript dialogs;
  dialogs.Answer(dir.string(), {"tiny.raw"});
  // No script waits for the layout dialog here, as the refusal is expected before it would open.
  Command(ID_FILE_RAW_TO_WAV);
  EXPECT_EQ(boxes.LastText(), "The file is shorter than a WAVE header (44 bytes).");
  EXPECT_EQ(ReadBytes(Path("tiny.raw")).size(), 43u);

  dialogs.Answer(dir.string(), {"fast.raw"});
  CDialogScript script;
  script.Then(IDD_RAW_TO_WAVE, [](HWND hDlg) { Press(hDlg, IDOK); });
  Command(ID_FILE_RAW_TO_WAV);
  ASSERT_TRUE(script.Finished());
  EXPECT_FALSE(std::filesystem::exists(Path("fast.raw")));
  std::vector<uint8_t> wave = ReadBytes(Path("fast.WAV"));
  ASSERT_EQ(wave.size(), raw.size());
  // The file keeps its size, so the data are what the header leaves: 20044 - 44 = 20000.
  EXPECT_EQ(Le32(wave, 40), 20000u);
  EXPECT_TRUE(std::equal(wave.begin() + 44, wave.end(), raw.begin() + 44));

  // Back again: the data keep their place behind 44 zero bytes.
  auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("fast.WAV").c_str()));
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  CDialogScript back;
  // The dialog says what happens to the .wav file, and Enter converts.
  back.Then(IDD_WAVE_TO_RAW, [](HWND hDlg) {
    HWND hNote = ::GetDlgItem(hDlg, IDC_WAV_IN_PLACE);
    EXPECT_TRUE(::IsWindowVisible(hNote));
    EXPECT_NE(
      CDialogScript::GetText(hDlg, IDC_WAV_IN_PLACE).find("the .wav file itself becomes the .RAW file"),
      std::string::npos);
    // Enter would miss OK and could leave the dialog open with the command waiting, so the failure
    // is noted and the dialog cancelled instead.
    if (::GetFocus() != ::GetDlgItem(hDlg, IDOK)) {
      ADD_FAILURE() << "Enter would not run OK";
      Press(hDlg, IDCANCEL);
      return;
    }
    OrvaPressKey(VK_RETURN);
  });
  Command(ID_FILE_WAV_TO_RAW);
  ASSERT_TRUE(back.Finished());
  EXPECT_EQ(OrvaFindDialog(IDD_WAVE_TO_RAW), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Path("fast.WAV")));
  std::vector<uint8_t> again = ReadBytes(Path("fast.RAW"));
  ASSERT_EQ(again.size(), raw.size());
  EXPECT_TRUE(std::all_of(again.begin(), again.begin() + 44, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(again.begin() + 44, again.end(), raw.begin() + 44));
  // The one box is the refusal of tiny.raw; neither conversion in place asks anything.
  EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
}

// Preview plays the RAW bytes as they stand in the layout chosen, refuses a layout the size does not
// fit, and writes nothing.
TEST_F(PeripheryTest, PreviewPlaysTheRawDataInTheChosenLayout)
{
  // 88202 bytes divide by 2 but leave 2 over when divided by 4, so 8-bit stereo and 16-bit mono
  // fit while 16-bit stereo does not.
  const std::vector<uint8_t> raw = WriteRaw(Path("take.raw"), 22050 * 4 + 2);
  StartHere();
  Frame()->m_bFastConversion = FALSE;
  COrvaMessageBoxScript boxes;
  COrvaCommonDialogScript dialogs;
  dialogs.Answer(dir.string(), {"take.raw"});
  struct Case {
    int rateButton, channelsButton, bitsButton;
    uint32_t rate;
    uint16_t channels, bits;
  } cases[] = {
    {IDC_RAW_11K, IDC_RAW_MONO, IDC_RAW_16BIT, 11025, 1, 16},
    {IDC_RAW_44K, IDC_RAW_STEREO, IDC_RAW_8BIT, 44100, 2, 8},
    {IDC_RAW_OTHER, IDC_RAW_MONO, IDC_RAW_8BIT, 8000, 1, 8},
    {IDC_RAW_22K, IDC_RAW_STEREO, IDC_RAW_16BIT, 22050, 2, 16},  // refused: not a multiple of 4 bytes
  };
  std::vector<std::string> heard;
  CDialogScript script;
  script.Then(IDD_RAW_TO_WAVE, [&](HWND hDlg) {
    int n = 0;
    for (const Case& c : cases) {
      // Each case plays into a file of its own, so a missing file proves that this very preview
      // made no sound.
      const std::string played = Path(("played" + std::to_string(n++) + ".wav").c_str());
      OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
      Click(hDlg, c.rateButton);
      if (c.rateButton == IDC_RAW_OTHER) CDialogScript::SetText(hDlg, IDC_RAW_OTHER_RATE, "8000");
      Click(hDlg, c.channelsButton);
      Click(hDlg, c.bitsButton);
      Click(hDlg, IDC_RAW_PREVIEW);
      // The backend is removed before the file is looked at, and the next case installs its own.
      OrvaSetAudioBackend(nullptr);
      if (!std::filesystem::exists(played)) {
        heard.push_back("nothing");
        continue;
      }
      const std::vector<uint8_t> bytes = ReadBytes(played);
      // Offsets 22, 24 and 34 hold the channels, the rate and the bits of the header that was
      // played.
      const bool format =
        Le16(bytes, 22) == c.channels && Le32(bytes, 24) == c.rate && Le16(bytes, 34) == c.bits;
      const bool same = DataOf(played) == raw;
      heard.push_back(std::string(format ? "layout" : "other layout") + (same ? " data" : " other data"));
    }
    // Cancel ends the dialog without a conversion, so a take.WAV found afterwards could come only
    // from Preview.
    Press(hDlg, IDCANCEL);
  });
  Command(ID_FILE_RAW_TO_WAV);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(heard, (std::vector<std::string>{"layout data", "layout data", "layout data", "nothing"}));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(),
            "The input file \"take.raw\" consists of a number of bytes which is not a multiple of 4 "
            "- the \"16 bits stereo\" is not allowed");
  EXPECT_EQ(ReadBytes(Path("take.raw")), raw);
  EXPECT_FALSE(std::filesystem::exists(Path("take.WAV")));
}
