#include "ui/FitText.h"

#include <vector>

#include "ui/PathNames.h"

CString FitPathToWidth(LPCSTR lpszText, LPCSTR lpszPrefix, LPCSTR lpszSuffix, int nWidth,
                       const CTextMeasure& measure)
{
  CString strText = lpszText ? lpszText : "";
  CString strPrefix = lpszPrefix ? lpszPrefix : "";
  CString strSuffix = lpszSuffix ? lpszSuffix : "";
  auto whole = [&](const CString& s) { return strPrefix + s + strSuffix; };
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
  for (int k = nComponents - 1; k >= 0; --k) {
    CString strHead;
    for (int i = 0; i < k && i < (int)elements.size(); ++i) strHead = JoinPath(strHead, elements[i]);
    CString strCandidate = MakePath(nullptr, JoinPath(strHead, "..."), parts[2], parts[3]);
    if (measure(whole(strCandidate)) < nWidth) return whole(strCandidate);
  }
  CString a = "..." + CString("/") + parts[2] + parts[3];
  CString strCandidate = a;
  while (!a.IsEmpty() && measure(whole(strCandidate)) > nWidth) {
    a = a.Left(a.GetLength() - 1);
    strCandidate = a.IsEmpty() ? CString("...") : a + "...";
  }
  return whole(strCandidate);
}
