/*
 * Gives the map classes their runtime-class definitions and reads or writes three of them through
 * an archive. Storing writes the entry count and then each pair in bucket order; loading reads the
 * count and inserts that many pairs through SetAt.
 */
#include "platform/afx/Map.h"

IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

void CMapWordToOb::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD_PTR)GetCount());
    for (POSITION pos = GetStartPosition(); pos;) {
      WORD key;
      CObject* value;
      GetNextAssoc(pos, key, value);
      ar << key << value;
    }
    return;
  }
  // Loading does not clear the map: entries already present stay unless the archive holds the same
  // key, in which case SetAt replaces the value.
  for (DWORD_PTR n = ar.ReadCount(); n > 0; --n) {
    WORD key;
    CObject* value;
    ar >> key >> value;
    SetAt(key, value);
  }
}

void CMapStringToOb::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD_PTR)GetCount());
    for (POSITION pos = GetStartPosition(); pos;) {
      CString key;
      CObject* value;
      GetNextAssoc(pos, key, value);
      ar << key << value;
    }
    return;
  }
  for (DWORD_PTR n = ar.ReadCount(); n > 0; --n) {
    CString key;
    CObject* value;
    ar >> key >> value;
    // The map makes its own copy of the key, so this local string may go out of scope.
    SetAt(key, value);
  }
}

void CMapStringToString::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD_PTR)GetCount());
    for (POSITION pos = GetStartPosition(); pos;) {
      CString key, value;
      GetNextAssoc(pos, key, value);
      ar << key << value;
    }
    return;
  }
  // Key and value must be read in the order they were written, since both are plain strings and a
  // swap would go unnoticed.
  for (DWORD_PTR n = ar.ReadCount(); n > 0; --n) {
    CString key, value;
    ar >> key >> value;
    SetAt(key, value);
  }
}
