// CWaveFileFeed: a feed that reads a wave file, optionally only a range of frames, optionally over
// and over (looping), optionally followed by silent padding or continued at both ends by predicted
// frames (a two-pass run's extensions). Its position, length and range are
// guarded by the feed's lock, since the owner's thread reads them while the processor reads the file.
#pragma once

#include "core/EdgeExtension.h"
#include "core/Feed.h"
#include "core/WaveFile.h"

#include <vector>

class CWaveFileFeed : public CFeed {
  DECLARE_DYNCREATE(CWaveFileFeed)
 public:
  CWaveFileFeed();
  // Opens the file as Open does (a CFileException when it cannot be opened).
  explicit CWaveFileFeed(LPCSTR lpszName);
  ~CWaveFileFeed() override;

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  int Transfer(CTransferRequest* pRequest) override;
  int AttachTo(CSoundProcessor* pProcessor) override;

  virtual void Seek(int nFrame);
  virtual int GetPosition();
  virtual void SetRange(int nFirst, int nEnd);
  // Ends the input at the frame read to (the reads under way finish).
  void EndHere();

  // Opens the source for reading only; throws CFileException (generic) on failure.
  void Open(LPCSTR lpszName);
  void Close();
  int GetLength();
  // What padding delivers: silence, or the sound continued by its mirror image (the last frames
  // backwards from the one before the last) for up to EdgeExtensionFrames and silence after that,
  // so that a process that looks ahead sees the same sound past the end as before it and treats
  // the last frames as it treats the middle.
  enum class Padding { silent, continued };
  // Frames to deliver after the data; returns the previous count.
  int SetPadding(int nFrames, Padding kind = Padding::silent);
  BOOL IsLooping() const { return m_bLoop; }
  // Delivers the range (or the whole file) backwards in time, from its last frame to its first; the
  // position then counts the frames delivered from the range's first frame, as if the file had been
  // reversed. Not combined with looping or padding.
  void SetReversed();
  // Delivers nFrames predicted frames before the range and after it (EdgeExtension.h), made from
  // the range's ends when the first transfer comes; after EndHere the one after continues the
  // range from where it then ends. Forwards only; not combined with looping or padding. An empty
  // range gets none.
  void SetExtension(int nFrames);
  // Extension frames delivered before the range, and after it.
  int GetExtensionBefore();
  int GetExtensionAfter();

  CWaveFile m_file;
  BOOL m_bLoop = FALSE;
  LONG m_nFirst = -1;  // first frame of the range; -1: none
  LONG m_nEnd = -1;    // frame after the range; -1: to the end of the file
  LONG m_nPadding = 0;

 private:
  int TransferReversed(CTransferRequest* pRequest);
  int TransferExtended(CTransferRequest* pRequest);
  void MakeExtension();
  void MakeAfter();
  std::vector<BYTE> ReadExtension(EdgeSide side);
  // Writes up to nFrames frames of padding into the input; the frames written.
  int WritePadding(CWaveBuffer* pInput, int nFrames);
  LONG ReversedEnd();

  std::vector<BYTE> m_block;  // one transfer's frames, kept between transfers
  BOOL m_bReversed = FALSE;
  LONG m_nReversedNext = 0;  // frame after the next block read backwards
  int m_nExtension = 0;
  BOOL m_bExtensionMade = FALSE;
  std::vector<BYTE> m_before, m_after;      // the extension's frames
  int m_nBeforeNext = 0, m_nAfterNext = 0;  // extension frames delivered
  int m_nAfterLength = 0;                   // frames of m_after to deliver (fewer after EndHere)
  Padding m_padding = Padding::silent;
  BOOL m_bTailMade = FALSE;
  std::vector<BYTE> m_tail;  // the mirrored frames that begin a continued padding
  int m_nTailNext = 0;       // of them delivered
};
