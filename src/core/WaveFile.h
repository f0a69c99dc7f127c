// CWaveFile: a PCM WAVE file (or headerless RAW data of a given layout) in frames.
// It reads headers with tolerance (other chunks skipped, long format chunks), checks their values,
// writes the canonical 44-byte header for new files and keeps a header's sizes in step with the file,
// updating a header of another layout in place without moving the data. 8-bit data is presented as
// 16-bit samples unless switched off.
#pragma once

#include <memory>

#include "core/DiskFile.h"
#include "core/PeakCollector.h"
#include "core/PeakSummary.h"
#include "core/WaveHeader.h"

// Why a header was refused.
enum class WaveHeaderError {
  none,
  notRiff,            // no RIFF/WAVE form
  noFormat,           // the chunks end before a "fmt " chunk
  badFormat,          // a format chunk too short, or with values that contradict each other
  noData,             // the chunks end before a "data" chunk
  truncated,          // a chunk before the data runs past the end of the file
  unsupportedFormat,  // a well-formed header of a format other than PCM of 8 or 16 bits
  unsupportedForm,    // a wave file of another form: big-endian RIFX, RF64 or Wave64
};

// Why a header was refused and the file offset where the reader found it: the RIFF form (0), the
// chunk that runs short or past the end, or the format fields.
struct WaveHeaderFault {
  WaveHeaderError error = WaveHeaderError::none;
  LONGLONG nOffset = 0;
};

class CWaveFile : public CDiskFile {
 public:
  CWaveFile();
  ~CWaveFile() override;

  // pRawLayout: the file is headerless data of that layout (its data size gives the length until the
  // file is written). An unreadable header of an existing file gives FALSE, with the file left open.
  BOOL OpenAs(LPCSTR lpszName, UINT nMode, const CWaveHeader* pRawLayout);
  BOOL Open(LPCSTR lpszName, UINT nMode) override;
  BOOL OpenTemp() override;
  // A fresh temporary name with the extension "wav", created empty.
  static CString MakeTempName();
  // TRUE when the file begins as a wave file of a form other writers use beside RIFF (RIFX, RF64,
  // Wave64), whatever its name.
  static BOOL HasOtherWaveHead(LPCSTR lpszPath);

  BOOL ReadHeader();
  // Why the last ReadHeader failed (none when it succeeded or OpenAs did not reach the header), and
  // the format it found (named in messages).
  WaveHeaderError GetHeaderError() const { return m_headerFault.error; }
  LONGLONG GetHeaderErrorOffset() const { return m_headerFault.nOffset; }
  const CWaveHeader& GetFoundFormat() const { return m_foundFormat; }
  // The found format in words, e.g. "24-bit PCM stereo, 44100 Hz".
  CString DescribeFoundFormat() const;
  // "Couldn't read the header of the file" with the file's name (and the format when it is known).
  void ShowHeaderError();
  BOOL GetHeader(CWaveHeader& header) const;
  CWaveHeader& CopyHeader(CWaveHeader& header) const;
  const CWaveHeader& Header() const { return m_header; }
  BOOL IsHeaderValid() const { return m_bHeaderValid; }
  WAVEFORMATEX& GetFormat(WAVEFORMATEX& format) const;
  WAVEFORMATEX& GetFormatOrDefault(WAVEFORMATEX& format) const;
  // The chunk ids are forced and the sizes follow the file; the header is written (not for RAW).
  BOOL SetHeader(const CWaveHeader& header);
  BOOL SetHeaderFields(CWaveHeader header) { return SetHeader(header); }
  void SetDefaultHeader();
  // Writes the header with the sizes of the file; 44 on success (TRUE for RAW), else a smaller value.
  int FlushHeader();
  BOOL SetConvert8Bit(BOOL bOn);
  int GetDurationSeconds() const;
  BOOL IsRaw() const { return m_bRaw; }
  // The data chunk's size as the header read at opening gave it (it may claim more than the file
  // holds), and the bytes after the data.
  DWORD GetClaimedDataSize() const { return m_dwClaimedDataSize; }
  int GetBytesAfterData() const { return m_nExtraBytes; }
  // The data chunk, the file's last, counted fewer frames than follow it to the end of the file (a
  // run stopped before it wrote its header): they were all taken.
  BOOL HasUncountedData() const { return m_bShortHeader; }
  int GetDataOffset() const { return m_nDataOffset; }
  BOOL GetByteLayout(int& nDataOffset, int& nUnitBytes) override
  {
    if (!m_bHeaderValid) return FALSE;
    nDataOffset = m_nDataOffset;
    nUnitBytes = FrameSize();
    return TRUE;
  }

