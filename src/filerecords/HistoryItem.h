// Processing-history records: a type code and a parameter blob, stored in information files. One table
// of kinds (HistoryItem.cpp) gives each code its name, blob size and description; CHistoryItem::Create
// makes the item of a code. Blobs are little-endian byte images, copied in and out by size.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

enum {
  HISTORY_DECLICK = 1,
  HISTORY_DENOISE = 2,
  HISTORY_DEHISS = 3,
  HISTORY_EQUALIZER = 4,
  HISTORY_LOWPASS = 5,
  HISTORY_HIGHPASS = 6,
  HISTORY_BANDPASS = 7,
  HISTORY_BANDSTOP = 8,
  HISTORY_NOTCH = 9,
  HISTORY_FADE_IN = 10,
  HISTORY_FADE_OUT = 11,
  HISTORY_DUPLICATE = 12,
  HISTORY_UNKNOWN = 13,
  HISTORY_RETOUCH_NOTE = 14,
  HISTORY_RESAMPLE = 15,
  HISTORY_REVERSE = 16,
  HISTORY_FILTER = 17,
  HISTORY_STEREO = 18,
  HISTORY_MONO = 19,
  HISTORY_CD_FORMAT = 20,
  HISTORY_RETOUCH = 21,
  HISTORY_DEHUM = 22,
  HISTORY_DIRECTX = 23,
  HISTORY_MAXIMIZE = 24,
  HISTORY_RPM = 25,
  HISTORY_LAST = 25
};

enum { HISTORY_BLOB_SIZE = 1024, HISTORY_STORED_BLOB_SIZE = 2048 };

// One kind of the list. pfnNameId may choose the name from the blob (0 to use nNameId);
// pfnDescribe may be null (an empty description). Kinds that the processing commands add later
// register their row with RegisterHistoryKind before any item of their code is made.
struct HISTORYKIND {
  int nType;
  UINT nNameId;
  int nSize;
  void (*pfnDescribe)(const BYTE* pBlob, CString& strText);
  UINT (*pfnNameId)(const BYTE* pBlob);
};

// The row of a code; null for a code the list lacks.
const HISTORYKIND* FindHistoryKind(int nType);
// Replaces or adds the row of pKind->nType (1..HISTORY_LAST); the row must outlive every item.
void RegisterHistoryKind(const HISTORYKIND* pKind);

// The DeClick text of a 42- or 44-byte DeClick blob: bAlarm adds the alarm length (kind 21); bLegacy
// gives the older information header's form.
void DescribeDeClickParams(const BYTE* pBlob, BOOL bAlarm, BOOL bLegacy, CString& strText);

class CHistoryItem {
 public:
  // The item of a code: codes the list lacks (0, negative, above 25) make a DeClick item.
  static CHistoryItem* Create(int nType);

  explicit CHistoryItem(const HISTORYKIND* pKind);
  virtual ~CHistoryItem() = default;

  virtual int GetType() const { return m_pKind->nType; }
  virtual UINT GetNameId() const;
  virtual int GetSize() const { return m_pKind->nSize; }
  virtual void Describe(CString& strText) const;
  // Copies a zero-terminated text into the blob (cut to the blob); its length plus one.
  virtual int SetText(LPCSTR lpszText);
  // GetSize bytes in or out; nothing when the pointer is null.
  virtual void Load(const void* pSource);
  virtual void Store(void* pDestination) const;
  virtual BOOL IsEqual(const CHistoryItem& other) const;

  CString GetName() const;
  const BYTE* GetBlob() const { return m_blob; }

  // Fade kinds: the string id of the description format.
  static UINT GetFadeFormatId(int nType);

 private:
  const HISTORYKIND* m_pKind;
  BYTE m_blob[HISTORY_BLOB_SIZE];
};
