// The real program with the processing commands linked, and sound files with planted clicks.
#pragma once

#include "dialogs/DialogCommands.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "tests/restoration/RestoreSignals.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

class ProcessingTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    app.AddCommandTarget(GetDialogCommands());
  }
  // Starts the program on the file, marks its window as the source and returns it.
  CWaveWnd* StartOn(const std::string& path)
  {
    if (!Start({path})) return nullptr;
    Frame()->m_bPromptToRegister = FALSE;
    auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(path.c_str()));
    if (pWave) Frame()->SetSourceWnd(pWave);
    return pWave;
  }
  // The key goes through the application's message loop, which offers it to the accelerators.
  void Key(UINT vk, BOOL bShift = FALSE)
  {
    OrvaPressKey(vk, bShift, FALSE);
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }
  // A click on a dialog's button or check box, taken at once (BM_CLICK).
  static void Click(HWND hDlg, int nID) { ::SendMessageA(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0); }
  void Command(UINT nID)
  {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  // A registered root: the file, a root information file and a new tree beside it.
  static void Register(const std::string& path)
  {
    CInfoFile info;
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(path.c_str());
    CString strInfo;
    MakeInfoFileName(path.c_str(), strInfo);
    ASSERT_TRUE(info.Write(strInfo));
    CSoundFileManager tree;
    ASSERT_EQ(tree.Open(GetSfmPath(path.c_str())), TreeOpenResult::Ok);
    tree.Close();
  }
};

// A stereo 16-bit file at 44100 Hz of music-like channels with clicks planted in each; the clean
// channels and the clicks are kept for the measures.
struct ClickedStereo {
  std::vector<double> clean[2];
  std::vector<SHORT> dirty[2];
  std::vector<restore_test::Click> clicks[2];

  ClickedStereo(const std::string& path, int nFrames)
  {
    for (int c = 0; c < 2; ++c) {
      clean[c] = restore_test::MusicLike(nFrames, 11 + c);
      std::vector<double> x = clean[c];
      clicks[c] = restore_test::PlantClicks(x, 21 + c);
      dirty[c] = restore_test::ToSamples(x);
    }
    WriteWav(path, 2, 16, 44100, nFrames, [this](int f, int c) { return int(dirty[c][f]); });
  }
};
