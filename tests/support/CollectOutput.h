// What a collecting sink does with a transfer: takes every 16-bit frame of the request's output
// buffer, in order.
#pragma once

#include "core/TransferRequest.h"
#include "core/WaveBuffer.h"

#include <cstdint>
#include <mutex>
#include <vector>

// Reads the output buffer from its start, discards what was read and appends it to samples under
// the mutex.
inline void CollectOutput(CTransferRequest* pRequest, std::mutex& mutex, std::vector<int16_t>& samples)
{
  CWaveBuffer* pOutput = pRequest->m_pOutput;
  int nFrames = pOutput->GetFrameCount();
  int nSamplesPerFrame = pOutput->GetBlockAlign() / 2;
  std::vector<int16_t> block(size_t(nFrames) * nSamplesPerFrame);
  pOutput->Seek(0);
  int nRead = pOutput->Read(block.data(), nFrames);
  pOutput->Discard(nRead);
  std::lock_guard<std::mutex> guard(mutex);
  samples.insert(samples.end(), block.begin(), block.begin() + size_t(nRead) * nSamplesPerFrame);
}
