/*
 * Asks for a stock brush with no surface or DC created.
 */
#include "platform/gdi/Surface.h"
#include <gtest/gtest.h>
TEST(Gdi, Smoke) { EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr); }
