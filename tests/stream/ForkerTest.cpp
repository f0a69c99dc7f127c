// The forking and the double-feed processors.
#include "MemoryEnds.h"
#include "StreamTestSupport.h"

#include "core/DoubleFeedSoundProcessor.h"
#include "core/ForkerSoundProcessor.h"

#include <cmath>

namespace {

// Returns a forker whose thread is already running. The first child is built here and gets its
// gain before it is handed over; the factory supplies the children made at later switches. The
// caller ends the forker with Terminate.
CForkerSoundProcessor* StartForker(float fGain)
{
  auto* pForker = static_cast<CForkerSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CForkerSoundProcessor), THREAD_PRIORITY_NORMAL));
  pForker->m_pfnChildFactory = StartGainProcessor;
  CSoundProcessor* pChild = StartGainProcessor();
  CGainParams params;
  params.m_fGain = fGain;
  pChild->SetParameters(&params);
  pForker->SetChild(pChild);
  return pForker;
}

int16_t Scaled(int16_t x, float fGain)
{
  // Clamping comes before the cast because converting an out-of-range float to int16_t is
  // undefined. The cast truncates toward zero: -3 at gain 0.5 gives -1.
  return int16_t(std::clamp(fGain * float(x), -32768.0f, 32767.0f));
}

class ForkerTest : public ::testing::Test {
 protected:
  // The flag is static and shared by every gain processor, so it is restored here even when a
  // failed ASSERT leaves a test early.
  void TearDown() override { CGainProcessor::s_bApplyInPlace = true; }
};

}  // namespace

TEST_F(ForkerTest, EndOfInputCollectsWhatTheChildHolds)
{
  // 70001 stereo frames: an odd count, so no even block size divides it and the last block is a
  // partial one.
  std::vector<int16_t> ramp = Ramp(2 * 70001);
  CVectorFeed feed(ramp, 2);
  CVectorSink sink;
  int nDestroyed = CGainProcessor::s_nDestroyed;
  CForkerSoundProcessor* pForker = StartForker(0.5f);
  ASSERT_TRUE(RunToEnd(pForker, &feed, &sink));
  EXPECT_TRUE(sink.Samples() == GainReference(ramp, 2, 0.5f, 0.0f));
  pForker->Terminate();
  // The child ends on its own thread, some time after Terminate, so the counter is polled against
  // the value taken before the start.
  EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 1; }))
    << "the child ends too";
}

TEST_F(ForkerTest, SwitchesChildrenWithoutAGap)
{
  // The children cannot take parameters or bypass in place: bypass and a new record switch children
  // while the stream runs. The output follows the input frame for frame: at gain 0.5, unchanged
  // (bypass), at 0.5 again (a new child with the saved record), then at 0.25 (the new record).
  CGainProcessor::s_bApplyInPlace = false;
  std::vector<int16_t> ramp = Ramp(400000);
  CVectorFeed feed(ramp, 1);
  CVectorSink sink;
  CForkerSoundProcessor* pForker = StartForker(0.5f);
  CGainParams quarter;
  quarter.m_fGain = 0.25f;
  feed.m_actions.push_back({50000, [&] { pForker->SetBypass(TRUE); }});
  feed.m_actions.push_back({150000, [&] { pForker->SetBypass(FALSE); }});
  feed.m_actions.push_back({250000, [&] { pForker->SetParameters(&quarter); }});
  ASSERT_TRUE(RunToEnd(pForker, &feed, &sink));
  std::vector<int16_t> out = sink.Samples();
  ASSERT_EQ(ramp.size(), out.size());
  const float gains[] = {0.5f, 1.0f, 0.5f, 0.25f};
  size_t nStage = 0;
  // The stage only moves forward: a sample that does not fit the current gain tries the later
  // ones, and one that fits none reaches 4 and fails. An input of 100 must come out as 50, 100,
  // 50, then 25. Small values can fit several gains, so the exact switching frame is not checked.
  for (size_t i = 0; i < out.size(); i++) {
    while (nStage < 4 && out[i] != Scaled(ramp[i], gains[nStage])) nStage++;
    ASSERT_LT(nStage, 4u) << "frame " << i;
  }
  EXPECT_EQ(3u, nStage) << "the last setting is heard";
  pForker->Terminate();
}

TEST_F(ForkerTest, QuickSecondSwitchEndsTheDrainedChild)
{
  CGainProcessor::s_bApplyInPlace = false;
  std::vector<int16_t> ramp = Ramp(200000);
  CVectorFeed feed(ramp, 1);
  CVectorSink sink;
  int nDestroyed = CGainProcessor::s_nDestroyed;
  CForkerSoundProcessor* pForker = StartForker(0.5f);
  CGainParams quarter;
  quarter.m_fGain = 0.25f;
  feed.m_actions.push_back({40000, [&] { pForker->SetParameters(&quarter); }});
  // Requested one frame after the first switch, so that the second can arrive while the old child
  // is still draining.
  feed.m_actions.push_back({40001, [&] { pForker->SetParameters(&quarter); }});
  ASSERT_TRUE(RunToEnd(pForker, &feed, &sink));
  std::vector<int16_t> out = sink.Samples();
  ASSERT_FALSE(out.empty());
  // Unlike the single switches above, this case may lose frames, so only the upper limit and the
  // final sample are checked.
  EXPECT_LE(out.size(), ramp.size());
  EXPECT_EQ(Scaled(ramp[ramp.size() - 1], 0.25f), out.back());
  pForker->Terminate();
  // Three children: the first one and one for each SetParameters call.
  EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 3; })) << "every child ends";
}

TEST(DoubleFeedTest, ShorterSecondInputEndsTheRead)
{
  struct CDirect : CDoubleFeedSoundProcessor {
    CDirect() { m_bAutoDelete = FALSE; }
  } processor;
  std::vector<int16_t> first = Ramp(5000), second = Ramp(3000, 5);
  CVectorFeed feed1(first, 1), feed2(second, 1);
  feed1.AttachTo(&processor);
  // The switch selects which input AttachTo connects, so it must be on for the second feed only.
  processor.SetSecondInputSwitch(TRUE);
  feed2.AttachTo(&processor);
  processor.SetSecondInputSwitch(FALSE);
  std::vector<int16_t> a(4096), b(4096);
  // The read stops at the shortest of 4096 requested, 5000 and 3000 available frames, and both
  // inputs advance by that same 3000.
  EXPECT_EQ(3000, processor.ReadInputs(a.data(), b.data(), 4096));
  EXPECT_TRUE(processor.IsEndOfInput());
  EXPECT_TRUE(std::equal(second.begin(), second.end(), b.begin()));
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 3000, a.begin()));
  EXPECT_EQ(3000, processor.GetFramesRead());
}
