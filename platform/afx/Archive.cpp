/*
 * Turns objects, classes, strings and counts into a buffered byte stream over a CFile and back.
 * Primitive reads and writes go through one buffer that serves a single direction, set by the
 * mode. Classes and objects share one run of index numbers, kept in m_storeMap when storing and in
 * m_loadArray when loading, so a repeat is written as its number. The two sides number alike only
 * if loading makes the same calls in the same order as storing did. Flush or Close brings the
 * file's own position into line with what the caller has written or read.
 */
#include "platform/afx/Archive.h"

#include <algorithm>
#include <cstring>

namespace {

// The first WORD tells the cases apart: 0 is a null object, 1 to 0x7FFE an earlier object, 0x8001
// to 0xFFFE an earlier class, and 0xFFFF a class described in full. 0x7FFF announces a DWORD
// index, in which the top bit marks a class.
const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000;
const WORD wBigObjectTag = 0x7FFF;
const DWORD nMaxMapCount = 0x3FFFFFFE;
const size_t nMaxClassName = 64;

}  // namespace

void CRuntimeClass::Store(CArchive& ar) const
{
  WORD nLen = (WORD)std::strlen(m_lpszClassName);
  ar << (WORD)m_wSchema << nLen;
  ar.Write(m_lpszClassName, nLen);
}

// Returns null for a name too long for the local array or a class that FromName doesn't find;
// *pwSchemaNum is set only on success. ReadClass turns the null into a badClass exception.
const CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
  WORD wSchema, nLen;
  ar >> wSchema >> nLen;
  // The length must stay below 64 to leave room for the terminator written after the name.
  if (nLen >= nMaxClassName) return nullptr;
  char szClassName[nMaxClassName];
  if (ar.Read(szClassName, nLen) != nLen) return nullptr;
  szClassName[nLen] = 0;
  const CRuntimeClass* pClass = FromName(szClassName);
  if (pClass && pwSchemaNum) *pwSchemaNum = wSchema;
  return pClass;
}

// The last argument is ignored: the archive allocates its own buffer, at least 128 bytes long. The
// path is kept separately because Close and Abort drop m_pFile while exceptions still name the
// file.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_buffer((size_t)std::max(nBufSize, 128))
{
  if (m_pFile) m_strFileName = m_pFile->GetFilePath();
}

// Exceptions from the last flush are swallowed here, since a destructor must not throw. A caller
// that needs to know whether the data was written has to call Close itself.
CArchive::~CArchive()
{
  if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
  }
  Abort();
}

LPCSTR CArchive::FileName() const
{
  return m_strFileName;
}

// Hands out the schema once: the value is reset to -1, so a second call within the same Serialize
// gets (UINT)-1.
UINT CArchive::GetObjectSchema()
{
  UINT n = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return n;
}

void CArchive::FillBuffer()
{
  m_nBufPos = 0;
  m_nBufEnd = m_pFile->Read(m_buffer.data(), (UINT)m_buffer.size());
}

// The file has been read ahead of the caller, so the unread bytes are taken off. With the file at
// 4096 and 3996 bytes still buffered, the result is 100.
ULONGLONG CArchive::GetLoadPosition() const
{
  return m_pFile->GetPosition() - (m_nBufEnd - m_nBufPos);
}

// Returns fewer bytes than asked for at the end of the file rather than throwing; callers compare
// the count.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
  if (nMax == 0) return 0;
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, FileName());
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nMax) {
    if (m_nBufPos == m_nBufEnd) {
      UINT left = nMax - done;
      // With the buffer empty, a remainder at least as big as the buffer is read straight into the
      // caller's memory, in one call whose count is final.
      if (left >= m_buffer.size()) {
        UINT n = m_pFile->Read(out + done, left);
        done += n;
        break;
      }
      FillBuffer();
      if (m_nBufEnd == 0) break;
    }
    size_t n = std::min<size_t>(nMax - done, m_nBufEnd - m_nBufPos);
    std::memcpy(out + done, m_buffer.data() + m_nBufPos, n);
    m_nBufPos += n;
    done += (UINT)n;
  }
  return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
  if (nMax == 0) return;
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, FileName());
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  // Pending bytes go out before the new ones, which keeps the order even when a large block
  // bypasses the buffer. With a 4096-byte buffer holding 4000, a write of 200 flushes the 4000 and
  // then buffers the 200.
  if (m_nBufPos + nMax > m_buffer.size()) {
    Flush();
    if (nMax >= m_buffer.size()) {
      m_pFile->Write(in, nMax);
      return;
    }
  }
  std::memcpy(m_buffer.data() + m_nBufPos, in, nMax);
  m_nBufPos += nMax;
}

