// The mappings of the step pages between their controls and the steps' values.
#include <gtest/gtest.h>

#include "filterbuilder/FBPropPages.h"

namespace {

TEST(FBPropPagesTest, DeClickFactorsPositionsAndLevels)
{
  // A factor opens at its position; off factors have none.
  EXPECT_EQ(30, DeClickPositionOf(0, 0.05f));
  EXPECT_EQ(3, DeClickComboAt(0, 30)) << "normal";
  EXPECT_EQ(-1, DeClickPositionOf(0, -1.0f));
  EXPECT_EQ(-1, DeClickPositionOf(2, 2.5f));
  EXPECT_EQ(60, DeClickPositionOf(1, 0.9f));
  // Between two table values the factor is interpolated and the level follows (p - 5) / 10.
  EXPECT_FLOAT_EQ(0.15f, DeClickFactorAt(1, 25));
  EXPECT_EQ(3, DeClickComboAt(1, 25));
  EXPECT_FLOAT_EQ(0.14f, DeClickFactorAt(1, 24));
  EXPECT_EQ(2, DeClickComboAt(1, 24));
  EXPECT_FLOAT_EQ(10.0f, DeClickFactorAt(2, 60));
  EXPECT_EQ(4, DeClickComboAt(2, 60)) << "outlier detection has no off level in its positions";
  EXPECT_EQ(0, DeClickComboAt(2, 0));
  // Every position survives factor -> position.
  for (int g = 0; g < 3; ++g)
    for (int p = 0; p <= 60; ++p) EXPECT_EQ(p, DeClickPositionOf(g, DeClickFactorAt(g, p))) << g << " " << p;
}

TEST(FBPropPagesTest, GainPositionsStayInsideTheTables)
{
  EXPECT_EQ(24, NoiseGainPosition(FALSE, 5.0f));
  EXPECT_EQ(24 / 10, NoiseGainPosition(FALSE, 5.0f) / 10);
  EXPECT_EQ(0, NoiseGainPosition(FALSE, -3.0f));
  // A gain above the table opens at the last position, not past it.
  EXPECT_EQ(49, NoiseGainPosition(FALSE, 25.0f));
  EXPECT_EQ(49, NoiseGainPosition(TRUE, 50.0f));
  EXPECT_FLOAT_EQ(20.0f, NoiseGainAt(TRUE, 49));
  const int positions[5] = {4, 14, 24, 34, 45};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(positions[i], NoisePresetPosition(i));
}

TEST(FBPropPagesTest, NotchBandsAndDeHumChecks)
{
  for (int i = 0; i < 10; ++i) EXPECT_EQ(i, NotchBandIndex(NotchBandHz(i)));
  EXPECT_EQ(10, NotchBandHz(12));
  struct Case {
    double dFrequency, dBandwidth;
    int nMultiplicity;
    UINT nMessage;
  } cases[] = {
    {60, 10, 1, 0},     {9.5, 10, 1, 5415}, {60, 10, 0, 5416}, {60, 10, 101, 5416},
    {60, 0.5, 1, 5417}, {60, 100, 1, 5417}, {60, 1, 100, 0},   {60, 99.9, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.nMessage, CheckDeHumValues(c.dFrequency, c.dBandwidth, c.nMultiplicity))
      << c.dFrequency << " " << c.dBandwidth << " " << c.nMultiplicity;
}

}  // namespace
