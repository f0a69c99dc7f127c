// The workspace files: a group file (".dgr"), the autogroup file "autogrp.dgr" and the setup file
// "orvawin.stp". Each starts with a CGroupHeader (3618 bytes; 1570 up to version 16) and, from
// version 38, a CGroupRecentBlock; group files then hold the wave-window records (each followed by
// its numbered markers from version 28) and the detection-window records (WindowState.h).
//
// A file is read whole and checked before anything of it is used: a file that fails any check
// is refused as a whole. Files are written beside their place and renamed over it.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"
#include "windows/WindowState.h"

#include <vector>

class CGroupHeader {
 public:
  enum {
    size = 3618,
    sizeOld = 1570,  // versions 16 and below
    currentVersion = 39,
    oldestVersion = 16,
    textSize = 256,

    offVersion = 0,
    offSetupFlag = 2,
    offWaveCount = 4,
    offDetectionCount = 6,
    offSyncFlags = 8,
    offAutoStrip = 10,
    offAskBeforeReopen = 12,
    offCtrlSelects = 14,
    offFullPathNames = 16,
    offDeClickExtraOutput = 18,
    offIgnoreBitSettings = 20,
    offAutoGroup = 22,
    offDefaultWaveName = 24,
    offDefaultDetName = 280,
    offDeClickParams = 536,
    sizeDeClickSlot = 256,
    offUndoSize = 792,
    offScreenSaver = 796,
    offActiveFile = 798,
    offGroupName = 1054,
    offDrive = 1312,
    offFolder = 1314,
    offPlayDevice16 = 1570,
    offRecordDevice16 = 1572,
    offPlayBuffers = 1574,
    offRecordBuffers = 1576,
    offFakeVU = 1578,
    offEqualizerGains = 1580,
    offLocalPlayTime = 1640,
    offLocalProcessingTime = 1646,
    offTurboPlotting = 1650,
    offTimeScale = 1652,
    offFastConversion = 1654,
    offTimeSync = 1656,
    offPlayAndShow = 1660,
    offColors = 1664,
    offFindPattern = 1760,
    offResponseDelay = 1776,
    offPlayDevice = 1780,
    offRecordDevice = 1784,
    offTempFolder = 1788,
    offPromptToRegister = 2044,
    offOnLineTuning = 2048,
    offDefaultResolution = 2052,
    offBlockSize = 2056
  };

  CGroupHeader();
  int GetVersion() const { return Get16(offVersion); }
  // The header's size in a file of its version.
  int GetFileSize() const { return GetVersion() >= 17 ? size : sizeOld; }

  int Get16(int nOffset) const { return WINDOWSTATE::Get16(m_bytes + nOffset); }
  int Get32(int nOffset) const { return WINDOWSTATE::Get32(m_bytes + nOffset); }
  float GetFloat(int nOffset) const;
  void Put16(int nOffset, int v) { WINDOWSTATE::Put16(m_bytes + nOffset, v); }
  void Put32(int nOffset, int v) { WINDOWSTATE::Put32(m_bytes + nOffset, v); }
  void PutFloat(int nOffset, float f);
  // A text field of 256 bytes (checked terminated when read).
  CString GetText(int nOffset) const { return CString(reinterpret_cast<const char*>(m_bytes + nOffset)); }
  // Writes the text and its terminator; a text that does not fit leaves the field empty.
  void PutText(int nOffset, LPCSTR lpszText);

  BYTE m_bytes[size];
};

class CGroupRecentBlock {
 public:
  enum {
    size = 1048,
    sizeVersion38 = 1040,
    entrySize = 260,
    entries = 4,
    offPeakHold = 1040,
    offClippingLock = 1044
  };
  CGroupRecentBlock();
  CString GetEntry(int n) const { return CString(reinterpret_cast<const char*>(m_bytes + n * entrySize)); }
  // An entry that does not fit is left empty.
  void PutEntry(int n, LPCSTR lpszPath);
  BYTE m_bytes[size];
};

// One window record of a group file in the current layout (older records converted), with the
// bytes that followed it in the file.
struct CGroupRecord {
  std::vector<BYTE> state;  // WINDOWSTATE::sizeMax bytes
  BOOL bDetection = FALSE;
  std::vector<BYTE> extra;
  BOOL IsMinimized() const { return WINDOWSTATE::Get16(state.data() + WINDOWSTATE::offMinimized) != 0; }
  BOOL IsMaximized() const { return WINDOWSTATE::Get16(state.data() + WINDOWSTATE::offMaximized) != 0; }
  CString GetPath() const
  {
    return CString(reinterpret_cast<const char*>(state.data() + WINDOWSTATE::offPath));
  }
};

// A workspace file read whole.
struct CGroupImage {
  CGroupHeader header;
  CGroupRecentBlock block;
  BOOL bHasBlock = FALSE;
  std::vector<CGroupRecord> records;  // the wave records, then the detection records
};

// Checks and takes apart the bytes of a workspace file (bRecords: a group file; else the setup file,
// header and block only). FALSE, with the image unusable, when any check fails: a short file, a
// version below 16, an unterminated text, an undo size not above 0, a DeClick record with a number
// that is not finite, a block size other than the version's, a negative window count, a record size
// outside 2528..7110, a record of the wrong kind, a path without its terminator, or numbered markers
// beyond the end of the file.
BOOL ParseGroupImage(const BYTE* pData, size_t nSize, CGroupImage& image, BOOL bRecords);
// Reads and checks a whole file; FALSE when it cannot be read or fails the checks.
BOOL ReadGroupImage(LPCSTR lpszPath, CGroupImage& image, BOOL bRecords);
// The bytes of a file: header, block (always written, 1048 bytes), then the records with their extra
// data (counts in the header must match).
std::vector<BYTE> MakeGroupBytes(const CGroupImage& image);
// Writes the bytes beside the path and renames them over it: FALSE, with any old file kept, when
// that fails.
BOOL WriteFileReplacing(LPCSTR lpszPath, const std::vector<BYTE>& bytes);

// An older wave record (type part from offset 480) in the current layout.
void UpgradeWaveWindowRecord(BYTE* pNew, const BYTE* pOld);
// The numbered markers stored after a wave record of the current layout.
int GetWaveExtraCount(const BYTE* pRecord);
