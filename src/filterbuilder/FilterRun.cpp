// CFilter::Run and what goes with it: the step owner's progress callbacks, the format passed through
// the steps, and the registration of a result.
#include <algorithm>
#include <ctime>

#include "core/DetFile.h"
#include "filterbuilder/Filter.h"
#include "platform/base/Files.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"

namespace {

// Carries a sound file through the linked steps of a filter and records the outcome. Run opens the
// source and hands the head item to RunItem, which recurses along the links: an active step reads
// m_input and writes m_output, and that output is then reopened as the next input. m_strCurrent
// and m_strPrevious follow the file names through these handovers, while m_temps lists files still
// to be deleted. RegisterResult needs the step list and time ratio that Run leaves behind. The
// pointer below lets plain callback functions reach the owner of the running step.
CFilterRunOwner* g_pStepOwner = nullptr;

void DeleteIfThere(const CString& strName)
{
  if (!strName.IsEmpty()) ::DeleteFileA(strName);
}

}  // namespace

// Returns the previous owner so that a caller can put it back. RunItem clears the pointer after
// each Process, so no owner stays registered once its step has ended.
CFilterRunOwner* SetFilterStepOwner(CFilterRunOwner* pOwner)
{
  CFilterRunOwner* pOld = g_pStepOwner;
  g_pStepOwner = pOwner;
  return pOld;
}

int FilterProgressCallback(double dFraction)
{
  return g_pStepOwner ? g_pStepOwner->OnProgress(dFraction) : 0;
}

// Maps a pass's 0..1 onto the lower half of the step's progress: 0.5 is reported as 0.25.
int FilterProgressFirstHalf(double dFraction)
{
  return FilterProgressCallback(dFraction / 2);
}

// The upper half: 0.5 of this pass is reported as 0.75.
int FilterProgressSecondHalf(double dFraction)
{
  return FilterProgressCallback(0.5 + dFraction / 2);
}

// Walks the GetNext links alone, and the visited set ends the walk if they form a loop. A refusal
// stops it at once; what earlier steps changed in pFormat is not undone.
BOOL CFilter::PropagateFormat(CWaveHeader* pFormat, BOOL bAsk)
{
  // A step switched off changes nothing and asks nothing: the format is the run's result's.
  std::set<int> visited;
  for (int n = m_nHead; IsValid(n) && visited.insert(n).second; n = GetNext(n))
    if (!GetItem(n)->m_bBypass && !GetItem(n)->AdjustFormat(pFormat, bAsk)) return FALSE;
  return TRUE;
}

// Takes the name off the clean-up list without touching the file itself.
void CFilter::ForgetTemp(const CString& strName)
{
  m_temps.erase(std::remove(m_temps.begin(), m_temps.end(), strName), m_temps.end());
}

// Returns 0 on success, -1 when the filter has no valid head, 1 when a file operation fails, and
// otherwise the failing step's own code.
int CFilter::Run(LPCSTR lpszSource, LPCSTR lpszDestination, CFilterRunOwner* pOwner)
{
  m_processed.clear();
  if (!IsValid(m_nHead)) return -1;
  m_strSource = lpszSource;
  m_strDestination = lpszDestination;
  m_strDetection = GetDetFileName(lpszDestination);
  // The result is written beside the destination and put in place when every step has succeeded.
  m_strWorkOutput = m_strDestination + ".part";
  m_strWorkDetection = m_strDetection + ".part";
  m_bDetectionPresent = 0;
  m_temps.clear();
  m_input.Close();
  m_output.Close();
  // The source is only read; one that cannot be opened stops the run before anything is touched.
  if (!m_input.Open(lpszSource, DISKFILE_MODE_READ) || !m_input.IsHeaderValid()) {
    m_input.Close();
    return 1;
  }
  // Zero keeps the source from being deleted when the first step's output replaces it as input.
  m_bInputTemp = 0;
  m_strCurrent = m_strPrevious = lpszSource;
  DeleteIfThere(m_strWorkOutput);
  DeleteIfThere(m_strWorkDetection);
  UpdateEdgeFlags();
  const time_t tStart = time(nullptr);

  std::set<int> visited;
  int nResult = RunItem(pOwner, m_nHead, visited);
  if (nResult == 0 && !FileExists(m_strWorkOutput)) {
    // No step wrote the result: every step after the last active one is bypassed.
    CWaveFile result;
    if (!result.Open(m_strWorkOutput, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) ||
        CopySampleRangeWave(m_input, result, 0, m_input.GetLength(), 0, FALSE, 0, 100, nullptr) != 0)
      nResult = 1;
    result.Close();
  }
  m_input.Close();
  m_output.Close();
  if (m_bInputTemp) DeleteIfThere(m_strCurrent);
  m_bInputTemp = 0;
  for (const CString& strTemp : m_temps) DeleteIfThere(strTemp);
  m_temps.clear();

  if (nResult == 0) {
    if (!::MoveFileExA(m_strWorkOutput, m_strDestination, MOVEFILE_REPLACE_EXISTING))
      nResult = 1;
    else if (m_bDetectionPresent &&
             !::MoveFileExA(m_strWorkDetection, m_strDetection, MOVEFILE_REPLACE_EXISTING))
      nResult = 1;
  }
  if (nResult != 0) {
    m_bDetectionPresent = 0;
    m_processed.clear();
  }
  // After a successful move nothing is left under these names; after a failure this removes the
  // partial files.
  DeleteIfThere(m_strWorkOutput);
  DeleteIfThere(m_strWorkDetection);

  const time_t tEnd = time(nullptr);
  CWaveFile source;
  if (source.Open(lpszSource, DISKFILE_MODE_READ)) {
    // At least one second, so that a very short source cannot cause a division by zero. A run of
    // 30 seconds on a 120-second source gives a ratio of 0.25.
    const int nSeconds = std::max(1, source.GetDurationSeconds());
    m_dTimeRatio = double(tEnd - tStart) / nSeconds;
    source.Close();
  }
  return nResult;
}

