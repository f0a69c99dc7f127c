/*
 * Creates and frees three GDI fonts held in heap objects that are never deleted, so the references
 * stay valid through exit.
 */
#include "ui/SharedFonts.h"

CFont& g_fontSmall = *new CFont;
CFont& g_fontSmallBold = *new CFont;
CFont& g_fontSansBold = *new CFont;

void CreateSharedFonts()
{
  // The small font's handle alone stands for all three.
  if (g_fontSmall.m_hObject) return;
  g_fontSmall.CreateFont(-9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  g_fontSmallBold.CreateFont(-9, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  g_fontSansBold.CreateFont(-8, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
}

void DeleteSharedFonts()
{
  g_fontSmall.DeleteObject();
  g_fontSmallBold.DeleteObject();
  g_fontSansBold.DeleteObject();
}
