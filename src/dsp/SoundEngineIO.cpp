/*
 * Adapts the engine base to the block I/O interface and prepares its files for a run. The lock is
 * taken only in port mode, and the file setup acts only in file mode.
 */
#include "dsp/SoundEngineIO.h"

void CSoundEngineIO::GetInputFormat(WAVEFORMATEX& format)
{
  CWaveHeader header(format);
  m_base.GetInputFormat(header);
  header.GetFormat(format);
  CWaveFile* pSource = m_base.m_pSource;
  // An 8-bit stereo source with block align 2 and unit size 4 is reported as 16 bits with block
  // align 4.
  if (!m_base.IsCallbackMode() && pSource && pSource->IsHeaderValid() && format.wBitsPerSample == 8 &&
      pSource->GetUnitSize() == 2 * int(format.nBlockAlign)) {
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(2 * format.nBlockAlign);
    format.nAvgBytesPerSec *= 2;
  }
}

void CSoundEngineIO::LockBlock()
{
  if (m_base.IsCallbackMode() && m_base.m_port.m_pLock) {
    // Kept so that UnlockBlock releases this very lock, and does nothing when none was taken.
    m_pLocked = m_base.m_port.m_pLock;
    m_pLocked->Lock(INFINITE);
  }
}

void CSoundEngineIO::UnlockBlock()
{
  if (m_pLocked) {
    CCountedLock* pLock = m_pLocked;
    m_pLocked = nullptr;
    pLock->Unlock();
  }
}

CEngineFileSetup::CEngineFileSetup(CSoundEngineBase& base, int nFirstFrame)
{
  if (base.IsCallbackMode()) return;
  m_pSource = base.m_pSource;
  m_pDest = base.m_pDest;
  if (m_pSource) {
    m_bSourceReadAhead = m_pSource->SetReadAhead(FALSE);
    m_bSourceParking = m_pSource->SetParking(FALSE);
  }
  if (m_pDest) m_bDestParking = m_pDest->SetParking(FALSE);
  if (m_pSource) m_pSource->Seek(nFirstFrame, FILE_BEGIN);
}

CEngineFileSetup::~CEngineFileSetup()
{
  if (m_pSource) {
    m_pSource->SetReadAhead(m_bSourceReadAhead);
    m_pSource->SetParking(m_bSourceParking);
  }
  if (m_pDest) m_pDest->SetParking(m_bDestParking);
}
