#include "core/WaveFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "core/PeakScan.h"
#include "platform/afx/Exception.h"
#include "platform/base/Memory.h"
#include "platform/base/Prefetch.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

namespace {

DWORD GetLE32(const BYTE* p)
{
  return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// A zero-filled block of global memory for the life of a scope.
class CGlobalBlock {
 public:
  explicit CGlobalBlock(size_t nBytes)
  {
    m_h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes ? nBytes : 1);
    if (!m_h) AfxThrowMemoryException();
    m_p = (BYTE*)GlobalLock(m_h);
  }
  ~CGlobalBlock()
  {
    GlobalUnlock(m_h);
    GlobalFree(m_h);
  }
  BYTE* Get() const { return m_p; }

 private:
  HGLOBAL m_h;
  BYTE* m_p;
};

}  // namespace

CWaveFile::CWaveFile() = default;

CWaveFile::~CWaveFile()
{
  // The builder stops before the base closes the handle.
  m_pSummary.reset();
}

int CWaveFile::Close()
{
  m_pSummary.reset();
  std::unique_ptr<CPeakCollector> pCollector = std::move(m_pCollector);
  const CString strName = m_strName;
  const BOOL bWhole = pCollector && IsOpened() && m_bHeaderValid && m_nDataOffset == m_nCollectOffset &&
                      m_nCollectEnd - m_nDataOffset == LONGLONG(GetLength()) * FrameSize() &&
                      pCollector->GetFrames() == GetLength();
  const int nOffset = m_nDataOffset;
  const int nResult = CDiskFile::Close();
  if (nResult && bWhole) pCollector->Offer(strName, nOffset);
  return nResult;
}

void CWaveFile::CollectPeaks()
{
  m_pCollector.reset();
  const int nBits = m_header.m_wBitsPerSample, nChannels = m_header.m_nChannels;
  if (!IsOpened() || !m_bHeaderValid || m_strName.IsEmpty() || (nBits != 8 && nBits != 16) || nChannels < 1 ||
      nChannels > 8 || m_header.m_nBlockAlign != nChannels * nBits / 8 || GetLength() != 0)
    return;
  m_pCollector = std::make_unique<CPeakCollector>(nChannels, nBits);
  m_nCollectOffset = m_nDataOffset;
  m_nCollectEnd = m_nDataOffset;
}

void CWaveFile::KeepPeakSummary(BOOL bOn)
{
  m_bKeepSummary = bOn;
  if (!bOn)
    m_pSummary.reset();
  else
    StartSummary();
}

void CWaveFile::StartSummary()
{
  m_pSummary.reset();
  const int nBits = m_header.m_wBitsPerSample, nChannels = m_header.m_nChannels;
  if (!m_bKeepSummary || !IsOpened() || !m_bHeaderValid || m_strName.IsEmpty() ||
      (nBits != 8 && nBits != 16) || nChannels < 1 || nChannels > 8 ||
      m_header.m_nBlockAlign != nChannels * nBits / 8)
    return;
  m_pSummary = std::make_unique<CPeakSummary>(m_strName, m_nDataOffset, nChannels, nBits, GetLength());
}

BOOL CWaveFile::IsPeakSummaryLoading() const
{
  return m_pSummary && m_pSummary->IsLoading();
}

void CWaveFile::WantPeaks(LONGLONG nFirst, LONGLONG nEnd)
{
  const int kBlock = CPeakSummary::kBlockFrames;
  if (m_pSummary && nEnd > nFirst)
    m_pSummary->Want(int(std::min<LONGLONG>(INT_MAX, nFirst / kBlock)),
                     int(std::min<LONGLONG>(INT_MAX, (nEnd + kBlock - 1) / kBlock)));
}

CPeakSummary* CWaveFile::UsableSummary()
{
  if (!m_bKeepSummary || !IsOpened()) return nullptr;
  if (!m_pSummary ||
      !m_pSummary->Matches(m_strName, m_nDataOffset, m_header.m_nChannels, m_header.m_wBitsPerSample)) {
    StartSummary();
    if (!m_pSummary) return nullptr;
  }
  SummaryLength();
  return m_pSummary->CheckFile() ? m_pSummary.get() : nullptr;
}

void CWaveFile::OnBytesChanged(LONGLONG nFirst, LONGLONG nEnd)
{
  if (m_pSummary) m_pSummary->BytesChanged(nFirst, nEnd);
  // A summary offered for the file as it was no longer holds.
  if (!m_bChanged) {
    m_bChanged = TRUE;
    CPeakSummary::Withdraw(m_strName);
  }
  // Frames already collected were changed behind the collector.
  if (m_pCollector && !m_bCollectWrite && nEnd > m_nCollectOffset && nFirst < m_nCollectEnd)
    m_pCollector.reset();
}

BOOL CWaveFile::OpenAs(LPCSTR lpszName, UINT nMode, const CWaveHeader* pRawLayout)
{
  // A summary belongs to one opening of one file.
  m_pSummary.reset();
  m_pCollector.reset();
  m_bChanged = FALSE;
  m_headerFault = WaveHeaderFault();
  if (pRawLayout) {
    m_header = *pRawLayout;
    m_foundFormat = *pRawLayout;
    m_nDataOffset = 0;
    m_bHeaderValid = TRUE;
    m_bRaw = TRUE;
  } else {
    m_bRaw = FALSE;
    m_bHeaderValid = FALSE;
    m_nDataOffset = 44;
  }
  m_bNonCanonical = FALSE;
  m_nExtraBytes = 0;
  m_bShortHeader = FALSE;
  m_nFormatOffset = 20;
  BOOL bExisted = FileExists(lpszName);
  if (!CDiskFile::Open(lpszName, nMode)) return FALSE;
  if (nMode & DISKFILE_MODE_TEST) return TRUE;
  if (!(nMode & DISKFILE_MODE_CREATE) && bExisted) {
    BOOL bOk = ReadHeader();
    if (!bOk && g_bShowFileErrors) ShowHeaderError();
    m_bModified = FALSE;
    return bOk;
  }
  if (m_bRaw) {
    // A new RAW file keeps the layout it was given.
    m_header.m_dwDataSize = 0;
    m_nDataEnd = 0;
    m_bModified = TRUE;
    return TRUE;
  }
  SetDefaultHeader();
  m_nDataOffset = 44;
  m_nDataEnd = 44;
  m_bModified = TRUE;
  return WriteHeaderBytes();
}

