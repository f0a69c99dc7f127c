// Caption markup of owner-drawn buttons and the button painter.
//
//   "#@&Close"          text button on the "#" skin, C underlined
//   "#@|255,0,0|Apply"  text in RGB(255, 0, 0); "#@|8|Apply" in system colour 8
//   "#BMP_PLAY"         bitmap BMP_PLAY on the "#" skin
//   "*BMP_INFO"         the bitmap alone (flat)
//
// Skinned kinds ! # $ % = ^ } draw the face from the bitmaps "BUTTON_%c%c" (kind, 'U' up or 'D'
// pressed); other characters from '!' to '@' draw no face and put the content at the top-left corner;
// any other first character gives the plain 3-D frame.
#pragma once

#include "platform/afx/String.h"
#include "platform/user/WinUser.h"

#define BUTTONKIND_PLAIN 0
#define BUTTONKIND_FLAT '*'

struct CCaptionMarkup {
  int nKind = BUTTONKIND_PLAIN;
  BOOL bText = FALSE;   // a text button ("K@...")
  CString strText;      // text with its '&' marks, for text buttons
  CString strBitmap;    // bitmap name without the kind character, for bitmap buttons
  BOOL bColor = FALSE;  // the caption gives the text colour
  COLORREF crColor = 0;
};

// The kind of a caption's first character.
int ButtonKindOf(char chFirst);
BOOL IsSkinKind(int nKind);
// Parses a caption (at most 127 characters are read).
CCaptionMarkup ParseCaptionMarkup(LPCSTR lpszCaption);

// Skin borders (left, top, right, bottom) of a kind, up or pressed.
RECT SkinBorders(int nKind, BOOL bPressed);

// Marks a flat picture button as a lamp: lit while enabled, greyed while disabled. Other disabled
// pictures (a filter's drawing, logos) are drawn as they are.
void SetPictureLamp(HWND hButton);

// Paints one owner-drawn button into the draw record's DC; hBitmap and lpszText may be NULL.
void DrawSkinButton(const DRAWITEMSTRUCT* pDis, HBITMAP hBitmap, int nKind, LPCSTR lpszText, BOOL bFocusFrame,
                    BOOL bUseColor, COLORREF crColor);
// The plain 3-D frame of kind plain; nothing for other kinds.
void DrawButtonFrame(HDC hdc, const DRAWITEMSTRUCT* pDis, int nKind);
// Parses the caption and paints the button: text buttons with their colour, bitmap buttons with
// hBitmap (the caller's lookup of the caption's bitmap); bFlat draws the button flat whatever its kind.
void DrawMarkupButton(const DRAWITEMSTRUCT* pDis, LPCSTR lpszCaption, HBITMAP hBitmap, BOOL bFlat,
                      BOOL bFocusFrame);
