// The parameter records: every kind's record against its table of defaults and limits, and the
// record operations that hosts and the history rely on.
#include "ProcessorTestSupport.h"

#include "processors/DeClickProcessParams.h"
#include "processors/DeHissProcessParams.h"
#include "processors/EqualizerParams.h"
#include "processors/FilterParams.h"
#include "processors/MixParams.h"
#include "processors/NotcherParams.h"
#include "processors/ProcessorKinds.h"
#include "processors/ResampleParams.h"
#include "processors/ResampleSoundProcessors.h"
#include "processors/SuppressVocalParams.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>

using namespace proc_test;

// A processor's record starts at the table's defaults, lies within its limits, and the record
// that CreateParameters gives is of the processor's own kind (a host reads the processor into
// it). The list's traits are those of the processors.
TEST(ProcessorRecords, EveryKindStartsAtItsTableAndMatchesTheList)
{
  int nKinds = 0;
  const PROCESSORKIND* pKinds = GetProcessorKinds(&nKinds);
  for (int k = 0; k < nKinds; ++k) {
    const PROCESSORKIND& kind = pKinds[k];
    SCOPED_TRACE(kind.pszKey);
    CSoundProcessor* pProcessor = kind.pfnStart();
    ASSERT_TRUE(pProcessor);
    EXPECT_EQ(kind.pClass, pProcessor->GetRuntimeClass());
    std::unique_ptr<CProcessParams> pRecord(pProcessor->CreateParameters());
    EXPECT_EQ(kind.nParamsSize, pRecord->GetSize());
    EXPECT_EQ(kind.nParamsSize, pProcessor->GetParametersSize());
    pProcessor->GetParameters(pRecord.get());
    const PARAMTABLE& table = *kind.pfnTable();
    for (int i = 0; i < table.nCount; ++i) {
      const PARAMFIELD& field = table.pFields[i];
      SCOPED_TRACE(field.pszName);
      EXPECT_LE(field.dMin, field.dDefault);
      EXPECT_GE(field.dMax, field.dDefault);
      EXPECT_FLOAT_EQ(float(field.dDefault), float(field.pfnGet(*pRecord)));
    }
    EXPECT_TRUE(IsWithinParamLimits(*pRecord, table));
    CString strName;
    pProcessor->GetName(&strName);
    EXPECT_STREQ(kind.pszName, LPCSTR(strName));
    EXPECT_EQ(kind.nLatency, pProcessor->GetLatency());
    EXPECT_EQ(kind.bBypassInPlace, pProcessor->CanBypassInPlace());
    EXPECT_EQ(kind.bChangesLength, pProcessor->ChangesLength());
    pProcessor->Terminate();
  }
}

TEST(ProcessorRecords, ValuesOutsideTheLimitsAreBroughtIn)
{
  CMixParams mix;
  mix.m_dRatio = 1.5;
  mix.m_dGain = -2.0;
  EXPECT_FALSE(IsWithinParamLimits(mix, CMixParams::Table()));
  EXPECT_EQ(2, ClampToParamLimits(mix, CMixParams::Table()));
  EXPECT_EQ(1.0, mix.m_dRatio);
  EXPECT_EQ(0.0, mix.m_dGain);

  CEqualizerParams eq;
  eq.m_nBand[9] = 40;
  eq.m_nBandCount = 12;
  EXPECT_EQ(2, ClampToParamLimits(eq, CEqualizerParams::Table()));
  EXPECT_EQ(15, eq.m_nBand[9]);
  EXPECT_EQ(10, eq.m_nBandCount);

  CNotcherParams notch;
  notch.m_dFrequency = std::nan("");
  ClampToParamLimits(notch, CNotcherParams::Table());
  EXPECT_EQ(60.0, notch.m_dFrequency) << "a value that is no number takes the default";
  ASSERT_TRUE(FindParamField(CNotcherParams::Table(), "m_nHarmonicSet"));
  EXPECT_EQ(nullptr, FindParamField(CNotcherParams::Table(), "m_nNoSuchField"));
}

