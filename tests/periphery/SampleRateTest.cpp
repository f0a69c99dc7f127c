// The arithmetic of Change speed, Trim length and Adjust RPM rate: the linked fields' steps and
// thresholds, the times shown, the converted rates and the RPM record's text.
#include "PeripheryTestSupport.h"

#include "core/WaveFile.h"
#include "dialogs/conversions/RpmParams.h"
#include "dialogs/conversions/SampleRateEdits.h"
#include "filerecords/HistoryItem.h"
#include "resources/ProgramResources.h"

#include <memory>

TEST(TrimLength, FieldsStepAndTheIndicatorLightsBeyondFivePercent)
{
  // A step goes to the next multiple of 10000, so 882044 moves to 890000 or 880000, while a value
  // already on a multiple moves by a full 10000. Percents go to whole numbers in the same way. The
  // floors are 10000 bytes, 1 percent and 1 ms, so 50 ms less a step of 100 gives 1.
  EXPECT_EQ(StepTrimBytes(882044, 1), 890000);
  EXPECT_EQ(StepTrimBytes(882044, -1), 880000);
  EXPECT_EQ(StepTrimBytes(880000, -1), 870000);
  EXPECT_EQ(StepTrimBytes(10000, -1), 10000);
  EXPECT_EQ(StepTrimPercent(50.5, 1), 51.0);
  EXPECT_EQ(StepTrimPercent(50.5, -1), 50.0);
  EXPECT_EQ(StepTrimPercent(50.0, -1), 49.0);
  EXPECT_EQ(StepTrimPercent(1.0, -1), 1.0);
  EXPECT_EQ(StepTrimTimeMs(5000, 1), 5100);
  EXPECT_EQ(StepTrimTimeMs(5000, -1), 4900);
  EXPECT_EQ(StepTrimTimeMs(50, -1), 1);
  // 95.0 stays unlit while 94.99 lights, so the lower limit itself still counts as a small change.
  for (double p : {94.99, 105.01, 30.0}) EXPECT_TRUE(IsLargeTrim(p)) << p;
  for (double p : {100.0, 104.99, 95.0}) EXPECT_FALSE(IsLargeTrim(p)) << p;
  // Half of a 10 s 16-bit stereo file at 44100 Hz is converted at 22050 Hz.
  EXPECT_EQ(TrimConvertedRate(44100, 882044, 44, 1764000), 22050);
  // The third argument is the header size, taken off before the ratio is formed: (882044 - 44) /
  // 1764000 * 44100 = 22050. A data size of zero gives the source rate back.
  EXPECT_EQ(TrimConvertedRate(44100, 44, 44, 0), 44100);  // no data: no division
}

TEST(TrimLength, FormatTimeMsUsesTheShortestForm)
{
  EXPECT_STREQ(FormatTimeMs(5000), "5.000");
  EXPECT_STREQ(FormatTimeMs(59999), "59.999");
  EXPECT_STREQ(FormatTimeMs(61005), "01:01.005");
  EXPECT_STREQ(FormatTimeMs(3600000 + 62003), "1:01:02.003");
}

TEST(AdjustRpm, ConvertsAtTheRpmRatioAndDescribesItsRecord)
{
  OrvaLoadProgramResources();
  RegisterRpmHistoryKind();
  CRpmParams params;
  params.m_nNewRate = 44100;
  params.m_nSourceRate = 44100;
  params.m_dInputRpm = 33.33;
  params.m_dOutputRpm = 45;
  // 44100 * 45 / 33.33 is 59540.95; the fraction is dropped, not rounded.
  EXPECT_EQ(params.GetConvertedRate(), 59540);

  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(HISTORY_RPM));
  BYTE blob[CRpmParams::SIZE];
  // The values go through the blob both ways: stored here and loaded by the item, then loaded back
  // from the item's own blob for the comparison below.
  params.Store(blob);
  pItem->Load(blob);
  CString strText;
  pItem->Describe(strText);
  EXPECT_STREQ(strText, "Input RPM Rate: 33.33, output RPM rate: 45.00,\r\nQuality: very good");
  EXPECT_STREQ(pItem->GetName(), "Adjust RPM Rate");
  EXPECT_EQ(pItem->GetSize(), 32);
  CRpmParams back;
  back.Load(pItem->GetBlob());
  EXPECT_TRUE(back.IsEqual(params));
  back.m_nQuality = 4;
  EXPECT_FALSE(back.IsEqual(params));
  EXPECT_STREQ(back.Describe(), "Input RPM Rate: 33.33, output RPM rate: 45.00,\r\nQuality: good");
}

TEST_F(PeripheryTest, ChangingTheDeclaredRateKeepsTheFramesAndScalesBytesPerSecond)
{
  struct Case {
    int channels, bits, from, to;
    uint32_t bytesPerSecond;
  } cases[] = {{2, 16, 22050, 44100, 176400}, {1, 8, 22050, 11025, 11025}};
  for (const Case& c : cases) {
    std::string path = Path(("s" + std::to_string(c.bits) + ".wav").c_str());
    WriteWav(path, c.channels, c.bits, c.from, 1000, [](int f, int) { return f & 0x7F; });
    std::vector<uint8_t> before = ReadBytes(path);
    {
      // The file is closed before it is read back, so the comparison sees the finished file.
      CWaveFile file;
      ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READWRITE));
      EXPECT_TRUE(SetDeclaredRate(file, c.to));
      file.Close();
    }
    std::vector<uint8_t> after = ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(Le32(after, 24), uint32_t(c.to));
    EXPECT_EQ(Le32(after, 28), c.bytesPerSecond);
    // Bytes per frame depend on channels and bits alone, 4 and 1 here, so bytes per second become
    // 44100 * 4 = 176400 and 11025 * 1 = 11025.
    EXPECT_EQ(Le16(after, 32), Le16(before, 32));
    EXPECT_TRUE(std::equal(after.begin() + 44, after.end(), before.begin() + 44));
  }
}
