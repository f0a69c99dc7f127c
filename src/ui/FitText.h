// Shortening a path so that it fits a width: folders near the name are replaced by "...".
#pragma once

#include <functional>

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

// The width of a text in the font it will be shown in.
typedef std::function<int(LPCSTR lpszText)> CTextMeasure;

// prefix + text + suffix, with the text shortened as a path when the whole is wider than nWidth:
// "..." takes the place of the folders nearest the name, then of all of them, then the name is cut
// from the right. Either affix may be NULL.
CString FitPathToWidth(LPCSTR lpszText, LPCSTR lpszPrefix, LPCSTR lpszSuffix, int nWidth,
                       const CTextMeasure& measure);

// FitPathToWidth measured in the window's client DC with the window's font; a width below 1 is the
// window's client width.
CString FitTextToWidth(LPCSTR lpszText, HWND hWnd, LPCSTR lpszPrefix = nullptr, LPCSTR lpszSuffix = nullptr,
                       int nWidth = 0);
