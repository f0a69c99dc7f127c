/*
 * Checks how LADSPA plug-ins are found, described and run, with no window involved. The tests
 * point LADSPA_PATH at a chosen folder through ScopedPath, list the plug-ins for one or two
 * channels, pick one by name and make an instance that processes a block of floats. The variable
 * belongs to the whole process, so a ScopedPath has to outlive the calls that depend on it. Find
 * hands out pointers into the list, so the list has to stay alive and unchanged while they are
 * used.
 */
#include "platform/plugins/PlugIns.h"

#include <gtest/gtest.h>
#include <ladspa.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The noise library is here for a plug-in that must not be listed, as it makes sound without an
// audio input.
const char* const kSdkPlugInLibraries[] = {"amp.so", "delay.so", "filter.so", "noise.so", "sine.so"};

// Sets LADSPA_PATH (or unsets it for null) for the life of the object.
class ScopedPath {
 public:
  explicit ScopedPath(const char* pszPath)
  {
    // The value is copied before setenv runs, because setenv may invalidate the pointer from
    // getenv.
    if (const char* p = std::getenv("LADSPA_PATH")) m_saved = p, m_bHad = true;
    if (pszPath)
      setenv("LADSPA_PATH", pszPath, 1);
    else
      unsetenv("LADSPA_PATH");
  }
  ~ScopedPath()
  {
    // Objects in one scope are destroyed in reverse order, so a nested one puts back the value of
    // the outer one first.
    if (m_bHad)
      setenv("LADSPA_PATH", m_saved.c_str(), 1);
    else
      unsetenv("LADSPA_PATH");
  }

 private:
  std::string m_saved;
  // Tells a variable that was unset from one that was set to nothing; the two lead to different
  // folders.
  bool m_bHad = false;
};

// A folder holding links to the example libraries of the LADSPA SDK and a file that is no library.
std::string SdkFolder()
{
  // The static makes the folder once per process, and the process id in its name keeps test
  // programs running side by side apart.
  static std::string strFolder = [] {
    const char* pszTmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(pszTmp ? pszTmp : "/tmp") / ("orva-ladspa-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* pszName : kSdkPlugInLibraries) {
      // An earlier process with the same id may have left its links, and create_symlink throws on
      // an existing name.
      fs::remove(folder / pszName);
      fs::create_symlink(fs::path("/usr/lib/ladspa") / pszName, folder / pszName);
    }
    std::ofstream(folder / "broken.so") << "not a library";
    return folder.string();
  }();
  return strFolder;
}

std::vector<std::string> Names(const std::vector<OrvaPlugInInfo>& list)
{
  std::vector<std::string> names;
  for (const OrvaPlugInInfo& info : list) names.push_back(info.strName);
  return names;
}

// Returns the first match or null. Of two plug-ins with the same name, the second cannot be
// reached this way.
const OrvaPlugInInfo* Find(const std::vector<OrvaPlugInInfo>& list, const std::string& strName)
{
  for (const OrvaPlugInInfo& info : list)
    if (info.strName == strName) return &info;
  return nullptr;
}

bool Has(const std::vector<std::string>& names, const char* pszName)
{
  return std::find(names.begin(), names.end(), pszName) != names.end();
}

// Runs a block through a plug-in made for the channels of the inputs.
std::vector<std::vector<float>> RunBlock(COrvaPlugIn& plugIn, const std::vector<std::vector<float>>& inputs)
{
  // The outputs start as silence in the shape of the inputs. There must be at least one input, and
  // none shorter than the first, whose length is used for the run.
  std::vector<std::vector<float>> outputs(inputs.size(), std::vector<float>(inputs[0].size()));
  std::vector<const float*> in;
  std::vector<float*> out;
  for (size_t c = 0; c < inputs.size(); c++) in.push_back(inputs[c].data()), out.push_back(outputs[c].data());
  // LADSPA wants a plug-in activated before its first run.
  plugIn.Activate();
  plugIn.Run(in.data(), out.data(), inputs[0].size());
  return outputs;
}

}  // namespace

TEST(PlugIns, FoldersComeFromThePathOrTheDefaults)
{
  // An unset variable gives the default folders, while one that is set replaces them. Empty parts
  // are skipped, so "/a::/b:" gives two folders and not four.
  struct Case {
    const char* pszPath;
    std::vector<std::string> folders;
  } cases[] = {
    {nullptr, {"/usr/local/lib/ladspa", "/usr/lib/ladspa"}},
    {"", {}},
    {"/a", {"/a"}},
    {"/a::/b:", {"/a", "/b"}},
  };
  for (const Case& c : cases) {
    ScopedPath path(c.pszPath);
    EXPECT_EQ(OrvaPlugInFolders(), c.folders) << (c.pszPath ? c.pszPath : "(unset)");
  }
}

