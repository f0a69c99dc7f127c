/*
 * Gives the fixed-type arrays their runtime class data and stores strings and object pointers one
 * element at a time through the archive's own operators, because the template's raw byte copy
 * would store addresses instead of contents.
 */
#include "platform/afx/Array.h"

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void SerializeElements(CArchive& ar, CString* pElements, INT_PTR nCount)
{
  for (INT_PTR i = 0; i < nCount; ++i) {
    if (ar.IsStoring())
      ar << pElements[i];
    else
      ar >> pElements[i];
  }
}

void SerializeElements(CArchive& ar, CObject** pElements, INT_PTR nCount)
{
  for (INT_PTR i = 0; i < nCount; ++i) {
    if (ar.IsStoring())
      ar << pElements[i];
    else
      ar >> pElements[i];
  }
}