  int Read(void* pBuffer, int nCount) override;
  int Write(const void* pBuffer, int nCount) override;
  // Returns the byte position reached, or -1.
  int Seek(int nFrame, int nOrigin) override;
  int GetPosition() override;
  int GetLength() override;
  char GetTypeLetter() override { return 'W'; }
  int GetUnitSize() override;
  int WriteSilence(int nCount) override;
  BOOL DeleteRange(int nFrame, int nCount) override;
  BOOL InsertRange(int nFrame, int nCount) override;
  BOOL Truncate() override;
  BOOL SetWriteWindow(BOOL bEnable, int nFirstFrame, int nEndFrame) override;
  // An empty file of the same format.
  BOOL Recreate() override;

  // Other names of the same operations.
  BOOL Empty() { return Recreate(); }
  BOOL DeleteFrames(int nFrame, int nCount) { return DeleteRange(nFrame, nCount); }
  BOOL InsertFrames(int nFrame, int nCount) { return InsertRange(nFrame, nCount); }

  // Minimum and maximum of each column of nPerColumn frames from nFirst, per channel (16-bit values,
  // or bytes for 8-bit data read raw). nPerColumn 1 reads the frames into pMin. bFast reads 40 frames of
  // each column. Returns the columns done, or -1.
  int ReadEnvelope(int nFirst, int nColumns, int nPerColumn, void* pMin, void* pMax, BOOL bFast);
  static constexpr LONGLONG kDirectWhileLoading = 1 << 20;
  // As ReadEnvelope (not fast), but a column whose blocks the peak summary has not built yet is read
  // from the samples only while the frames so read stay within nDirectFrames; the others are left
  // as they are, with pDone 0 (1 for a column done). While a stored summary is being read, no column
  // waits for it: all are left. (ReadEnvelope then reads a single column of up to kDirectWhileLoading
  // frames from the samples, and waits for others.)
  int ReadEnvelopeBuilt(int nFirst, int nColumns, int nPerColumn, void* pMin, void* pMax, BYTE* pDone,
                        LONGLONG nDirectFrames);
  // Keeps a peak summary of the data while the file is open (built in the background from each
  // opening), which ReadEnvelope uses for the whole blocks of a column. The columns are the same.
  void KeepPeakSummary(BOOL bOn);
  CPeakSummary* GetPeakSummary() const { return m_pSummary.get(); }
  // TRUE while the kept summary is being read from the store.
  BOOL IsPeakSummaryLoading() const;
  // Frames [nFirst, nEnd) wait to be drawn: the kept summary, while built, reads them next.
  void WantPeaks(LONGLONG nFirst, LONGLONG nEnd);
  // For a file just created: folds the frames as they are written from the data's start, and offers
  // the summary at Close (to the window that opens the file next) when the file was written whole in
  // order and nothing else touched its data.
  void CollectPeaks();
  int Close() override;

