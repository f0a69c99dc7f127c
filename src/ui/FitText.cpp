/*
 * Shortens a path until it fits a width together with its prefix and suffix. FitTextToWidth
 * supplies the width and a measuring function from a window and its font, and FitPathToWidth tries
 * ever shorter candidates against them.
 */
#include "ui/FitText.h"

#include <cstring>
#include <vector>

#include "platform/user/WinUser.h"
#include "platform/gdi/Gdi.h"

#include "ui/PathNames.h"

CString FitPathToWidth(LPCSTR lpszText, LPCSTR lpszPrefix, LPCSTR lpszSuffix, int nWidth,
                       const CTextMeasure& measure)
{
  CString strText = lpszText ? lpszText : "";
  CString strPrefix = lpszPrefix ? lpszPrefix : "";
  CString strSuffix = lpszSuffix ? lpszSuffix : "";
  auto whole = [&](const CString& s) { return strPrefix + s + strSuffix; };
  // An exact fit is accepted here, whereas the shortened folder candidates below must be strictly
  // narrower.
  if (strText.IsEmpty() || measure(whole(strText)) <= nWidth) return whole(strText);

  std::vector<CString> parts, folders;
  SplitPath(strText, parts);
  SplitFolder(parts[1], folders, TRUE);
  // The drive (always empty here) and the folder components; a path from the root keeps its
  // leading separator on the first component.
  std::vector<CString> elements;
  elements.push_back(parts[0]);
  bool bRooted = !parts[1].IsEmpty() && (parts[1][0] == '/' || parts[1][0] == '\\');
  for (size_t i = 0; i < folders.size(); ++i)
    elements.push_back(i == 0 && bRooted ? "/" + folders[i] : folders[i]);
  int nComponents = (int)folders.size();
  // Element 0 is the drive, so k elements hold k - 1 folders. With three folders the first try has
  // k = 2: it keeps the first folder and puts "..." for the other two.
  for (int k = nComponents - 1; k >= 0; --k) {
    CString strHead;
    for (int i = 0; i < k && i < (int)elements.size(); ++i) strHead = JoinPath(strHead, elements[i]);
    CString strCandidate = MakePath(nullptr, JoinPath(strHead, "..."), parts[2], parts[3]);
    if (measure(whole(strCandidate)) < nWidth) return whole(strCandidate);
  }
  CString a = "..." + CString("/") + parts[2] + parts[3];
  CString strCandidate = a;
  // Cuts from the right, extension first: ".../song.mp3" becomes ".../song.mp...". The affixes are
  // never cut, so the loop also stops at a bare "...", and the result can still be wider than
  // nWidth.
  while (!a.IsEmpty() && measure(whole(strCandidate)) > nWidth) {
    a = a.Left(a.GetLength() - 1);
    strCandidate = a.IsEmpty() ? CString("...") : a + "...";
  }
  return whole(strCandidate);
}

CString FitTextToWidth(LPCSTR lpszText, HWND hWnd, LPCSTR lpszPrefix, LPCSTR lpszSuffix, int nWidth)
{
  auto whole = [&] {
    return CString(lpszPrefix ? lpszPrefix : "") + (lpszText ? lpszText : "") +
           (lpszSuffix ? lpszSuffix : "");
  };
  RECT rc{0, 0, 0, 0};
  // Without a window or DC nothing can be measured, so the full text is returned.
  if (!hWnd || !::GetClientRect(hWnd, &rc)) return whole();
  if (nWidth < 1) nWidth = rc.right - rc.left;
  HDC hdc = ::GetDC(hWnd);
  if (!hdc) return whole();
  HGDIOBJ hFont = (HGDIOBJ)::SendMessageA(hWnd, WM_GETFONT, 0, 0);
  // A window that reports no font is measured with the DC's default one.
  HGDIOBJ hOld = hFont ? ::SelectObject(hdc, hFont) : nullptr;
  CString strFitted = FitPathToWidth(lpszText, lpszPrefix, lpszSuffix, nWidth, [hdc](LPCSTR s) {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(hdc, s, int(std::strlen(s)), &size);
    return int(size.cx);
  });
  if (hOld) ::SelectObject(hdc, hOld);
  ::ReleaseDC(hWnd, hdc);
  return strFitted;
}
