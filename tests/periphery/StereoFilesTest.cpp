// Toolbox > Split, Unite and Add over the marked windows: results byte for byte, sums held to the
// format's range, and the refusals that keep inputs safe.
#include "PeripheryTestSupport.h"

#include "dialogs/conversions/SplitStereoDlg.h"
#include "dialogs/conversions/UniteStereoDlg.h"

TEST_F(PeripheryTest, SplitThenUniteGivesTheOriginalBackByteForByte)
{
  StartHere();
  COrvaMessageBoxScript boxes;
  for (int bits : {8, 16}) {
    std::string tag = std::to_string(bits);
    std::string source = Path(("song" + tag + ".wav").c_str());
    // The channels carry different patterns, so swapping them would show. The odd frame count
    // gives the 8-bit mono files an odd number of data bytes.
    WriteWav(source, 2, bits, 22050, 20001, [&](int f, int c) {
      return bits == 8 ? (f * 7 + c * 100) % 256 : (f * 977 + c * 12345) % 65536 - 32768;
    });
    Mark(source);
    std::string leftText;
    CDialogScript split;
    split.Then(IDD_SPLIT_STEREO, [&](HWND hDlg) {
      leftText = CDialogScript::GetText(hDlg, IDC_SPLIT_LEFT);
      Press(hDlg, IDOK);
    });
    Command(40028);
    ASSERT_TRUE(split.Finished()) << tag;
    EXPECT_EQ(leftText, "Left channel file: LEFT.WAV") << tag;

    // Each mono file holds one channel's samples (bytes or words) in the source's format.
    std::vector<uint8_t> data = DataOf(source), left = DataOf(Path("LEFT.WAV")),
                         right = DataOf(Path("RIGHT.WAV"));
    const size_t nBytes = size_t(bits / 8);
    ASSERT_EQ(left.size(), data.size() / 2) << tag;
    // Only every 997th frame is compared. A source frame holds the left sample first and the right
    // one nBytes later: with 16 bits, byte 1994 of the left data matches byte 3988 of the source
    // data, and byte 1994 of the right data matches byte 3990.
    for (size_t f = 0; f < left.size() / nBytes; f += 997)
      for (size_t b = 0; b < nBytes; b++) {
        EXPECT_EQ(left[f * nBytes + b], data[f * 2 * nBytes + b]) << tag;
        EXPECT_EQ(right[f * nBytes + b], data[f * 2 * nBytes + nBytes + b]) << tag;
      }
    std::vector<uint8_t> header = ReadBytes(Path("LEFT.WAV"));
    EXPECT_EQ(Le16(header, 22), 1) << tag;
    EXPECT_EQ(Le32(header, 28), 22050u * nBytes) << tag;

    Mark(Path("LEFT.WAV"), Path("RIGHT.WAV"));
    CDialogScript unite;
    unite.Then(IDD_UNITE_STEREO, [](HWND hDlg) { Press(hDlg, IDOK); });
    Command(40029);
    ASSERT_TRUE(unite.Finished()) << tag;
    // Whole files are compared, so the header written by Unite must equal the source's as well as
    // the samples.
    EXPECT_EQ(ReadBytes(Path("STEREO.WAV")), ReadBytes(source)) << tag;
    EXPECT_NE(Frame()->FindChildByPath(Path("STEREO.WAV").c_str()), nullptr) << tag;
  }
  // The 16-bit pass writes over the LEFT, RIGHT and STEREO files of the 8-bit pass, and that too
  // must raise no message.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

TEST_F(PeripheryTest, UniteAndSplitRefuseWhatTheyCannotJoinOrSplit)
{
  WriteWav(Path("a44.wav"), 1, 16, 44100, 441000 / 10, [](int f, int) { return f % 100; });
  WriteWav(Path("b22.wav"), 1, 16, 22050, 22050 / 10, [](int f, int) { return f % 50; });
  WriteWav(Path("same.wav"), 2, 16, 22050, 100, [](int, int) { return 0; });
  WriteWav(Path("RIGHT.WAV"), 1, 16, 22050, 100, [](int, int) { return 0; });
  StartHere();
  COrvaMessageBoxScript boxes;
  Mark(Path("a44.wav"), Path("b22.wav"));
  Command(40029);
  Mark(Path("a44.wav"));
  Command(40028);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The input files differ in the sampling frequency.");
  EXPECT_EQ(boxes.Boxes()[1].text, "The input file must be  stereo.");
  // Nothing else in this test creates these two names, so their absence shows that each refusal
  // came before an output was made.
  EXPECT_FALSE(std::filesystem::exists(Path("STEREO.WAV")));
  EXPECT_FALSE(std::filesystem::exists(Path("LEFT.WAV")));

  // Split outputs are compared as files: one file under two names is one name.
  Mark(Path("same.wav"));
  CDialogScript script;
  // A cancelled dialog brings the default names back.
  script.Then(IDD_SPLIT_STEREO, [](HWND hDlg) { Press(hDlg, IDCANCEL); });
  Command(40028);
  script.Then(IDD_SPLIT_STEREO, [&](HWND hDlg) {
    // The left name goes round through the folder's "." (typed in the Save dialog).
    Press(hDlg, IDC_SPLIT_LEFT_CHANGE);
  });
  COrvaCommonDialogScript dialogs;
  // The handler above runs only inside Command, so the file name it will need can still be queued
  // here.
  dialogs.Answer(dir.string(), {"./RIGHT.WAV"});
  // No step presses OK: the clash is reported as soon as the new left name is chosen, and this
  // step then cancels the dialog.
  script.Then(IDD_SPLIT_STEREO, [&](HWND hDlg) { Press(hDlg, IDCANCEL); });
  Command(40028);
  EXPECT_TRUE(script.Finished());
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[2].text, "Both output files have the same name. Cannot proceed.");
}