BOOL CWaveFile::Open(LPCSTR lpszName, UINT nMode)
{
  return OpenAs(lpszName, nMode, nullptr);
}

CString CWaveFile::MakeTempName()
{
  return MakeTempFileName("wav");
}

BOOL CWaveFile::OpenTemp()
{
  const CString strName = MakeTempName();
  return !strName.IsEmpty() && OpenAs(strName, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE, nullptr);
}

BOOL CWaveFile::ReadHeader()
{
  if (m_bRaw) {
    m_bHeaderValid = TRUE;
    m_headerFault = WaveHeaderFault();
    m_nDataEnd = (int)std::min<DWORD>(m_header.m_dwDataSize, INT_MAX);
    return TRUE;
  }
  m_bHeaderValid = FALSE;
  m_headerFault = ParseHeader();
  return m_bHeaderValid;
}

namespace {

// The name of the wave forms other writers use beside RIFF, known by their first 12 bytes.
const char* OtherWaveForm(const BYTE* head)
{
  // Wave64 begins with the GUID of its "riff" chunk.
  static const BYTE kWave64Riff[12] = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB};
  if (std::memcmp(head, kWave64Riff, 12) == 0) return "a Wave64 file";
  if (std::memcmp(head + 8, "WAVE", 4) != 0) return nullptr;
  if (std::memcmp(head, "RIFX", 4) == 0) return "a big-endian (RIFX) wave file";
  if (std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0) return "an RF64 wave file";
  return nullptr;
}

}  // namespace

BOOL CWaveFile::HasOtherWaveHead(LPCSTR lpszPath)
{
  HANDLE h = ::CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  BYTE head[12] = {};
  DWORD dwRead = 0;
  const BOOL bRead = ::ReadFile(h, head, sizeof head, &dwRead, nullptr) && dwRead == sizeof head;
  ::CloseHandle(h);
  return bRead && OtherWaveForm(head) != nullptr;
}

WaveHeaderFault CWaveFile::ParseHeader()
{
  using E = WaveHeaderError;
  LONGLONG nFileSize = CDiskFile::GetSize64();
  BYTE head[12];
  m_pszFoundForm = nullptr;
  if (CDiskFile::Seek(0, FILE_BEGIN) == -1 || CDiskFile::Read(head, 12) != 12) return {E::notRiff, 0};
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    m_pszFoundForm = OtherWaveForm(head);
    return {m_pszFoundForm ? E::unsupportedForm : E::notRiff, 0};
  }

  // Walk the chunks by their stated sizes (each padded to an even length): the first "fmt ", then
  // the first "data" after it. Every chunk but the data must lie inside the file; a data chunk that
  // runs past the end (a placeholder size, a recording cut short) keeps the frames that are there.
  CWaveHeader header;
  header.m_dwRiffSize = GetLE32(head + 4);
  LONGLONG nPos = 12, nFormatOffset = -1, nDataOffset = -1;
  LONGLONG nDataSize = 0;
  DWORD dwClaimedData = 0;
  WORD wSubFormat = 0;
  while (nDataOffset < 0) {
    BYTE chunk[8];
    if (nPos + 8 > nFileSize || CDiskFile::Seek((int)nPos, FILE_BEGIN) == -1 ||
        CDiskFile::Read(chunk, 8) != 8)
      return {nFormatOffset < 0 ? E::noFormat : E::noData, nPos};
    DWORD dwSize = GetLE32(chunk + 4);
    LONGLONG nBody = nPos + 8, nEnd = nBody + dwSize;
    BOOL bData = nFormatOffset >= 0 && std::memcmp(chunk, "data", 4) == 0;
    if (bData) {
      nDataOffset = nBody;
      dwClaimedData = dwSize;
      nDataSize = std::min<LONGLONG>(dwSize, nFileSize - nBody);
      break;
    }
    if (nEnd > nFileSize) return {E::truncated, nPos};
    if (nFormatOffset < 0 && std::memcmp(chunk, "fmt ", 4) == 0) {
      if (dwSize < 16 || CDiskFile::Read(&header.m_wFormatTag, 16) != 16) return {E::badFormat, nBody};
      BYTE ext[10];
      if (header.m_wFormatTag == kWaveFormatExtensible && dwSize >= 26 && CDiskFile::Read(ext, 10) == 10)
        wSubFormat = WORD(ext[8] | ext[9] << 8);
      nFormatOffset = nBody;
    }
    nPos = nEnd + (dwSize & 1);
  }

  // Block align and bytes per second both left at 0 by some writers follow from the other fields.
  if (header.m_nBlockAlign == 0 && header.m_nAvgBytesPerSec == 0) {
    header.m_nBlockAlign = WORD(header.m_nChannels * ((header.m_wBitsPerSample + 7) / 8));
    header.m_nAvgBytesPerSec = header.m_nSamplesPerSec * header.m_nBlockAlign;
  }
  m_foundFormat = header;
  m_wFoundSubFormat = wSubFormat;
  const CWaveHeader& h = header;
  if (h.m_nChannels == 0 || h.m_nSamplesPerSec == 0 || h.m_wBitsPerSample == 0)
    return {E::badFormat, nFormatOffset};
  // Only PCM of 8 or 16 bits with consistent sizes is taken.
  if (h.m_wFormatTag != WAVE_FORMAT_PCM || (h.m_wBitsPerSample != 8 && h.m_wBitsPerSample != 16))
    return {E::unsupportedFormat, nFormatOffset};
  if (h.m_nBlockAlign != h.m_nChannels * (h.m_wBitsPerSample / 8) ||
      (ULONGLONG)h.m_nAvgBytesPerSec != (ULONGLONG)h.m_nSamplesPerSec * h.m_nBlockAlign)
    return {E::badFormat, nFormatOffset};

  // A data chunk that is the file's last and counts less than the file holds (a run stopped before
  // it wrote its header) takes the whole frames up to the end of the file.
  BOOL bShortHeader = FALSE;
  const LONGLONG nEnd = nDataOffset + nDataSize, nPadded = nEnd + (nDataSize & 1);
  if (nFileSize - nPadded >= h.m_nBlockAlign && !IsChunkAt(nEnd, nFileSize) &&
      !IsChunkAt(nPadded, nFileSize)) {
    nDataSize = (nFileSize - nDataOffset) / h.m_nBlockAlign * h.m_nBlockAlign;
    bShortHeader = TRUE;
  }

  header.m_dwFmtLength = 16;
  header.m_dwDataSize = DWORD(nDataSize);
  // Data cut short by the end of the file ends the RIFF data there too, so that the first header
  // written gives sizes that agree with the file (nothing is written here).
  if (dwClaimedData != nDataSize) header.m_dwRiffSize = DWORD(nFileSize - 8);
  m_header = header;
  m_dwClaimedDataSize = dwClaimedData;
  m_bShortHeader = bShortHeader;
  m_nFormatOffset = (int)nFormatOffset;
  m_nDataOffset = (int)nDataOffset;
  m_nDataEnd = (int)(nDataOffset + nDataSize);
  m_nExtraBytes = (int)(nFileSize - m_nDataEnd);
  m_bNonCanonical = m_nExtraBytes != 0 || (LONGLONG)header.m_dwRiffSize + 8 != m_nDataEnd;
  m_bHeaderValid = TRUE;
  GetLength();
  return {};
}

