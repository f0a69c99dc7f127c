// The engine of a processor that runs one engine in port mode on mono or stereo sound.
#pragma once

#include "core/SoundProcessor.h"

#include <memory>

// The engine part of SetInputFormat, under the engine lock the caller holds: the old engine goes;
// for mono or stereo input (with a rate, when bNeedRate) a new one from make() gets the
// processor's port. FALSE, with no engine, for any other input.
template <class TEngine, class Make>
BOOL ResetPortEngine(CSoundProcessor& processor, std::unique_ptr<TEngine>& pEngine, bool bNeedRate, Make make)
{
  pEngine.reset();
  int nChannels = processor.m_input.m_format.m_nChannels;
  if (nChannels < 1 || nChannels > 2 || (bNeedRate && processor.m_input.m_format.m_nSamplesPerSec == 0))
    return FALSE;
  pEngine.reset(make());
  processor.GetPort(&pEngine->m_port);
  return TRUE;
}
