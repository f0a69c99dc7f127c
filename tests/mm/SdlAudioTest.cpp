#include "MmTestSupport.h"

#include "platform/backends/SdlAudio.h"

namespace {

// SDL's dummy driver consumes and produces audio in real time without a sound card, so the SDL
// device's own path (its callback, the hand-over to the dispatcher, stopping) runs on any machine.
std::shared_ptr<CSdlAudio> DummySdl()
{
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string szWhy;
  return CSdlAudio::Create(szWhy);
}

TEST(SdlAudio, DummyDriverReturnsBlocksInOrderAndResetReturnsTheRest)
{
  auto pSdl = DummySdl();
  if (!pSdl) GTEST_SKIP() << "SDL has no dummy audio driver";
  BackendScope scope(pSdl);
  ASSERT_GE(waveOutGetNumDevs(), 1u);

  const WAVEFORMATEX fmt = PcmFormat(22050, 1, 8);
  CallbackLog log;
  HWAVEOUT hwo = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::OutProc),
                                          DWORD_PTR(&log), CALLBACK_FUNCTION));
  // Three short blocks, then ten seconds that the reset cuts off.
  std::vector<std::unique_ptr<Block>> blocks;
  for (size_t n : {1000, 1000, 1000, 220500}) {
    blocks.push_back(std::make_unique<Block>(n));
    waveOutPrepareHeader(hwo, &blocks.back()->hdr, sizeof(WAVEHDR));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(hwo, &blocks.back()->hdr, sizeof(WAVEHDR)));
  }
  ASSERT_TRUE(log.WaitFor(WOM_DONE, 3));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutReset(hwo));
  std::vector<LPWAVEHDR> done = log.Headers(WOM_DONE);
  ASSERT_EQ(4u, done.size());
  for (size_t i = 0; i < 4; i++) EXPECT_EQ(&blocks[i]->hdr, done[i]);
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(hwo));

  HWAVEIN hwi = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR, waveInOpen(&hwi, WAVE_MAPPER, &fmt, DWORD_PTR(&CallbackLog::InProc),
                                         DWORD_PTR(&log), CALLBACK_FUNCTION));
  Block buffer(size_t(2205));
  waveInPrepareHeader(hwi, &buffer.hdr, sizeof(WAVEHDR));
  waveInAddBuffer(hwi, &buffer.hdr, sizeof(WAVEHDR));
  ASSERT_EQ(MMSYSERR_NOERROR, waveInStart(hwi));
  ASSERT_TRUE(log.WaitFor(WIM_DATA, 1));
  EXPECT_EQ(buffer.hdr.dwBufferLength, buffer.hdr.dwBytesRecorded);
  waveInReset(hwi);
  EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(hwi));
}

}  // namespace
