// CArchive: a buffered binary stream over a CFile in the framework's archive format. Numbers are
// little-endian; strings carry a length prefix; objects are written with their class on first use and
// as back-references afterwards. Reading checks every tag and count and throws CArchiveException* on
// damage; a short file throws CArchiveException::endOfFile.
#pragma once

#include <bit>
#include <concepts>
#include <unordered_map>
#include <vector>

#include "platform/afx/File.h"

class CDocument;

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // Flushes what is stored but cannot report a failure: call Close() to learn of write errors.
  ~CArchive();

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_nBufPos == m_nBufEnd; }
  CFile* GetFile() const { return m_pFile; }
  // Loading: the file offset of the next byte the archive gives out.
  ULONGLONG GetLoadPosition() const;

  // The schema of the object being loaded, once; (UINT)-1 afterwards.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  void Flush();
  void Close();
  void Abort();

  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteObject(const CObject* pOb);
  // Registers an object so that later references to it are written or read as back-references.
  void MapObject(const CObject* pOb);
  const CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                                 DWORD* pObTag = nullptr);
  void WriteClass(const CRuntimeClass* pClassRef);
  void SerializeClass(const CRuntimeClass* pClassRef);

  // Counts: a WORD, or 0xFFFF and a DWORD.
  void WriteCount(DWORD_PTR dwCount);
  DWORD_PTR ReadCount();

  CArchive& operator<<(BYTE by) { return WriteValue(by); }
  CArchive& operator<<(char ch) { return WriteValue((BYTE)ch); }
  CArchive& operator<<(signed char ch) { return WriteValue((BYTE)ch); }
  // Exactly bool: a pointer must not turn into one.
  template <class T>
  requires std::same_as<T, bool> CArchive& operator<<(T b) { return WriteValue((BYTE)(b ? 1 : 0)); }
  // A string literal is stored as a CString.
  CArchive& operator<<(LPCSTR lpsz);
  CArchive& operator<<(WORD w) { return WriteValue(w); }
  CArchive& operator<<(SHORT n) { return WriteValue((WORD)n); }
  CArchive& operator<<(LONG l) { return WriteValue(l); }
  CArchive& operator<<(DWORD dw) { return WriteValue(dw); }
  CArchive& operator<<(LONGLONG n) { return WriteValue(n); }
  CArchive& operator<<(ULONGLONG n) { return WriteValue(n); }
  CArchive& operator<<(float f) { return WriteValue(f); }
  CArchive& operator<<(double d) { return WriteValue(d); }

  CArchive& operator>>(BYTE& by) { return ReadValue(by); }
  CArchive& operator>>(char& ch) { return ReadValue(reinterpret_cast<BYTE&>(ch)); }
  CArchive& operator>>(signed char& ch) { return ReadValue(reinterpret_cast<BYTE&>(ch)); }
  CArchive& operator>>(bool& b);
  CArchive& operator>>(WORD& w) { return ReadValue(w); }
  CArchive& operator>>(SHORT& n) { return ReadValue(n); }
  CArchive& operator>>(LONG& l) { return ReadValue(l); }
  CArchive& operator>>(DWORD& dw) { return ReadValue(dw); }
  CArchive& operator>>(LONGLONG& n) { return ReadValue(n); }
  CArchive& operator>>(ULONGLONG& n) { return ReadValue(n); }
  CArchive& operator>>(float& f) { return ReadValue(f); }
  CArchive& operator>>(double& d) { return ReadValue(d); }

  CDocument* m_pDocument = nullptr;

 private:
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  template <class T>
  CArchive& WriteValue(T v)
  {
    static_assert(std::endian::native == std::endian::little, "archives are little-endian");
    Write(&v, sizeof(v));
    return *this;
  }
  template <class T>
  CArchive& ReadValue(T& v)
  {
    if (Read(&v, sizeof(v)) != sizeof(v)) AfxThrowArchiveException(3 /* endOfFile */, FileName());
    return *this;
  }
  void FillBuffer();
  LPCSTR FileName() const;

  // One entry of the load map: a class (with the schema it was stored with) or an object.
  struct LoadEntry {
    const CRuntimeClass* pClass;
    CObject* pObject;
    UINT nSchema;
  };

  CFile* m_pFile;
  UINT m_nMode;
  std::vector<BYTE> m_buffer;
  size_t m_nBufPos = 0;  // next byte to read or write
  size_t m_nBufEnd = 0;  // end of the bytes read (loading)
  UINT m_nObjectSchema = (UINT)-1;
  CString m_strFileName;
  std::unordered_map<const void*, DWORD> m_storeMap;  // classes and objects stored, by index
  std::vector<LoadEntry> m_loadArray;                 // index 0 is the null reference
};

CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