CString CWaveFile::DescribeFoundFormat() const
{
  if (m_headerFault.error == WaveHeaderError::unsupportedForm && m_pszFoundForm) return m_pszFoundForm;
  const CWaveHeader& h = m_foundFormat;
  CString kind;
  WORD tag = h.m_wFormatTag == kWaveFormatExtensible ? m_wFoundSubFormat : h.m_wFormatTag;
  switch (tag) {
    case WAVE_FORMAT_PCM:
      kind.Format("%u-bit PCM", unsigned(h.m_wBitsPerSample));
      break;
    case 3:
      kind.Format("%u-bit floating point", unsigned(h.m_wBitsPerSample));
      break;
    case 6:
      kind = "A-law";
      break;
    case 7:
      kind = "mu-law";
      break;
    default:
      kind.Format("format 0x%04X, %u bits", unsigned(tag), unsigned(h.m_wBitsPerSample));
      break;
  }
  if (h.m_wFormatTag == kWaveFormatExtensible) kind = "extensible " + kind;
  CString text;
  if (h.m_nChannels == 1 || h.m_nChannels == 2)
    text.Format("%s %s, %u Hz", (LPCSTR)kind, h.m_nChannels == 1 ? "mono" : "stereo",
                unsigned(h.m_nSamplesPerSec));
  else
    text.Format("%s, %u channels, %u Hz", (LPCSTR)kind, unsigned(h.m_nChannels),
                unsigned(h.m_nSamplesPerSec));
  return text;
}

namespace {

// The message of each reason a header is refused: its string, and whether the format found is named.
struct HeaderMessage {
  WaveHeaderError error;
  UINT nStringId;
  BOOL bNameFormat;
};
const HeaderMessage kHeaderMessages[] = {
  {WaveHeaderError::notRiff, IDS_CANT_READ_HEADER, FALSE},
  {WaveHeaderError::noFormat, IDS_CANT_READ_HEADER, FALSE},
  {WaveHeaderError::badFormat, IDS_CANT_READ_HEADER, FALSE},
  {WaveHeaderError::noData, IDS_CANT_READ_HEADER, FALSE},
  {WaveHeaderError::truncated, IDS_CANT_READ_HEADER, FALSE},
  {WaveHeaderError::unsupportedFormat, IDS_CANT_READ_HEADER, TRUE},
  {WaveHeaderError::unsupportedForm, IDS_CANT_READ_HEADER, TRUE},
};

const HeaderMessage& MessageOf(WaveHeaderError error)
{
  for (const HeaderMessage& m : kHeaderMessages)
    if (m.error == error) return m;
  return kHeaderMessages[0];
}

}  // namespace

void CWaveFile::ShowHeaderError()
{
  const HeaderMessage& m = MessageOf(m_headerFault.error);
  CString text = LoadProgramString(m.nStringId) + "\n" + GetName();
  if (m.bNameFormat) text += "\n(" + DescribeFoundFormat() + ")";
  ErrorBox(text);
}

BOOL CWaveFile::GetHeader(CWaveHeader& header) const
{
  if (m_bHeaderValid) header = m_header;
  return m_bHeaderValid;
}

CWaveHeader& CWaveFile::CopyHeader(CWaveHeader& header) const
{
  header = m_header;
  return header;
}

WAVEFORMATEX& CWaveFile::GetFormat(WAVEFORMATEX& format) const
{
  return m_header.GetFormat(format);
}

WAVEFORMATEX& CWaveFile::GetFormatOrDefault(WAVEFORMATEX& format) const
{
  return m_bHeaderValid ? m_header.GetFormat(format) : CWaveHeader().GetFormat(format);
}

BOOL CWaveFile::SetHeader(const CWaveHeader& header)
{
  m_header = header;
  m_header.SetChunkIds();
  m_bModified = TRUE;
  m_bHeaderValid = TRUE;
  GetLength();
  if (m_bRaw) return TRUE;
  return FlushHeader() == 44;
}

void CWaveFile::SetDefaultHeader()
{
  m_header = CWaveHeader();
  m_header.m_dwRiffSize = 36;
  m_bHeaderValid = TRUE;
}

void CWaveFile::RecomputeSizes()
{
  int nFileSize = CDiskFile::GetLength();
  if (m_bRaw) {
    m_header.m_dwRiffSize = m_header.m_dwDataSize = (DWORD)nFileSize;
  } else {
    m_header.m_dwRiffSize = (DWORD)std::max(0, nFileSize - 8);
    m_header.m_dwDataSize = (DWORD)std::max(0, nFileSize - m_nDataOffset - m_nExtraBytes);
  }
  m_nDataEnd = m_nDataOffset + (int)m_header.m_dwDataSize;
}

int CWaveFile::GetLength()
{
  if (!m_bHeaderValid) return 0;
  if (m_bModified) RecomputeSizes();
  return (int)(m_header.m_dwDataSize / (DWORD)FrameSize());
}

// Writes the header where it lies: the 44 canonical bytes for a file whose data starts at byte 44;
// otherwise only the RIFF size, the format fields and the data size, in place, so that the other
// chunks and the data stay where they are.
BOOL CWaveFile::WriteHeaderBytes()
{
  BOOL bWindow = m_bWindowOn;
  m_bWindowOn = FALSE;
  BOOL bOk;
  if (m_nDataOffset == 44) {
    CWaveHeader header = m_header;
    header.m_dwFmtLength = 16;
    bOk = CDiskFile::Seek(0, FILE_BEGIN) != -1 && CDiskFile::Write(&header, 44) == 44;
  } else {
    bOk = CDiskFile::Seek(4, FILE_BEGIN) != -1 && CDiskFile::Write(&m_header.m_dwRiffSize, 4) == 4 &&
          CDiskFile::Seek(m_nFormatOffset, FILE_BEGIN) != -1 &&
          CDiskFile::Write(&m_header.m_wFormatTag, 16) == 16 &&
          CDiskFile::Seek(m_nDataOffset - 4, FILE_BEGIN) != -1 &&
          CDiskFile::Write(&m_header.m_dwDataSize, 4) == 4;
  }
  m_bWindowOn = bWindow;
  return bOk;
}

