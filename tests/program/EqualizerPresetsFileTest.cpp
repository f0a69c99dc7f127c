// Toolbox > Equalize > Presets with a presets file that ends early or is damaged, beside another
// window: a file that ends after its names or inside its tables gives its presets with the entries
// it lacks at 0, and OK writes them back whole; a damaged one is kept under ".bak" before OK writes
// the empty store.
#include "ProgramTestSupport.h"

#include "dialogs/filters/EqPresetsDlg.h"
#include "dialogs/filters/EqualizerDlg.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"

using namespace program_test;

namespace {

enum { PRESETS = 4, FIRST_VALUE = 1001, GAIN_VALUE = 2011, PRESET_LIST = 1089 };
enum : size_t {
  NAMES_END = 2 + 2 * 128,
  GAINS10_END = NAMES_END + 600,
  FLAGS_END = GAINS10_END + 540 + 480 + 60
};

// Two presets, "Warm" defined for every band count and "Bright" for ten bands.
std::vector<uint8_t> TwoPresets(int nCount)
{
  std::vector<uint8_t> bytes;
  auto put = [&bytes](int v) {
    bytes.push_back(uint8_t(v & 0xFF));
    bytes.push_back(uint8_t((v >> 8) & 0xFF));
  };
  put(nCount);
  for (std::string name : {"Warm", "Bright"}) {
    name.resize(128, '\0');
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  for (int nBands : {10, 9, 8})
    for (int r = 0; r < 30; ++r)
      for (int b = 0; b < nBands; ++b) put(r < 2 ? (r + 1) * (b % 5 - 2) - nBands + 9 : 0);
  for (int r = 0; r < 30; ++r) put(r == 0 ? 7 : r == 1 ? 1 : 0);
  for (int r = 0; r < 30; ++r) put(r == 0 ? -3 : r == 1 ? 5 : 0);
  return bytes;
}

class EqualizerPresetsFileTest : public ProgramTest {
 protected:
  std::string Eql() const { return (dir / "home").string() + "/orvawin.eql"; }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
  {
    std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

}  // namespace

TEST_F(EqualizerPresetsFileTest, AFileThatEndsEarlyLoadsWithZerosAndADamagedOneIsKept)
{
  const std::vector<uint8_t> whole = TwoPresets(2);
  ASSERT_EQ(whole.size(), 1742u + 2 * 128);
  const struct Row {
    const char* what;
    std::vector<uint8_t> file;
    bool bLoaded;   // the two presets are listed (else only "(none)", and the file is kept as .bak)
    int nMessages;  // boxes: "defined for different sampling frequency" or the damage
  } rows[] = {
    {"ends after the names", std::vector<uint8_t>(whole.begin(), whole.begin() + NAMES_END), true, 1},
    {"ends after gains10", std::vector<uint8_t>(whole.begin(), whole.begin() + GAINS10_END), true, 1},
    {"ends after the flags", std::vector<uint8_t>(whole.begin(), whole.begin() + FLAGS_END), true, 0},
    {"ends inside the first gain", std::vector<uint8_t>(whole.begin(), whole.begin() + FLAGS_END + 1), true,
     0},
    {"whole", whole, true, 0},
    {"a count of 40", TwoPresets(40), false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::create_directories(dir / "home");
    std::filesystem::remove(Eql() + ".bak");
    WriteBytes(Eql(), row.file);
    StartEmpty();
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    WriteWav(Path("MUSIC.WAV"), 1, 16, 44100, 44100, [](int f, int) { return (f % 100) * 50 - 2500; });
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pMusic = Open(Path("MUSIC.WAV"));
    ASSERT_NE(pMusic, nullptr);
    Frame()->SetSourceWnd(pMusic);
    ClickCaption(pMusic);
    std::vector<std::string> listed, values;
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(IDD_EQUALIZER_10, [](HWND hDlg) { CDialogScript::Press(hDlg, PRESETS); })
      .Then(IDD_EQ_PRESETS,
            [&](HWND hDlg) {
              listed = CDialogScript::ComboItems(hDlg, PRESET_LIST);
              ::SetFocus(::GetDlgItem(hDlg, PRESET_LIST));
              OrvaPressKey(VK_DOWN);
            })
      .Then(IDD_EQ_PRESETS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
      .Then(IDD_EQUALIZER_10, [&](HWND hDlg) {
        for (int i = 0; i < 10; ++i) values.push_back(CDialogScript::GetText(hDlg, FIRST_VALUE + i));
        values.push_back(CDialogScript::GetText(hDlg, GAIN_VALUE));
        CDialogScript::Press(hDlg, IDCANCEL);
      });
    ChooseCommand(ID_TOOLBOX_EQUALIZE, FALSE, FALSE);
    EXPECT_TRUE(script.Finished()) << script.Done();
    EXPECT_EQ(boxes.Boxes().size(), size_t(row.nMessages)) << boxes.LastText();
    // What the file held, with zeros for what it lacked; the presets as the dialog shows them (a band's
    // value is minus its entry).
    std::vector<uint8_t> expected = row.file;
    expected.resize(expected.size() / 2 * 2);
    expected.resize(whole.size(), 0);
    auto entry = [&expected](size_t nOffset) {
      return int(int16_t(expected[nOffset] | expected[nOffset + 1] << 8));
    };
    if (row.bLoaded) {
      EXPECT_EQ(listed, (std::vector<std::string>{"(none)", "Warm", "Bright"}));
      std::vector<std::string> shown;
      for (int i = 0; i < 10; ++i) shown.push_back(std::to_string(-entry(NAMES_END + 2 * size_t(i))));
      shown.push_back(std::to_string(entry(FLAGS_END)));
      EXPECT_EQ(values, shown);
      EXPECT_EQ(ReadBytes(Eql()), expected) << "OK writes what was loaded";
      EXPECT_FALSE(std::filesystem::exists(Eql() + ".bak"));
    } else {
      EXPECT_EQ(listed, std::vector<std::string>{"(none)"});
      EXPECT_EQ(boxes.LastText(), "The equalizer presets file " + Eql() +
                                    " is damaged: its presets are not used. It is kept as " + Eql() +
                                    ".bak.");
      EXPECT_EQ(ReadBytes(Eql() + ".bak"), row.file) << "the damaged file is kept whole";
      EXPECT_EQ(ReadBytes(Eql()).size(), 1742u) << "OK writes the empty store";
    }
    StopProgram();
  }
}