TEST(PlugIns, OnlyAudioTransformsAreListedStereoOnesForStereoSources)
{
  // The second folder does not exist and must be passed over without losing the plug-ins of the
  // first.
  ScopedPath path((SdkFolder() + ":/no/such/folder").c_str());
  std::vector<std::string> mono = Names(OrvaEnumeratePlugIns(1));
  std::vector<std::string> stereo = Names(OrvaEnumeratePlugIns(2));
  for (const char* pszName :
       {"Mono Amplifier", "Simple Low Pass Filter", "Simple High Pass Filter", "Simple Delay Line"}) {
    EXPECT_TRUE(Has(mono, pszName)) << pszName;
    // A plug-in with one channel also suits a stereo source, where it runs once per channel.
    EXPECT_TRUE(Has(stereo, pszName)) << pszName;
  }
  EXPECT_FALSE(Has(mono, "Stereo Amplifier"));
  EXPECT_TRUE(Has(stereo, "Stereo Amplifier"));
  for (const auto& names : {mono, stereo}) {
    EXPECT_FALSE(Has(names, "White Noise Source"));
    EXPECT_FALSE(Has(names, "Sine Oscillator (Freq:control, Amp:control)"));
  }
  // An oscillator driven by an audio input counts as a transform.
  EXPECT_TRUE(Has(mono, "Sine Oscillator (Freq:audio, Amp:control)"));

  // Hides the path above until the end of the test.
  ScopedPath empty("");
  EXPECT_TRUE(OrvaEnumeratePlugIns(1).empty());
}

TEST(PlugIns, ControlHintsGiveBoundsAndDefaults)
{
  ScopedPath path(SdkFolder().c_str());
  std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(1);
  const OrvaPlugInInfo* pLpf = Find(list, "Simple Low Pass Filter");
  ASSERT_TRUE(pLpf);
  ASSERT_EQ(pLpf->controls.size(), 1u);
  const OrvaPlugInControl& cutoff = pLpf->controls[0];
  // The bounds of this control are fractions of the sample rate, so they are asked for with a
  // rate: half of 44100 is 22050, half of 8000 is 4000. The default of 440 is a fixed frequency.
  EXPECT_EQ(cutoff.LowerAt(44100), 0.0f);
  EXPECT_EQ(cutoff.UpperAt(44100), 22050.0f);
  EXPECT_EQ(cutoff.UpperAt(8000), 4000.0f);
  EXPECT_EQ(cutoff.DefaultAt(44100), 440.0f);
  EXPECT_EQ(cutoff.Clamp(30000, 44100), 22050.0f);

  // Defaults derived from the bounds, with the hints that change them.
  auto make = [](int nDefault, float fLow, float fHigh) {
    OrvaPlugInControl c;
    c.bHasLower = c.bHasUpper = true;
    c.fLower = fLow, c.fUpper = fHigh;
    c.nDefault = nDefault;
    return c;
  };
  struct Case {
    // Low, middle and high lie at a quarter, a half and three quarters of the range: from 1 to 9
    // that is 3, 5 and 7. Without a default hint the value is 0 if the range holds it, otherwise
    // the nearest bound. On a logarithmic scale the middle of 1 and 100 is the root of their
    // product, 10.
    OrvaPlugInControl control;
    float fDefault;
  } cases[] = {
    {make(LADSPA_HINT_DEFAULT_MINIMUM, 1, 9), 1},
    {make(LADSPA_HINT_DEFAULT_LOW, 1, 9), 3},
    {make(LADSPA_HINT_DEFAULT_MIDDLE, 1, 9), 5},
    {make(LADSPA_HINT_DEFAULT_HIGH, 1, 9), 7},
    {make(LADSPA_HINT_DEFAULT_MAXIMUM, 1, 9), 9},
    {make(LADSPA_HINT_DEFAULT_100, 1, 9), 9},  // clamped
    {make(0, 1, 9), 1},
    {make(0, -4, 4), 0},
    {[&] {
       OrvaPlugInControl c = make(LADSPA_HINT_DEFAULT_MIDDLE, 1, 100);
       c.bLogarithmic = true;
       return c;
     }(),
     10},
    {[&] {
       OrvaPlugInControl c = make(LADSPA_HINT_DEFAULT_MIDDLE, 0, 9);
       c.bInteger = true;
       return c;
     }(),
     5},  // 4.5 rounded
    {[&] {
       OrvaPlugInControl c = make(LADSPA_HINT_DEFAULT_1, 0, 0);
       // With no bounds set the zeros in both fields must not clamp the default of 1.
       c.bHasLower = c.bHasUpper = false;
       c.bToggled = true;
       return c;
     }(),
     1},
  };
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_NEAR(cases[i].control.DefaultAt(44100), cases[i].fDefault, 1e-4) << "case " << i;
}