int CWaveFile::FlushHeader()
{
  if (m_bRaw) return TRUE;
  GetLength();
  int nPosition = CDiskFile::GetPosition();
  if (!WriteHeaderBytes()) return 0;
  CDiskFile::Seek(std::max(nPosition, m_nDataOffset), FILE_BEGIN);
  return 44;
}

BOOL CWaveFile::SetConvert8Bit(BOOL bOn)
{
  BOOL bPrevious = m_bConvert8Bit;
  m_bConvert8Bit = bOn;
  return bPrevious;
}

int CWaveFile::GetDurationSeconds() const
{
  return m_header.m_nAvgBytesPerSec ? (int)(m_header.m_dwDataSize / m_header.m_nAvgBytesPerSec) : 0;
}

int CWaveFile::Read(void* pBuffer, int nCount)
{
  if (nCount <= 0) return 0;
  if (!m_bHeaderValid) return -1;
  int nFrameSize = FrameSize();
  nCount = std::min(nCount, INT_MAX / (2 * nFrameSize));
  if (m_bNonCanonical) {
    int nPos = CDiskFile::GetPosition();
    nCount = nPos >= m_nDataEnd ? 0 : std::min(nCount, (m_nDataEnd - nPos) / nFrameSize);
    if (nCount == 0) return 0;
  }
  int nBytes = CDiskFile::Read(pBuffer, nCount * nFrameSize);
  if (nBytes < 0) return -1;
  int nFrames = nBytes / nFrameSize;
  if (Is8BitAs16()) {
    const BYTE* pIn = (const BYTE*)pBuffer;
    short* pOut = (short*)pBuffer;
    for (int i = nFrames * m_header.m_nChannels - 1; i >= 0; --i) pOut[i] = (short)((pIn[i] - 128) * 256);
  }
  return nFrames;
}

// Chunks after the data start on an even offset: a data chunk whose size changed parity gains or
// loses the pad byte between it and them.
BOOL CWaveFile::KeepPadByte(BOOL bWasOdd)
{
  BOOL bOdd = (m_nDataEnd - m_nDataOffset) & 1;
  if (m_bRaw || m_nExtraBytes == 0 || bOdd == bWasOdd) return TRUE;
  BOOL bWindow = m_bWindowOn;
  m_bWindowOn = FALSE;
  BOOL bOk;
  if (bWasOdd) {
    bOk = DeleteBytes(m_nDataEnd, 1);
    m_nExtraBytes--;
    m_header.m_dwRiffSize--;
  } else {
    const BYTE pad = 0;
    bOk = InsertBytes(m_nDataEnd, 1) && CDiskFile::Seek(m_nDataEnd, FILE_BEGIN) != -1 &&
          CDiskFile::Write(&pad, 1) == 1;
    m_nExtraBytes++;
    m_header.m_dwRiffSize++;
  }
  m_bWindowOn = bWindow;
  return bOk;
}

BOOL CWaveFile::GrowData(int nFrames)
{
  LONGLONG nBytes = (LONGLONG)nFrames * FrameSize();
  if (nBytes > INT_MAX) return FALSE;
  int nPosition = CDiskFile::GetPosition();
  const BOOL bWasOdd = (m_nDataEnd - m_nDataOffset) & 1;
  if (!InsertBytes(m_nDataEnd, (int)nBytes)) return FALSE;
  m_nDataEnd += (int)nBytes;
  m_header.m_dwDataSize += (DWORD)nBytes;
  m_header.m_dwRiffSize += (DWORD)nBytes;
  BOOL bOk = KeepPadByte(bWasOdd) && (m_bRaw || WriteHeaderBytes());
  CDiskFile::Seek(nPosition, FILE_BEGIN);
  return bOk;
}

int CWaveFile::Write(const void* pBuffer, int nCount)
{
  if (nCount <= 0) return 0;
  if (!m_bHeaderValid) return 0;
  int nFrameSize = FrameSize();
  if ((LONGLONG)nCount * nFrameSize > INT_MAX) return 0;
  if (m_bNonCanonical) {
    int nLength = GetLength();
    int nPosition = GetPosition();
    if ((LONGLONG)nPosition + nCount > nLength && !GrowData(nPosition + nCount - nLength)) return 0;
  }
  // Frames written right after those collected are collected too; any other write ends collecting.
  if (m_pCollector && (m_bWindowOn || CDiskFile::GetPosition() != m_nCollectEnd)) m_pCollector.reset();
  m_bCollectWrite = m_pCollector != nullptr;
  auto collect = [&](const void* pStored, int nWritten) {
    if (!m_bCollectWrite) return;
    m_bCollectWrite = FALSE;
    if (nWritten != nCount * nFrameSize) {
      m_pCollector.reset();
      return;
    }
    m_pCollector->Add(pStored, nCount);
    m_nCollectEnd += nWritten;
  };
  int nBytes;
  if (Is8BitAs16()) {
    int nSamples = nCount * m_header.m_nChannels;
    CGlobalBlock narrow((size_t)nSamples);
    const short* pIn = (const short*)pBuffer;
    BYTE* pOut = narrow.Get();
    for (int i = 0; i < nSamples; ++i) pOut[i] = (BYTE)(pIn[i] / 256 + 128);
    nBytes = CDiskFile::Write(pOut, nSamples);
    collect(pOut, nBytes);
  } else {
    nBytes = CDiskFile::Write(pBuffer, nCount * nFrameSize);
    collect(pBuffer, nBytes);
  }
  m_bModified = TRUE;
  SummaryLength();
  return nBytes < 0 ? -1 : nBytes / nFrameSize;
}

int CWaveFile::Seek(int nFrame, int nOrigin)
{
  if (!m_bHeaderValid) return -1;
  LONGLONG nOffset = (LONGLONG)nFrame * FrameSize();
  if (nOrigin == FILE_BEGIN) nOffset += m_nDataOffset;
  if (nOffset > INT_MAX || nOffset < INT_MIN) return -1;
  return CDiskFile::Seek((int)nOffset, nOrigin);
}