TEST(ProcessorRecords, RecordOperations)
{
  // DeClick: a new record is all zero; equality over the 54 bytes.
  CDeClickProcessParams declick, declick2;
  EXPECT_EQ(0, declick.m_params.m_nMaxAlarmLength);
  EXPECT_EQ(0.0f, declick.m_params.m_fThreshold);
  EXPECT_TRUE(declick.IsEqual(&declick2));
  declick2.m_params.m_nRangeEnd = 1;
  EXPECT_FALSE(declick.IsEqual(&declick2));

  // DeHiss: a new record has the engine record's defaults; only the settings are compared.
  CDeHissProcessParams dehiss, dehiss2;
  EXPECT_EQ(3, dehiss.m_params.m_nHissColour);
  EXPECT_EQ(1.0f, dehiss.m_params.m_fStrength);
  dehiss2.m_params.m_nStart = 500;
  dehiss2.m_params.m_strOutput = "x.wav";
  EXPECT_TRUE(dehiss.IsEqual(&dehiss2));
  dehiss2.m_params.m_fStrength = 1.5f;
  EXPECT_FALSE(dehiss.IsEqual(&dehiss2));

  // Equalizer: linear phase halves the gain and the bands in use toward zero.
  CEqualizerParams eq;
  eq.m_nBandCount = 9;
  eq.m_nBand[0] = 5;
  eq.m_nBand[8] = -3;
  eq.m_nBand[9] = 7;
  eq.m_nGain = -3;
  CEqualizerParams eq2 = eq;
  eq2.m_nBand[9] = 1;
  EXPECT_TRUE(eq.IsEqual(&eq2)) << "a band above the count is not compared";
  eq2.m_nBand[8] = 0;
  EXPECT_FALSE(eq.IsEqual(&eq2));
  eq.AdjustForLinearPhase();
  EXPECT_EQ(5, eq.m_nBand[0]) << "nothing without the flag";
  eq.m_nLinearPhase = 1;
  eq.AdjustForLinearPhase();
  EXPECT_EQ(2, eq.m_nBand[0]);
  EXPECT_EQ(-1, eq.m_nBand[8]);
  EXPECT_EQ(7, eq.m_nBand[9]);
  EXPECT_EQ(-1, eq.m_nGain);

  // Filter: another kind, or a kind outside 1..5, is never equal.
  CFilterParams lowPass, highPass, bad1, bad2;
  highPass.m_nKind = 2;
  bad1.m_nKind = bad2.m_nKind = 7;
  EXPECT_FALSE(lowPass.IsEqual(&highPass));
  EXPECT_FALSE(bad1.IsEqual(&bad2));
  EXPECT_EQ(1000.0f, lowPass.GetFirstFrequency());

  // Notcher: history text, single notch and linear phase.
  CNotcherParams notcher;
  CString text;
  notcher.Format(&text);
  EXPECT_STREQ("Frequency: 60 Hz, Multiplicity: 1, \r\nBandwidth: 10 %.", LPCSTR(text));
  notcher.m_nLinearPhase = 1;
  notcher.Format(&text);
  EXPECT_STREQ("Frequency: 60 Hz, Multiplicity: 1, \r\nBandwidth: 10 %, Linear phase.", LPCSTR(text));
  EXPECT_EQ(5405, notcher.GetNameId());
  notcher.m_nMultiplicity = 7;
  notcher.SetSingleNotch(1000.0f, 50.0f, 0);
  EXPECT_EQ(1, notcher.m_nMultiplicity);
  EXPECT_DOUBLE_EQ(5.0, notcher.m_dBandwidth);
  EXPECT_EQ(0, notcher.m_nLinearPhase);
  notcher.m_nLinearPhase = 1;
  notcher.AdjustForLinearPhase();
  EXPECT_DOUBLE_EQ(2.5, notcher.m_dBandwidth);

  CResampleParams resample;
  resample.Format(&text);
  EXPECT_STREQ("nOutFreq = 44100, nFilterOrder = 8", LPCSTR(text));
  CTrimLengthParams trim, trim2;
  trim2.m_nDeclaredFreq = 22050;
  EXPECT_FALSE(trim.IsEqual(&trim2));
}

// The notcher's block length: whole frames within one frame and its 4096-byte buffers (0 would
// read nothing and spin, more would overrun).
TEST(ProcessorRecords, NotcherBlockLengthIsWholeFramesWithinTheBuffers)
{
  struct Case {
    int nBlockLength, nAlign, nExpected;
  } cases[] = {{4096, 4, 4096},   {0, 4, 4},       {-5, 2, 2}, {4097, 4, 4096},
               {100000, 2, 4096}, {4095, 4, 4092}, {3, 4, 4}};
  for (const Case& c : cases) {
    CNotcherParams p;
    p.m_nBlockLength = c.nBlockLength;
    EXPECT_EQ(c.nExpected, p.GetBlockBytes(c.nAlign)) << c.nBlockLength << " at " << c.nAlign;
  }
}

// The frame counts a resampling run announces: 64-bit products brought into the int range, and
// no division by an unknown rate.
TEST(ProcessorRecords, ResampledLengthsStayInRange)
{
  const struct {
    int nFrames, nFrom, nTo, nExpected;
  } cases[] = {
    {44100, 44100, 48000, 48000},
    {1000, 22050, 44100, 2000},
    {INT_MAX, 8000, 100000, INT_MAX},
    {1000, 0, 44100, 1000},
    {1000, 44100, 0, 1000},
    {-5, 44100, 48000, 0},
    {INT_MAX, 48000, 44100, int((long long)INT_MAX * 44100 / 48000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nFrames) + " " + std::to_string(c.nFrom) + " " + std::to_string(c.nTo));
    EXPECT_EQ(c.nExpected, MapFramesToRate(c.nFrames, c.nFrom, c.nTo));
  }
}