TEST_F(PeripheryTest, AddHoldsSumsToTheFormatsRangeAndWritesTheShorterLength)
{
  // 8-bit samples are unsigned with silence at 128, so their sum is a + b - 128: 130 + 140 gives
  // 142, 200 + 200 gives 272 held to 255, and 20 + 20 gives -88 held to 0. 16-bit sums are plain:
  // 40000 is held to 32767 and -40000 to -32768.
  struct Case {
    int bits, a, b, sum;
  } cases[] = {
    {16, 30000, 10000, 32767},
    {16, -30000, -10000, -32768},
    {16, 1234, -234, 1000},
    {8, 200, 200, 255},
    {8, 20, 20, 0},
    {8, 130, 140, 142},
  };
  StartHere();
  COrvaMessageBoxScript boxes;
  COrvaCommonDialogScript dialogs;
  int n = 0;
  for (const Case& c : cases) {
    std::string tag = std::to_string(n++);
    std::string a = Path(("a" + tag + ".wav").c_str()), b = Path(("b" + tag + ".wav").c_str());
    // The mask passes a negative value as its 16-bit pattern: -30000 becomes 35536.
    WriteWav(a, 2, c.bits, 22050, 3000, [&](int, int) { return c.a & 0xFFFF; });
    WriteWav(b, 2, c.bits, 22050, 2500, [&](int, int) { return c.b & 0xFFFF; });
    Mark(a, b);
    // The name is given without an extension, yet the result is read from a file with .wav added.
    dialogs.Answer(dir.string(), {"sum" + tag});
    Command(40100);
    std::vector<uint8_t> sum = DataOf(Path(("sum" + tag + ".wav").c_str()));
    // The 500 extra frames of the longer input are dropped: 2500 stereo frames make 5000 bytes at
    // 8 bits and 10000 at 16.
    ASSERT_EQ(sum.size(), 2500u * 2 * size_t(c.bits / 8)) << tag;
    // The inputs are constant, so the very last sample can stand for the sum, and it also shows
    // that the end was filled. The cast brings back the sign of a 16-bit value.
    int value = c.bits == 8 ? sum[sum.size() - 1] : int16_t(Le16(sum, sum.size() - 2));
    EXPECT_EQ(value, c.sum) << tag;
    EXPECT_EQ(dialogs.Dialogs().back().title, "Enter the name of an output soundfile");
    EXPECT_EQ(dialogs.Dialogs().back().file, "result.wav");
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

TEST_F(PeripheryTest, AddNeverWritesOverAnInput)
{
  WriteWav(Path("in1.wav"), 1, 16, 22050, 1000, [](int f, int) { return f; });
  WriteWav(Path("in2.wav"), 1, 16, 22050, 1000, [](int f, int) { return -f; });
  WriteWav(Path("in8.wav"), 1, 8, 22050, 1000, [](int, int) { return 128; });
  std::vector<uint8_t> in1 = ReadBytes(Path("in1.wav")), in2 = ReadBytes(Path("in2.wav"));
  StartHere();
  COrvaMessageBoxScript boxes;
  // With yes as the answer, an overwrite question could not be what protects the inputs; the two
  // boxes counted below are both refusals of the name.
  boxes.Answer(IDYES);  // any overwrite question
  COrvaCommonDialogScript dialogs;
  Mark(Path("in1.wav"), Path("in2.wav"));
  // The first name reaches the second input through a different spelling of its path; the other is
  // the first input's plain name.
  for (const char* name : {"./in2.wav", "in1.wav"}) {
    dialogs.Answer(dir.string(), {name});
    Command(40100);
  }
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The input and output files have the same name.");
  EXPECT_EQ(boxes.Boxes()[1].text, "The input and output files have the same name.");
  EXPECT_EQ(ReadBytes(Path("in1.wav")), in1);
  EXPECT_EQ(ReadBytes(Path("in2.wav")), in2);

  // Files of different formats are not added; no name is asked.
  Mark(Path("in1.wav"), Path("in8.wav"));
  // An unchanged count of file dialogs proves that the formats are compared before a name is asked
  // for.
  size_t nDialogs = dialogs.Dialogs().size();
  Command(40100);
  EXPECT_EQ(boxes.LastText(),
            "The input soundfiles are not compatible (they differ in the number of channels, "
            "sampling frequency or sampling resolution).");
  EXPECT_EQ(dialogs.Dialogs().size(), nDialogs);
}
