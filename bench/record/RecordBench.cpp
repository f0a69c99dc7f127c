// A recording of SECONDS (default 60) at RATE Hz (default 48000), stereo 16-bit, through the
// recording dialog on the file audio device at real-time pace, headless. The input file (made in
// TMPDIR) numbers its frames, so the take shows every buffer lost or repeated.
//
//   record_bench [SECONDS [RATE [BUFFERS_PER_SECOND]]]
#include "platform/afxwin/WinApp.h"
#include "platform/backends/FileAudio.h"
#include "platform/user/Automation.h"
#include "resources/ProgramResources.h"
#include "shell/RecordDlg.h"
#include "tests/support/DialogScript.h"
#include "tests/support/WavFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Exits with 2 on bad arguments, with 1 when the headless start or opening the take fails or when
// a frame was lost or repeated, and with 0 when the count finds neither.
int main(int argc, char** argv)
{
  const int nSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int nRate = argc > 2 ? std::atoi(argv[2]) : 48000;
  const int nPerSecond = argc > 3 ? std::atoi(argv[3]) : 8;
  // atoi gives 0 for text that is not a number, so such an argument ends here too.
  if (nSeconds <= 0 || nRate < 4000 || nRate > 96000 || nPerSecond <= 0) {
    std::fprintf(stderr, "usage: record_bench [SECONDS [RATE [BUFFERS_PER_SECOND]]]\n");
    return 2;
  }
  const char* pszTemp = std::getenv("TMPDIR");
  std::filesystem::path dir = std::filesystem::path(pszTemp ? pszTemp : "/tmp") / "record_bench";
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.wav").string(), out = (dir / "out.wav").string();
  const std::string take = (dir / "take.wav").string();
  // A run that returned early leaves its folder behind; without this its old take could still be
  // there when this one starts.
  std::filesystem::remove(take);
  // Left: the frame number's low 15 bits; right: the rest.
  WriteWav(in, 2, 16, nRate, (nSeconds + 3) * nRate, [](int f, int c) { return c ? f >> 15 : f & 0x7FFF; });
  OrvaSetAudioBackend(std::make_shared<CFileAudio>(out, in, AudioPace::realTime));

  static CWinApp app("record_bench");
  if (!OrvaStartHeadless(1024, 768)) return 1;
  OrvaLoadProgramResources();
  CRecordDlg::s_newFormat = {FALSE, nRate, nRate, 16};
  CRecordSettings settings;
  settings.nRecordBuffersPerSecond = nPerSecond;

  using Clock = std::chrono::steady_clock;
  Clock::time_point start, stop;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            start = Clock::now();
            CDialogScript::Press(h, IDC_TAPE_RECORD);
          })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        stop = Clock::now();
        CDialogScript::Press(h, IDC_TAPE_STOP);
      },
      [&] { return Clock::now() - start >= std::chrono::seconds(nSeconds); })
    .Then(IDD_RECORD, [](HWND h) { CDialogScript::Press(h, IDCANCEL); });
  {
    // The block ends the dialog's life before the audio device is taken away and the take is read
    // back.
    CRecordDlg dialog(take.c_str(), nullptr, TRUE, TRUE, settings);
    if (!dialog.IsFileOpen()) return 1;
    dialog.DoModal();
  }
  OrvaSetAudioBackend(nullptr);

  const std::vector<uint8_t> data = DataOf(take);
  const size_t nFrames = data.size() / 4;
  long long nLost = 0, nRepeated = 0;
  int nPrevious = -1;
  for (size_t i = 0; i < nFrames; ++i) {
    const uint8_t* p = &data[i * 4];
    // Puts the number together again: frame 40000 was written as left 7232 and right 1, and 7232 |
    // 1 << 15 is 40000.
    int n = int16_t(p[0] | (p[1] << 8)) | (int16_t(p[2] | (p[3] << 8)) << 15);
    // Starting from -1 makes frame 0 the expected first one, so a late start counts as loss. After
    // 99, a 103 adds 3 lost frames, while a 90 adds 10 repeated ones (90 to 99).
    if (n > nPrevious + 1) nLost += n - nPrevious - 1;
    if (n <= nPrevious) nRepeated += nPrevious + 1 - n;
    nPrevious = n;
  }
  // Time between the two button presses, not the length of the sound.
  const double dSeconds = std::chrono::duration<double>(stop - start).count();
  std::printf("recorded %zu frames (%.3f s of sound) in %.3f s at %d Hz stereo, %d buffers a second\n",
              nFrames, double(nFrames) / nRate, dSeconds, nRate, nPerSecond);
  std::printf("buffer: %d bytes; frames lost: %lld; frames repeated: %lld; first frame %s\n",
              CRecordDlg::GetDeviceBufferBytes(4, nRate, nPerSecond), nLost, nRepeated,
              nFrames && data[0] == 0 && data[1] == 0 ? "0" : "not 0");
  std::filesystem::remove_all(dir);
  return nLost || nRepeated ? 1 : 0;
}