void CArchive::Flush()
{
  if (!m_pFile) return;
  if (IsStoring()) {
    if (m_nBufPos > 0) {
      size_t n = m_nBufPos;
      // Emptied before the write, so if the write throws, the destructor's Close doesn't send the
      // same bytes again.
      m_nBufPos = 0;
      m_pFile->Write(m_buffer.data(), (UINT)n);
    }
  } else if (m_nBufPos != m_nBufEnd) {
    // Leave the file where the reader stopped.
    m_pFile->Seek(-(LONGLONG)(m_nBufEnd - m_nBufPos), CFile::current);
    m_nBufPos = m_nBufEnd = 0;
  }
}

// Lets go of the file without closing it; that stays with its owner. A second call does nothing,
// as Flush returns on a null file.
void CArchive::Close()
{
  Flush();
  m_pFile = nullptr;
}

void CArchive::Abort()
{
  m_pFile = nullptr;
  m_nBufPos = m_nBufEnd = 0;
}

CArchive& CArchive::operator>>(bool& b)
{
  BYTE by;
  *this >> by;
  b = by != 0;
  return *this;
}

// 0xFFFF is the escape for a DWORD count, so 65534 takes one WORD while 65535 is already written
// as 0xFFFF followed by the DWORD.
void CArchive::WriteCount(DWORD_PTR dwCount)
{
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    if (dwCount > 0xFFFFFFFFu) AfxThrowArchiveException(CArchiveException::generic, FileName());
    *this << (WORD)0xFFFF << (DWORD)dwCount;
  }
}

DWORD_PTR CArchive::ReadCount()
{
  WORD w;
  *this >> w;
  if (w != 0xFFFF) return w;
  DWORD dw;
  *this >> dw;
  return dw;
}

// Gives an object that exists on both sides an index without writing it, so that later references
// to it are stored as a number. Both sides must call it at the same point in the sequence.
void CArchive::MapObject(const CObject* pOb)
{
  if (IsStoring()) {
    if (pOb && m_storeMap.find(pOb) == m_storeMap.end()) m_storeMap[pOb] = (DWORD)(m_storeMap.size() + 1);
  } else {
    // Slot 0 is a placeholder: index 0 means null, and the storing side numbers from 1.
    if (m_loadArray.empty()) m_loadArray.push_back({nullptr, nullptr, 0});
    m_loadArray.push_back({nullptr, const_cast<CObject*>(pOb), 0});
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, FileName());
  if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)  // not serializable
    AfxThrowArchiveException(CArchiveException::badClass, FileName());
  auto it = m_storeMap.find(pClassRef);
  if (it != m_storeMap.end()) {
    DWORD nClassIndex = it->second;
    // Class index 0x7FFF in the short form would give 0xFFFF, the new-class tag, so from there on
    // the long form is used.
    if (nClassIndex < wBigObjectTag)
      *this << (WORD)(wClassTag | nClassIndex);
    else
      *this << wBigObjectTag << (DWORD)(dwBigClassTag | nClassIndex);
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  if (m_storeMap.size() + 1 >= nMaxMapCount)
    AfxThrowArchiveException(CArchiveException::badIndex, FileName());
  m_storeMap[pClassRef] = (DWORD)(m_storeMap.size() + 1);
}

// For a first object of a new class, the class gets index 1 and the object 2. A second object of
// that class is written as 0x8001 and gets 3; writing the first again yields just 0x0002.
void CArchive::WriteObject(const CObject* pOb)
{
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, FileName());
  if (!pOb) {
    *this << wNullTag;
    return;
  }
  auto it = m_storeMap.find(pOb);
  if (it != m_storeMap.end()) {
    DWORD nObIndex = it->second;
    if (nObIndex < wBigObjectTag)
      *this << (WORD)nObIndex;
    else
      *this << wBigObjectTag << nObIndex;
    return;
  }
  WriteClass(pOb->GetRuntimeClass());
  if (m_storeMap.size() + 1 >= nMaxMapCount)
    AfxThrowArchiveException(CArchiveException::badIndex, FileName());
  // Mapped before Serialize, so an object that refers back to itself is written as an index
  // instead of recursing without end.
  m_storeMap[pOb] = (DWORD)(m_storeMap.size() + 1);
  const_cast<CObject*>(pOb)->Serialize(*this);
}