// An edge step writes the run's work output, a kept intermediate gets a generated result name, and
// the rest go to a temporary file. The two names are shifted here, so that after Process
// m_strPrevious is the file just read.
int CFilter::PrepareStepOutput(BOOL bTemporary, BOOL bEdge)
{
  m_output.Close();
  if (bTemporary && !bEdge) {
    m_bOutputTemp = 1;
    if (!m_output.OpenTemp()) return -1;
    m_temps.push_back(m_output.GetName());
    m_strPrevious = m_strCurrent;
    m_strCurrent = m_output.GetName();
    return 0;
  }
  CString strName = m_strWorkOutput;
  if (!bEdge || m_strDestination.IsEmpty()) strName = MakeResultFileName(m_strCurrent, TRUE);
  m_strPrevious = m_strCurrent;
  m_strCurrent = strName;
  m_bOutputTemp = 0;
  if (strName.IsEmpty() || !m_output.Open(strName, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return -1;
  return 0;
}

// ORs the step's detection file into the run's.
BOOL CFilter::MergeDetection(LPCSTR lpszStep)
{
  std::vector<BYTE> run, step;
  auto read = [](LPCSTR lpszName, std::vector<BYTE>& flags) {
    CDetFile file;
    if (!file.Open(lpszName, DISKFILE_MODE_READ)) return FALSE;
    flags.resize(size_t(std::max(0, file.GetLength())));
    const BOOL bOk = file.Read(flags.data(), int(flags.size())) == int(flags.size());
    file.Close();
    return bOk;
  };
  // Both files are read before the run's file is recreated, so an unreadable step file leaves it
  // untouched.
  if (!read(m_strWorkDetection, run) || !read(lpszStep, step)) return FALSE;
  // The longer length wins: 01 00 merged with 00 02 04 gives 01 02 04.
  if (step.size() > run.size()) run.resize(step.size(), 0);
  for (size_t i = 0; i < step.size(); ++i) run[i] |= step[i];
  CDetFile file;
  if (!file.Open(m_strWorkDetection, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return FALSE;
  const BOOL bOk = file.Write(run.data(), int(run.size())) == int(run.size());
  file.Close();
  return bOk;
}

// An item already visited counts as success, so joined or looping links run it only once.
int CFilter::RunItem(CFilterRunOwner* pOwner, int n, std::set<int>& visited)
{
  if (!IsValid(n) || !visited.insert(n).second) return 0;
  CFilterItem* pItem = GetItem(n);
  if (pItem->IsProcessor() && !pItem->m_bBypass) {
    if (pOwner) pOwner->ShowCurrentTool(pItem);
    CFilterSingleIO* pStep = dynamic_cast<CFilterSingleIO*>(pItem);
    if (!pStep) return 1;
    m_processed.push_back(WORD(n));
    const int nFile = GetNext(n);
    const CFilterItem* pFile = IsValid(nFile) ? GetItem(nFile) : nullptr;
    const BOOL bKeep = pFile && pFile->GetInt(CFilterFile::KEEP) != 0;
    // The item after a processor holds its output settings; without one the step writes the final
    // result.
    const BOOL bEdge = !pFile || pFile->GetInt(CFilterFile::EDGE) != 0;
    if (PrepareStepOutput(!bKeep, bEdge) != 0) return 1;

    CString strStepDetection;
    // A second detecting step gets its own temporary file, to be merged afterwards; the first
    // writes the run's file directly. A carrying step receives the run's file itself.
    if (pItem->WritesDetectionFile()) {
      if (m_bDetectionPresent) {
        strStepDetection = CDiskFile::MakeTempFileName("det");
        m_temps.push_back(strStepDetection);
      } else {
        strStepDetection = m_strWorkDetection;
      }
    } else if (pItem->CarriesDetectionFile() && m_bDetectionPresent) {
      strStepDetection = m_strWorkDetection;
    } else if (pItem->DropsDetectionFile() && m_bDetectionPresent) {
      DeleteIfThere(m_strWorkDetection);
      m_bDetectionPresent = 0;
    }
    pItem->m_strDetectionPath = strStepDetection;

    int nResult = pStep->Process(&m_input, &m_output, pOwner);
    SetFilterStepOwner(nullptr);

    // The presence flag is set only after success, so a failed step's marks are never put in
    // place.
    if (pItem->WritesDetectionFile() && nResult == 0) {
      if (m_bDetectionPresent) {
        // A failed merge leaves the run's marks as they were.
        MergeDetection(strStepDetection);
        DeleteIfThere(strStepDetection);
        ForgetTemp(strStepDetection);
      } else {
        m_bDetectionPresent = 1;
      }
    }
    // The step's output becomes the next step's input.
    m_input.Close();
    // Only temporary inputs are deleted, which spares the source and kept intermediates.
    if (m_bInputTemp) {
      DeleteIfThere(m_strPrevious);
      ForgetTemp(m_strPrevious);
    }
    m_bInputTemp = m_bOutputTemp;
    m_output.Close();
    if (nResult == 0 && (!m_input.Open(m_strCurrent, DISKFILE_MODE_READ) || !m_input.IsHeaderValid()))
      nResult = 1;
    if (nResult != 0) return nResult;
  }
  const int nNext2 = GetLink(NEXT2, n);
  // The second link's branch runs to its end first. Both branches share m_input, so the main chain
  // continues from the file that branch left.
  if (nNext2 >= 0) {
    const int r = RunItem(pOwner, nNext2, visited);
    if (r != 0) return r;
  }
  return RunItem(pOwner, GetNext(n), visited);
}

// At most 63 characters of the name are copied, so byte 63 stays zero as terminator; the time
// ratio fills bytes 64 to 71.
void CFilter::MakeRunRecord(BYTE record[72]) const
{
  std::fill(record, record + 72, BYTE(0));
  const int nLength = std::min(63, m_strName.GetLength());
  std::memcpy(record, (LPCSTR)m_strName, size_t(nLength));
  std::memcpy(record + 64, &m_dTimeRatio, 8);
}

// The record of the whole filter is registered first; then the destination's info file is read
// back and one record per processed step is added.
BOOL CFilter::RegisterResult(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bWholeFile)
{
  BYTE record[72];
  MakeRunRecord(record);
  if (!RegisterProcessResult(lpszSource, lpszDestination, HISTORY_FILTER, record, bWholeFile, nullptr))
    return FALSE;
  CString strInfo;
  if (!MakeInfoFileName(lpszDestination, strInfo)) return FALSE;
  CInfoFile info;
  if (info.Read(strInfo) != InfoReadResult::Ok) return FALSE;
  for (WORD n : m_processed) {
    if (!IsValid(n)) continue;
    BYTE blob[HISTORY_BLOB_SIZE] = {};
    const int nKind = GetItem(n)->FillHistoryItem(blob);
    // A negative kind means that the step leaves no history record.
    if (nKind < 0) continue;
    CHistoryItem* pHistory = CHistoryItem::Create(nKind);
    if (!pHistory) continue;
    pHistory->Load(blob);
    info.AddRecord(nKind, pHistory);
    delete pHistory;
  }
  return info.Write(strInfo);
}
