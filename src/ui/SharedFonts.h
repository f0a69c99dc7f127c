// The three fonts the whole program shares: created once at start-up, selected into device contexts
// by their users and never replaced.
#pragma once

#include "platform/afxwin/GdiObject.h"

// The objects outlive static destruction (the drawing layer's tables may be gone by then);
// DeleteSharedFonts frees the fonts when the program ends.
extern CFont& g_fontSmall;      // "Small Fonts" 9: chart labels, markers, the overview strip
extern CFont& g_fontSmallBold;  // "Small Fonts" 9 bold: the information bars
extern CFont& g_fontSansBold;   // "MS Sans Serif" 8 bold: the button bar, owner-drawn buttons

// Creates the three fonts; later calls do nothing.
void CreateSharedFonts();
void DeleteSharedFonts();