int CWaveFile::GetPosition()
{
  return (CDiskFile::GetPosition() - m_nDataOffset) / FrameSize();
}

int CWaveFile::GetUnitSize()
{
  return Is8BitAs16() ? 2 * FrameSize() : FrameSize();
}

int CWaveFile::WriteSilence(int nCount)
{
  if (!(m_header.m_wBitsPerSample == 8 && !m_bConvert8Bit)) return CDiskFile::WriteSilence(nCount);
  if (nCount <= 0) return 0;
  std::vector<BYTE> silence(4096, 128);
  int nChunk = std::max(1, 4096 / GetUnitSize());
  int nDone = 0;
  while (nDone < nCount) {
    int n = std::min(nChunk, nCount - nDone);
    int nWritten = Write(silence.data(), n);
    if (nWritten > 0) nDone += nWritten;
    if (nWritten < n) break;
  }
  return nDone;
}

BOOL CWaveFile::DeleteRange(int nFrame, int nCount)
{
  int nLength = GetLength();
  if (!m_bHeaderValid || nFrame < 0 || nCount < 0 || nFrame > nLength) return FALSE;
  nCount = std::min(nCount, nLength - nFrame);
  int nBytes = nCount * FrameSize();
  const BOOL bWasOdd = (m_nDataEnd - m_nDataOffset) & 1;
  CInPlaceEditScope edit(this);
  // A move that stops half way keeps the mark: the file no longer holds what its header says.
  if (!DeleteBytes(m_nDataOffset + nFrame * FrameSize(), nBytes)) {
    KeepEditMark();
    return FALSE;
  }
  m_header.m_dwDataSize -= (DWORD)nBytes;
  m_header.m_dwRiffSize -= (DWORD)nBytes;
  m_nDataEnd -= nBytes;
  BOOL bOk = KeepPadByte(bWasOdd) && (m_bRaw || FlushHeader() == 44);
  if (!bOk) KeepEditMark();
  SummaryLength();
  return bOk;
}

BOOL CWaveFile::InsertRange(int nFrame, int nCount)
{
  int nLength = GetLength();
  if (!m_bHeaderValid || nFrame < 0 || nCount < 0 || nFrame > nLength) return FALSE;
  LONGLONG nBytes = (LONGLONG)nCount * FrameSize();
  const BOOL bWasOdd = (m_nDataEnd - m_nDataOffset) & 1;
  if (nBytes > INT_MAX) return FALSE;
  const LONGLONG nSizeBefore = GetSize64();
  CInPlaceEditScope edit(this);
  if (!InsertBytes(m_nDataOffset + nFrame * FrameSize(), (int)nBytes)) {
    // The growth is taken first: a file that did not grow was not touched.
    if (GetSize64() != nSizeBefore) KeepEditMark();
    return FALSE;
  }
  m_header.m_dwDataSize += (DWORD)nBytes;
  m_header.m_dwRiffSize += (DWORD)nBytes;
  m_nDataEnd += (int)nBytes;
  BOOL bOk = KeepPadByte(bWasOdd) && (m_bRaw || FlushHeader() == 44);
  if (!bOk) KeepEditMark();
  SummaryLength();
  return bOk;
}

BOOL CWaveFile::IsChunkAt(LONGLONG nPosition, LONGLONG nFileSize)
{
  BYTE id[4] = {};
  return nPosition + 8 <= nFileSize && CDiskFile::Seek((int)nPosition, FILE_BEGIN) != -1 &&
         CDiskFile::Read(id, 4) == 4 && std::all_of(id, id + 4, [](BYTE c) { return c >= 0x20 && c < 0x7F; });
}

BOOL CWaveFile::Truncate()
{
  int nPosition = CDiskFile::GetPosition();
  if (!CDiskFile::Truncate()) return FALSE;
  if (nPosition <= m_nDataEnd) {
    // The chunks after the data went with the cut.
    m_nExtraBytes = 0;
    m_bNonCanonical = FALSE;
  }
  m_bModified = TRUE;
  SummaryLength();
  // The header keeps to the new size at once, as after the other edits.
  if (m_bRaw || nPosition < m_nDataOffset) return TRUE;
  return FlushHeader() != 0;
}

BOOL CWaveFile::SetWriteWindow(BOOL bEnable, int nFirstFrame, int nEndFrame)
{
  auto toBytes = [this](int nFrame) {
    return (int)std::clamp<LONGLONG>(m_nDataOffset + (LONGLONG)nFrame * FrameSize(), 0, INT_MAX);
  };
  return CDiskFile::SetWriteWindow(bEnable, toBytes(nFirstFrame), toBytes(nEndFrame));
}

BOOL CWaveFile::Recreate()
{
  if (m_strName.IsEmpty()) return TRUE;
  CWaveHeader kept = m_bHeaderValid ? m_header : CWaveHeader();
  BOOL bRaw = m_bRaw;
  CString strName = m_strName;
  BOOL bDelete = m_bDeleteOnClose;
  m_bDeleteOnClose = FALSE;  // emptying a temporary file must not delete it
  m_pCollector.reset();
  Close();
  m_bDeleteOnClose = bDelete;
  BOOL bOk = OpenAs(strName, m_nMode | DISKFILE_MODE_CREATE, bRaw ? &kept : nullptr);
  return bOk && SetHeader(kept);
}

// The state of an envelope read: the columns' layout, the extremes of the column being made and the
// frames at the columns' edges read ahead.
struct CWaveFile::EnvelopeScan {
  struct Edge {
    LONGLONG nFrom, nTo;     // frames
    size_t nAt;              // where in edgeData
    int nColumn0, nColumn1;  // the first and last column it is an edge of
  };
  static constexpr int kBlock = CPeakSummary::kBlockFrames;

  EnvelopeScan(int nFirstIn, int nPerColumnIn, BOOL bFastIn, CPeakSummary* pSummaryIn, int nChannelsIn,
               BOOL b8BitIn, LONGLONG nLengthIn, int nFrameSize)
      : nFirst(nFirstIn),
        nPerColumn(nPerColumnIn),
        bFast(bFastIn),
        pSummary(pSummaryIn),
        nChannels(nChannelsIn),
        b8Bit(b8BitIn),
        nLength(nLengthIn),
        nRead(bFastIn ? std::min(40, nPerColumnIn) : nPerColumnIn),
        // Long columns are read in pieces through a buffer that stays in the cache.
        nPiece(std::min(nRead, std::max(1, 65536 / nFrameSize))),
        work((size_t)nPiece * nFrameSize),
        low(nChannelsIn),
        high(nChannelsIn),
        blockLow(nChannelsIn),
        blockHigh(nChannelsIn),
        edgeLow(nChannelsIn),
        edgeHigh(nChannelsIn),
        low8(nChannelsIn),
        high8(nChannelsIn)
  {
  }