// Reads one tag. For a class it returns the class; for an object reference or null it returns
// nullptr with the index in *pObTag, and throws badClass if the caller passed no pObTag.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema,
                                         DWORD* pObTag)
{
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, FileName());
  if (m_loadArray.empty()) m_loadArray.push_back({nullptr, nullptr, 0});

  WORD wTag;
  *this >> wTag;
  DWORD obTag;
  // The short form is widened to the long one by moving the class bit to the top: 0x8003 becomes
  // 0x80000003, and 0x0005 stays 5.
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

  if (!(obTag & dwBigClassTag)) {
    if (!pObTag) AfxThrowArchiveException(CArchiveException::badClass, FileName());
    *pObTag = obTag;
    return nullptr;
  }

  const CRuntimeClass* pClassRef;
  UINT nSchema;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    if (!pClassRef) AfxThrowArchiveException(CArchiveException::badClass, FileName());
    // A differing schema is accepted only for classes marked versionable, which can ask for the
    // stored number through GetObjectSchema.
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema &&
        !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
      AfxThrowArchiveException(CArchiveException::badSchema, FileName());
    if (m_loadArray.size() >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, FileName());
    m_loadArray.push_back({pClassRef, nullptr, nSchema});
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    // Objects and classes share the array, so an index that lands on an object's slot is refused
    // too.
    if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].pClass)
      AfxThrowArchiveException(CArchiveException::badIndex, FileName());
    pClassRef = m_loadArray[nClassIndex].pClass;
    nSchema = m_loadArray[nClassIndex].nSchema;
  }
  if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, FileName());
  if (pSchema)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag) *pObTag = obTag;
  return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef, &m_nObjectSchema);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
  UINT nSchema = 0;
  DWORD obTag = 0;
  const CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
  if (!pClassRef) {
    if (obTag == wNullTag) return nullptr;
    if (obTag >= m_loadArray.size() || !m_loadArray[obTag].pObject)
      AfxThrowArchiveException(CArchiveException::badIndex, FileName());
    CObject* pOb = m_loadArray[obTag].pObject;
    if (pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, FileName());
    return pOb;
  }
  CObject* pOb = pClassRef->CreateObject();
  if (!pOb) AfxThrowMemoryException();
  if (m_loadArray.size() >= nMaxMapCount) {
    delete pOb;
    AfxThrowArchiveException(CArchiveException::badIndex, FileName());
  }
  // Mapped before it loads, so that it may be referred to from inside.
  size_t index = m_loadArray.size();
  m_loadArray.push_back({nullptr, pOb, 0});
  // Serialize may load nested objects that set the schema themselves, so the outer value is put
  // back afterwards.
  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    // The slot is cleared but not removed: later indexes keep their places, and a reference to the
    // deleted object fails as badIndex.
    m_loadArray[index].pObject = nullptr;
    delete pOb;
    throw;
  }
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

// The length takes one byte below 255, then a WORD, then a DWORD: 300 is written as 0xFF and the
// WORD 300. 65534 already needs the DWORD, because the WORD 0xFFFE is a marker to the reader.
CArchive& operator<<(CArchive& ar, const CString& s)
{
  DWORD_PTR len = (DWORD_PTR)s.GetLength();
  if (len < 255) {
    ar << (BYTE)len;
  } else if (len < 0xFFFE) {
    ar << (BYTE)0xFF << (WORD)len;
  } else {
    ar << (BYTE)0xFF << (WORD)0xFFFF << (DWORD)len;
  }
  ar.Write((LPCSTR)s, (UINT)len);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
  BYTE b;
  ar >> b;
  DWORD len = b;
  if (b == 0xFF) {
    WORD w;
    ar >> w;
    len = w;
    if (w == 0xFFFE)  // a UTF-16 string of a later format
      AfxThrowArchiveException(CArchiveException::generic,
                               ar.GetFile() ? (LPCSTR)ar.GetFile()->GetFilePath() : nullptr);
    if (w == 0xFFFF) {
      DWORD dw;
      ar >> dw;
      len = dw;
    }
  }
  // Read in pieces, so that a damaged length ends at the end of the file, not in a huge allocation.
  std::string text;
  const DWORD chunk = 1 << 16;
  for (DWORD done = 0; done < len;) {
    DWORD n = std::min(chunk, len - done);
    size_t old = text.size();
    text.resize(old + n);
    if (ar.Read(text.data() + old, n) != n)
      AfxThrowArchiveException(CArchiveException::endOfFile,
                               ar.GetFile() ? (LPCSTR)ar.GetFile()->GetFilePath() : nullptr);
    done += n;
  }
  // Assigned only when the whole text has arrived, so a throw leaves the caller's string as it
  // was.
  s = CString(text);
  return ar;
}

CArchive& CArchive::operator<<(LPCSTR lpsz)
{
  return ::operator<<(*this, CString(lpsz));
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
  ar.WriteObject(pOb);
  return ar;
}

// No class is requested, so an object of any class is accepted; callers needing a particular one
// can pass it to ReadObject.
CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
  pOb = ar.ReadObject(nullptr);
  return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
  pOb = ar.ReadObject(nullptr);
  return ar;
}