TEST(PlugIns, InstancesRunPerChannelOrForBothChannels)
{
  ScopedPath path(SdkFolder().c_str());
  std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(2);
  const OrvaPlugInInfo* pMono = Find(list, "Mono Amplifier");
  const OrvaPlugInInfo* pStereo = Find(list, "Stereo Amplifier");
  ASSERT_TRUE(pMono && pStereo);
  EXPECT_EQ(pMono->nUniqueId, 1048u);
  EXPECT_EQ(COrvaPlugIn::Create(*pStereo, 44100, 1), nullptr);  // a stereo plug-in on a mono source

  std::vector<std::vector<float>> inputs(2, std::vector<float>(512));
  // The channels carry different signals, so mixing or swapping them would show.
  for (size_t i = 0; i < 512; i++)
    inputs[0][i] = std::sin(i * 0.05f), inputs[1][i] = std::cos(i * 0.07f) * 0.5f;
  auto mono = COrvaPlugIn::Create(*pMono, 44100, 2);
  auto stereo = COrvaPlugIn::Create(*pStereo, 44100, 2);
  ASSERT_TRUE(mono && stereo);
  // One call has to reach the instances of both channels; the comparison with the stereo plug-in
  // would fail if the second kept its default.
  mono->SetControl(0, 0.5f);
  stereo->SetControl(0, 0.5f);
  auto a = RunBlock(*mono, inputs);
  auto b = RunBlock(*stereo, inputs);
  EXPECT_EQ(a, b);
  EXPECT_FLOAT_EQ(a[0][20], inputs[0][20] * 0.5f);
  EXPECT_FLOAT_EQ(a[1][20], inputs[1][20] * 0.5f);
  EXPECT_EQ(mono->GetLatency(), 0u);
}

TEST(PlugIns, OwnLibraryLatencyFailureAndTwins)
{
  ScopedPath path(ORVA_TEST_LADSPA_DIR);
  std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(1);
  std::vector<std::string> names = Names(list);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Test Twin"), 2);

  // The failure shows when an instance is made and not in the list, so the plug-in has to be found
  // first.
  const OrvaPlugInInfo* pFails = Find(list, "Test Fails");
  ASSERT_TRUE(pFails);
  EXPECT_EQ(COrvaPlugIn::Create(*pFails, 44100, 1), nullptr);
  EXPECT_EQ(COrvaPlugIn::Create(*pFails, 44100, 2), nullptr);

  const OrvaPlugInInfo* pDelay = Find(list, "Test Delay");
  ASSERT_TRUE(pDelay);
  auto delay = COrvaPlugIn::Create(*pDelay, 44100, 1);
  ASSERT_TRUE(delay);
  std::vector<std::vector<float>> input(1, std::vector<float>(1000, 0.25f));
  auto out = RunBlock(*delay, input);
  // The latency is read after a block has run, since a plug-in reports it through an output port
  // that it writes while running. The 300 frames agree with the samples: frame 299 is still silent
  // and frame 300 has the input.
  EXPECT_EQ(delay->GetLatency(), 300u);
  EXPECT_EQ(out[0][299], 0.0f);
  EXPECT_EQ(out[0][300], 0.25f);

  const OrvaPlugInInfo* pGain = Find(list, "Test Gain");
  ASSERT_TRUE(pGain);
  auto gain = COrvaPlugIn::Create(*pGain, 44100, 1);
  gain->SetControl(0, 9);  // above the bound of 4
  EXPECT_EQ(gain->GetControl(0), 4.0f);
}

// cmt's feedback delay lines keep four port pointers and are handed five: the fifth overwrote the heap
// beside them, and a run read a pointer from a neighbour's bookkeeping.
TEST(PlugIns, PlugInsThatWritePastTheirPortsAreNeitherListedNorMade)
{
  const fs::path cmt = "/usr/lib/ladspa/cmt.so";
  if (!fs::exists(cmt)) GTEST_SKIP() << "Debian's cmt plug-ins are not installed";
  const fs::path folder = fs::path(SdkFolder()) / "cmt";
  fs::create_directories(folder);
  // The second folder also carries the process id, so the link is renewed for the same reason as
  // in SdkFolder.
  fs::remove(folder / "cmt.so");
  fs::create_symlink(cmt, folder / "cmt.so");
  ScopedPath path(folder.c_str());
  for (int nChannels : {1, 2}) {
    const std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(nChannels);
    const std::vector<std::string> names = Names(list);
    // Shows that the library itself was loaded and that just the unfit plug-ins are left out.
    EXPECT_TRUE(Has(names, "Echo Delay Line (Maximum Delay 60s)"));
    for (const OrvaPlugInInfo& info : list)
      EXPECT_EQ(info.strName.find("Feedback Delay Line"), std::string::npos) << info.strName;
    // Named by hand, at whatever index of the library it has, it is not made either.
    const OrvaPlugInInfo* pEcho = Find(list, "Echo Delay Line (Maximum Delay 60s)");
    ASSERT_TRUE(pEcho);
    // A copy is changed, so the entry in the list keeps its own id and index.
    OrvaPlugInInfo info = *pEcho;
    info.nUniqueId = 1062;
    for (info.nIndex = 0; info.nIndex < 100; info.nIndex++)
      EXPECT_EQ(COrvaPlugIn::Create(info, 48000, nChannels), nullptr) << info.nIndex;
  }
}