  void Scan(const BYTE* p, int nFrames)
  {
    if (nFrames <= 0) return;
    bAny = TRUE;
    if (b8Bit)
      ScanPeaks8(p, nFrames, nChannels, low8.data(), high8.data());
    else
      ScanPeaks16((const short*)p, nFrames, nChannels, low.data(), high.data());
  }

  // The frames [a, e) of a column, [a, b0) and [b1, e) those of the blocks the summary cannot give
  // whole.
  void EdgesOf(int nColumn, LONGLONG& a, LONGLONG& b0, LONGLONG& b1, LONGLONG& e) const
  {
    a = (LONGLONG)nFirst + (LONGLONG)nColumn * nPerColumn;
    e = std::min(a + nPerColumn, nLength);
    b0 = std::min(e, (a + kBlock - 1) / kBlock * kBlock);
    b1 = std::max(b0, e == nLength ? e : e / kBlock * kBlock);
  }

  void StartColumn()
  {
    std::fill(low8.begin(), low8.end(), BYTE(255));
    std::fill(high8.begin(), high8.end(), BYTE(0));
    std::fill(low.begin(), low.end(), SHRT_MAX);
    std::fill(high.begin(), high.end(), SHRT_MIN);
    bAny = FALSE;
  }

  // The extremes folded from the summary's blocks [nBlock0, nBlock1); FALSE when it has none.
  BOOL Fold(LONGLONG nBlock0, LONGLONG nBlock1)
  {
    std::fill(blockLow.begin(), blockLow.end(), SHRT_MAX);
    std::fill(blockHigh.begin(), blockHigh.end(), SHRT_MIN);
    if (!pSummary->Fold((int)nBlock0, (int)nBlock1, blockLow.data(), blockHigh.data())) return FALSE;
    bAny = TRUE;
    for (int c = 0; c < nChannels; ++c) {
      if (b8Bit) {
        low8[c] = std::min<BYTE>(low8[c], (BYTE)blockLow[c]);
        high8[c] = std::max<BYTE>(high8[c], (BYTE)blockHigh[c]);
      } else {
        low[c] = std::min(low[c], blockLow[c]);
        high[c] = std::max(high[c], blockHigh[c]);
      }
    }
    return TRUE;
  }

  // The summary's blocks [nBlock0, nBlock1) of the column nColumn (from its first frame a to its end
  // e), as the column is made from them.
  void WholeBlocksOf(LONGLONG a, LONGLONG e, LONGLONG& nBlock0, LONGLONG& nBlock1) const
  {
    nBlock0 = (a + kBlock - 1) / kBlock;
    nBlock1 = e == nLength ? (nLength + kBlock - 1) / kBlock : e / kBlock;
  }

  // After Fold: TRUE when the block holding frame nFrame reaches no further than the extremes so
  // far, so that the frames of that block in the column cannot widen it and need not be read.
  BOOL BlockWithin(LONGLONG nFrame)
  {
    std::fill(edgeLow.begin(), edgeLow.end(), SHRT_MAX);
    std::fill(edgeHigh.begin(), edgeHigh.end(), SHRT_MIN);
    const int nBlock = int(nFrame / kBlock);
    if (!pSummary->Fold(nBlock, nBlock + 1, edgeLow.data(), edgeHigh.data())) return FALSE;
    for (int c = 0; c < nChannels; ++c) {
      const BOOL bWithin = b8Bit ? BYTE(edgeLow[c]) >= low8[c] && BYTE(edgeHigh[c]) <= high8[c]
                                 : edgeLow[c] >= low[c] && edgeHigh[c] <= high[c];
      if (!bWithin) return FALSE;
    }
    return TRUE;
  }

  // The column's extremes into the callers' arrays; 8-bit values widened when bWiden.
  void Store(int nColumn, void* pMin, void* pMax, BOOL bWiden) const
  {
    const size_t k = (size_t)nColumn * nChannels;
    if (!b8Bit) {
      std::memcpy((short*)pMin + k, low.data(), nChannels * sizeof(short));
      std::memcpy((short*)pMax + k, high.data(), nChannels * sizeof(short));
      return;
    }
    for (int c = 0; c < nChannels; ++c) {
      if (!bWiden) {
        ((BYTE*)pMin)[k + c] = low8[c];
        ((BYTE*)pMax)[k + c] = high8[c];
      } else {
        // No frames leaves the 16-bit extremes.
        ((short*)pMin)[k + c] = bAny ? (short)((low8[c] - 128) * 256) : SHRT_MAX;
        ((short*)pMax)[k + c] = bAny ? (short)((high8[c] - 128) * 256) : SHRT_MIN;
      }
    }
  }

  const int nFirst, nPerColumn;
  const BOOL bFast;
  CPeakSummary* const pSummary;
  const int nChannels;
  const BOOL b8Bit;
  const LONGLONG nLength;
  const int nRead, nPiece;
  CGlobalBlock work;
  std::vector<short> low, high, blockLow, blockHigh, edgeLow, edgeHigh;
  std::vector<BYTE> low8, high8;
  BOOL bAny = FALSE;
  std::vector<Edge> edges;
  std::unique_ptr<BYTE[]> edgeData;  // left unfilled: only what was read is scanned
  size_t nEdge = 0;                  // the first range not yet passed
  // Per column once the edges are read: bit 0 set when the frames before its first whole block need
  // no reading, bit 1 those after its last.
  std::vector<BYTE> edgesWithin;
  // When set: per column, whether it is made now (from the summary, or from the samples within
  // nDirectFrames) or left until the summary has its blocks.
  BYTE* pDone = nullptr;
  LONGLONG nDirectFrames = 0;
};

int CWaveFile::ReadEnvelope(int nFirst, int nColumns, int nPerColumn, void* pMin, void* pMax, BOOL bFast)
{
  return ReadEnvelopeAt(nFirst, nColumns, nPerColumn, pMin, pMax, bFast, nullptr, 0);
}