 protected:
  int FrameSize() const { return m_header.m_nBlockAlign ? m_header.m_nBlockAlign : 1; }
  BOOL Is8BitAs16() const { return m_header.m_wBitsPerSample == 8 && m_bConvert8Bit; }
  static constexpr WORD kWaveFormatExtensible = 0xFFFE;
  WaveHeaderFault ParseHeader();
  // Bytes at nPosition that begin a chunk (an id of printable letters and room for its size).
  BOOL IsChunkAt(LONGLONG nPosition, LONGLONG nFileSize);
  BOOL GrowData(int nFrames);
  BOOL KeepPadByte(BOOL bWasOdd);
  BOOL WriteHeaderBytes();
  void RecomputeSizes();
  void OnBytesChanged(LONGLONG nFirst, LONGLONG nEnd) override;
  void StartSummary();
  // The summary after a check of its layout, length and file; nullptr when there is none to use.
  CPeakSummary* UsableSummary();
  // The steps of ReadEnvelope for columns of two frames or more.
  struct EnvelopeScan;
  int ReadEnvelopeAt(int nFirst, int nColumns, int nPerColumn, void* pMin, void* pMax, BOOL bFast,
                     BYTE* pDone, LONGLONG nDirectFrames);
  int ReadEnvelopeColumns(EnvelopeScan& scan, int nColumns, void* pMin, void* pMax, BOOL bWiden);
  void PlanEnvelopeColumns(EnvelopeScan& scan, int nColumns);
  void ReadEnvelopeEdges(EnvelopeScan& scan, int nColumns);
  void LeaveUncachedEdges(EnvelopeScan& scan);
  int ScanEnvelopeNext(EnvelopeScan& scan, int nFrames);
  BOOL ScanEnvelopeRange(EnvelopeScan& scan, LONGLONG nFrom, LONGLONG nTo);
  BOOL ScanEnvelopeEdge(EnvelopeScan& scan, LONGLONG nFrom, LONGLONG nTo);
  BOOL ScanEnvelopeColumn(EnvelopeScan& scan, int nColumn);
  void SummaryLength()
  {
    if (m_pSummary) m_pSummary->SetLength(GetLength());
  }

  CWaveHeader m_header;
  BOOL m_bHeaderValid = FALSE;
  BOOL m_bConvert8Bit = TRUE;
  BOOL m_bRaw = FALSE;
  int m_nDataOffset = 44;
  int m_nEdgeWaits = 0;  // looks in a row that left edges out of the system's cache
  BOOL m_bModified = FALSE;
  BOOL m_bNonCanonical = FALSE;
  int m_nExtraBytes = 0;
  int m_nDataEnd = 0;
  // File offset of the format fields (20 in a canonical header).
  int m_nFormatOffset = 20;
  WaveHeaderFault m_headerFault;
  CWaveHeader m_foundFormat;
  WORD m_wFoundSubFormat = 0;
  const char* m_pszFoundForm = nullptr;  // the name of a wave form not taken
  BOOL m_bKeepSummary = FALSE;
  std::unique_ptr<CPeakSummary> m_pSummary;
  std::unique_ptr<CPeakCollector> m_pCollector;
  LONGLONG m_nCollectEnd = 0;  // file offset after the frames collected
  int m_nCollectOffset = 0;    // the data offset when collecting began
  BOOL m_bCollectWrite = FALSE;
  BOOL m_bChanged = FALSE;  // the data changed since this opening
  DWORD m_dwClaimedDataSize = 0;
  BOOL m_bShortHeader = FALSE;
};

// The header of a wave file; FALSE when the file cannot be opened or its header is not valid.
BOOL ReadWaveFileHeader(LPCSTR lpszName, CWaveHeader& header);

// Reads and writes a file's samples as stored (8-bit data not widened) until the scope ends, then
// gives the file its former setting back.
class CStoredSamplesScope {
 public:
  explicit CStoredSamplesScope(CWaveFile* pFile) : m_pFile(pFile), m_bWas(pFile->SetConvert8Bit(FALSE)) {}
  ~CStoredSamplesScope() { m_pFile->SetConvert8Bit(m_bWas); }
  CStoredSamplesScope(const CStoredSamplesScope&) = delete;
  CStoredSamplesScope& operator=(const CStoredSamplesScope&) = delete;

 private:
  CWaveFile* m_pFile;
  BOOL m_bWas;
};