int CWaveFile::ReadEnvelopeBuilt(int nFirst, int nColumns, int nPerColumn, void* pMin, void* pMax,
                                 BYTE* pDone, LONGLONG nDirectFrames)
{
  return ReadEnvelopeAt(nFirst, nColumns, nPerColumn, pMin, pMax, FALSE, pDone, nDirectFrames);
}

int CWaveFile::ReadEnvelopeAt(int nFirst, int nColumns, int nPerColumn, void* pMin, void* pMax, BOOL bFast,
                              BYTE* pDone, LONGLONG nDirectFrames)
{
  if (pDone) std::fill_n(pDone, std::max(0, nColumns), BYTE(1));
  BOOL bParking = SetParking(FALSE);
  CPeakSummary* pSummary = !bFast && nPerColumn >= 2 * CPeakSummary::kBlockFrames ? UsableSummary() : nullptr;
  if (pSummary && pSummary->IsLoading()) {
    // A stored summary is being read: the columns that may wait are left for it, the one at a point
    // (the cursor's) is read from the samples; others wait.
    if (pDone) {
      std::fill_n(pDone, std::max(0, nColumns), BYTE(0));
      SetParking(bParking);
      return std::max(0, nColumns);
    }
    if (nColumns == 1 && nPerColumn <= kDirectWhileLoading) pSummary = nullptr;
  }
  // Columns from the summary seek to each column's edges: bytes read ahead would be thrown away.
  BOOL bReadAhead = bFast || pSummary ? SetReadAhead(FALSE) : FALSE;
  int nResult = -1;
  if (m_bHeaderValid && Seek(nFirst, FILE_BEGIN) != -1) {
    if (nPerColumn <= 1) {
      nResult = Read(pMin, nColumns);
    } else {
      // The samples are scanned as stored; 8-bit values are widened after the scan (the widening
      // keeps the order).
      EnvelopeScan scan(nFirst, nPerColumn, bFast, pSummary, m_header.m_nChannels,
                        m_header.m_wBitsPerSample == 8, GetLength(), FrameSize());
      scan.pDone = pSummary ? pDone : nullptr;
      scan.nDirectFrames = nDirectFrames;
      const BOOL bWiden = Is8BitAs16();
      const BOOL bConvert = SetConvert8Bit(FALSE);
      nResult = ReadEnvelopeColumns(scan, nColumns, pMin, pMax, bWiden);
      SetConvert8Bit(bConvert);
    }
  }
  if (bFast || pSummary) SetReadAhead(bReadAhead);
  SetParking(bParking);
  return nResult;
}

int CWaveFile::ReadEnvelopeColumns(EnvelopeScan& scan, int nColumns, void* pMin, void* pMax, BOOL bWiden)
{
  if (scan.pDone) PlanEnvelopeColumns(scan, nColumns);
  if (scan.pSummary && m_hFile) ReadEnvelopeEdges(scan, nColumns);
  int nResult = 0;
  for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
    if (scan.pDone && !scan.pDone[nColumn]) {
      nResult = nColumn + 1;
      continue;
    }
    if (!ScanEnvelopeColumn(scan, nColumn)) return -1;
    scan.Store(nColumn, pMin, pMax, bWiden);
    nResult = nColumn + 1;
  }
  return nResult;
}

// Which columns are made now: those whose blocks are built, and those read from the samples while
// nDirectFrames last, from the first column on, as long as the samples lie in the system's cache (a
// read from the disk is left to the summary's builder).
void CWaveFile::PlanEnvelopeColumns(EnvelopeScan& scan, int nColumns)
{
  const int kBlock = EnvelopeScan::kBlock;
  const LONGLONG nFrameSize = std::max(1, FrameSize());
  LONGLONG nLeft = scan.nDirectFrames;
  LONGLONG nCachedTo = 0;  // frames before it (from the last look on) are in the cache
  for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
    LONGLONG a, b0, b1, e;
    scan.EdgesOf(nColumn, a, b0, b1, e);
    if (a >= e) break;
    if (b1 > b0 && scan.pSummary->IsBuilt(int(b0 / kBlock), int((b1 + kBlock - 1) / kBlock))) continue;
    if (e - a <= nLeft && e > nCachedTo)
      nCachedTo = a + (m_hFile ? OrvaCachedBytes(m_hFile, m_nDataOffset + a * nFrameSize, nLeft * nFrameSize)
                               : nLeft * nFrameSize) /
                        nFrameSize;
    if (e - a <= nLeft && e <= nCachedTo) {
      nLeft -= e - a;
    } else {
      scan.pDone[nColumn] = 0;
      // The columns after one that is not in the cache wait for the builder too.
      if (e > nCachedTo) nLeft = 0;
    }
  }
}

// The frames at the columns' edges (those of the blocks the summary cannot give whole) are read
// before the columns are made, all in one request to the system, so that a file out of the cache is
// not read one seek at a time. The end of a column and the start of the next make one range.
void CWaveFile::ReadEnvelopeEdges(EnvelopeScan& scan, int nColumns)
{
  std::vector<EnvelopeScan::Edge>& edges = scan.edges;
  auto add = [&](LONGLONG f0, LONGLONG f1, int nColumn) {
    if (f1 <= f0) return;
    if (!edges.empty() && edges.back().nTo == f0) {
      edges.back().nTo = f1;
      edges.back().nColumn1 = nColumn;
    } else {
      edges.push_back({f0, f1, 0, nColumn, nColumn});
    }
  };
  scan.edgesWithin.assign(size_t(std::max(0, nColumns)), 0);
  for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
    if (scan.pDone && !scan.pDone[nColumn]) continue;
    LONGLONG a, b0, b1, e, nBlock0, nBlock1;
    scan.EdgesOf(nColumn, a, b0, b1, e);
    if (a >= e) break;
    // An edge whose block reaches no further than the column's whole blocks cannot widen it.
    scan.WholeBlocksOf(a, e, nBlock0, nBlock1);
    BYTE& within = scan.edgesWithin[size_t(nColumn)];
    scan.StartColumn();
    if (nBlock1 > nBlock0 && scan.Fold(nBlock0, nBlock1))
      within = BYTE((a < b0 && scan.BlockWithin(a) ? 1 : 0) | (b1 < e && scan.BlockWithin(b1) ? 2 : 0));
    if (!(within & 1)) add(a, b0, nColumn);
    if (!(within & 2)) add(b1, e, nColumn);
  }
  if (scan.pDone) LeaveUncachedEdges(scan);
  size_t nBytes = 0;
  for (EnvelopeScan::Edge& edge : edges) {
    edge.nAt = nBytes;
    nBytes += size_t(edge.nTo - edge.nFrom) * FrameSize();
  }
  scan.edgeData.reset(new BYTE[nBytes]);
  std::vector<OrvaFileRange> ranges(edges.size());
  for (size_t i = 0; i < edges.size(); ++i)
    ranges[i] = {m_nDataOffset + edges[i].nFrom * FrameSize(),
                 DWORD((edges[i].nTo - edges[i].nFrom) * FrameSize()), scan.edgeData.get() + edges[i].nAt, 0};
  if (OrvaReadRanges(m_hFile, ranges.data(), int(ranges.size()))) {
    // A range read short is cut to what was read.
    for (size_t i = 0; i < edges.size(); ++i) edges[i].nTo = edges[i].nFrom + ranges[i].nRead / FrameSize();
  } else {
    edges.clear();
  }
}

// Columns that may wait and whose edges are not in the system's cache are left (the edges are asked
// to be read ahead, for the next try), so that the disk is not waited for. Where 40 looks in a row
// found edges still out of the cache (the read-ahead does not keep them there), they are read at once.
void CWaveFile::LeaveUncachedEdges(EnvelopeScan& scan)
{
  constexpr int kMaxEdgeWaits = 40;
  const bool bWaitedEnough = m_nEdgeWaits >= kMaxEdgeWaits;
  std::vector<EnvelopeScan::Edge>& edges = scan.edges;
  std::vector<OrvaFileRange> ranges(edges.size());
  for (size_t i = 0; i < edges.size(); ++i)
    ranges[i] = {m_nDataOffset + edges[i].nFrom * FrameSize(),
                 DWORD((edges[i].nTo - edges[i].nFrom) * FrameSize()), nullptr, 0};
  std::vector<BYTE> cached(edges.size(), 1);
  if (!OrvaCachedRanges(m_hFile, ranges.data(), int(ranges.size()), cached.data())) return;
  size_t nKept = 0;
  const size_t nCached = size_t(std::count(cached.begin(), cached.end(), BYTE(1)));
  for (size_t i = 0; i < edges.size(); ++i) {
    if (cached[i] || bWaitedEnough) {
      edges[nKept++] = edges[i];
      continue;
    }
    OrvaPrefetchFile(m_hFile, ranges[i].nOffset, ranges[i].nBytes);
    std::fill(scan.pDone + edges[i].nColumn0, scan.pDone + edges[i].nColumn1 + 1, BYTE(0));
  }
  // Once waited long enough, edges are read at once until a look finds them all in the cache.
  m_nEdgeWaits = nCached == edges.size() ? 0 : std::min(m_nEdgeWaits + 1, kMaxEdgeWaits);
  edges.resize(nKept);
}

// Up to nFrames frames from the current position read and scanned: the frames read, or -1.
int CWaveFile::ScanEnvelopeNext(EnvelopeScan& scan, int nFrames)
{
  int nDone = 0;
  while (nDone < nFrames) {
    const int n = std::min(scan.nPiece, nFrames - nDone);
    const int nGot = Read(scan.work.Get(), n);
    if (nGot < 0) return -1;
    scan.Scan(scan.work.Get(), nGot);
    nDone += nGot;
    if (nGot < n) break;
  }
  return nDone;
}

// Frames [nFrom, nTo) read and scanned; FALSE on a read error.
BOOL CWaveFile::ScanEnvelopeRange(EnvelopeScan& scan, LONGLONG nFrom, LONGLONG nTo)
{
  if (nTo <= nFrom) return TRUE;
  return Seek((int)nFrom, FILE_BEGIN) != -1 && ScanEnvelopeNext(scan, (int)(nTo - nFrom)) >= 0;
}

// Frames [nFrom, nTo) at a column's edge, from the ranges read ahead, else from the file.
BOOL CWaveFile::ScanEnvelopeEdge(EnvelopeScan& scan, LONGLONG nFrom, LONGLONG nTo)
{
  if (nTo <= nFrom) return TRUE;
  const std::vector<EnvelopeScan::Edge>& edges = scan.edges;
  size_t& nEdge = scan.nEdge;
  while (nEdge < edges.size() && edges[nEdge].nTo <= nFrom) ++nEdge;
  if (nEdge < edges.size() && edges[nEdge].nFrom <= nFrom && nTo <= edges[nEdge].nTo) {
    scan.Scan(scan.edgeData.get() + edges[nEdge].nAt + size_t(nFrom - edges[nEdge].nFrom) * FrameSize(),
              int(nTo - nFrom));
    return TRUE;
  }
  return ScanEnvelopeRange(scan, nFrom, nTo);
}

// One column's extremes: the whole blocks of the column from the summary, the frames at its edges
// from the file. FALSE on a read error.
BOOL CWaveFile::ScanEnvelopeColumn(EnvelopeScan& scan, int nColumn)
{
  const int kBlock = EnvelopeScan::kBlock;
  const LONGLONG nLength = scan.nLength;
  scan.StartColumn();
  const LONGLONG a = (LONGLONG)scan.nFirst + (LONGLONG)nColumn * scan.nPerColumn;
  const LONGLONG e = std::min(a + scan.nPerColumn, nLength);
  LONGLONG b0, b1;
  scan.WholeBlocksOf(a, e, b0, b1);
  if (scan.pSummary && b1 > b0 && scan.Fold(b0, b1)) {
    const BYTE within = size_t(nColumn) < scan.edgesWithin.size() ? scan.edgesWithin[size_t(nColumn)] : 0;
    return ((within & 1) || ScanEnvelopeEdge(scan, a, b0 * kBlock)) &&
           ((within & 2) || ScanEnvelopeEdge(scan, std::min(b1 * kBlock, nLength), e));
  }
  if (scan.pSummary) return ScanEnvelopeRange(scan, a, e);
  if (ScanEnvelopeNext(scan, scan.nRead) < 0) return FALSE;
  if (scan.bFast && scan.nPerColumn > scan.nRead) Seek(scan.nPerColumn - scan.nRead, FILE_CURRENT);
  return TRUE;
}

BOOL ReadWaveFileHeader(LPCSTR lpszName, CWaveHeader& header)
{
  CWaveFile file;
  return file.Open(lpszName, DISKFILE_MODE_READ) && file.GetHeader(header);
}
