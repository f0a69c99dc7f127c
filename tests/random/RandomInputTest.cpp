// A seeded random run of injected input over the program as its entry point builds it, with real
// recordings open: menu items by clicks and Alt keys, the context menu, the bar's buttons, the
// charts' keys, clicks and Ctrl-drags, close boxes and scroll bars, the Window and Group menus and
// the modeless tools. Every box or dialog that opens is answered at random, after a few of its
// controls are set (values typed, at and beyond the ends a field's spin reaches and the ends of the
// types a value is read into, lists and sliders moved, boxes ticked, names typed in the Open and
// Save dialogs); files of every kind are opened, names dropped, and the program is quit (File >
// Exit, its close, a termination or interrupt signal, also while a box, a dialog, a progress or a
// file dialog is up) and started again, the boxes of each start read. The answers follow the
// program's state (the windows up, the answers given them, a progress bar's part), not the clock,
// so that a replay takes the same way on a busy machine.
// After each step the program must still run, no file outside the run's folder may have changed,
// every sound file of the folder must be a WAVE file whose header matches its size, no sound,
// detection or information file may change or go that the step did not name, the program folder's
// libraries may not go, be emptied or change without a dialog, a note of a start may not come again
// at a later one for the same files, and nothing may be written beside the run's folders. A failure
// (a sanitizer report or a hang included) prints the seed and the steps; ORVA_RANDOM_SEED=N
// ORVA_RANDOM_STEPS=M replays it (ORVA_RANDOM_LOG=1 prints the steps of a run that passes too).
#include "tests/program/ProgramTestSupport.h"

#include "platform/backends/FileAudio.h"
#include "resources/resource.h"
#include "platform/user/CommCtrl.h"
#include "shell/ButtonBar.h"
#include "ui/ProgressDlg.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <random>
#include <set>
#include <strings.h>
#include <atomic>
#include <thread>

using namespace program_test;

// A sanitizer report ends the run at once, so that the steps printed lead to it.
extern "C" const char* __ubsan_default_options()
{
  return "halt_on_error=1:print_stacktrace=1";
}
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace {

// ---- the steps so far, printed when the run dies

std::string g_strLog;
volatile sig_atomic_t g_bLogPrinted = 0;
volatile sig_atomic_t g_bRunning = 0;

void PrintLog()
{
  // (The leak check at the process's end comes after the run and its log.)
  if (g_bLogPrinted || !g_bRunning) return;
  g_bLogPrinted = 1;
  const char head[] = "\n==== random input run failed; replay with the seed and steps below\n";
  (void)!::write(2, head, sizeof head - 1);
  (void)!::write(2, g_strLog.data(), g_strLog.size());
}

void OnFatalSignal(int nSignal)
{
  if (nSignal == SIGALRM) {
    const char hang[] = "\n==== the last step did not end in time\n";
    (void)!::write(2, hang, sizeof hang - 1);
  }
  PrintLog();
  ::signal(nSignal, SIG_DFL);
  ::raise(nSignal == SIGALRM ? SIGABRT : nSignal);
}

void InstallLogPrinters()
{
  if (__sanitizer_set_death_callback)
    __sanitizer_set_death_callback(PrintLog);
  else
    for (int nSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(nSignal, OnFatalSignal);
  ::signal(SIGABRT, OnFatalSignal);
  ::signal(SIGALRM, OnFatalSignal);
}

// ---- the recordings

const char* const kRecordings[] = {
  "tests/random/data/music_stereo.wav",
  "tests/random/data/speech_mono.wav",
  "tests/restoration/data/speech_line_start.wav",
  "tests/restoration/data/piano_notes.wav",
};

// The samples of one of the recordings above (canonical 16-bit files): frames, channels and rate.
struct Recording {
  std::vector<int16_t> samples;
  int nChannels = 1, nRate = 44100;
  int Frames() const { return int(samples.size()) / nChannels; }
};
Recording ReadRecording(const char* source)
{
  const std::vector<uint8_t> bytes = ReadBytes(std::string(ORVA_SOURCE_DIR) + "/" + source);
  Recording r;
  if (bytes.size() < 44) return r;
  r.nChannels = bytes[22] | bytes[23] << 8;
  r.nRate = int(bytes[24] | bytes[25] << 8 | bytes[26] << 16 | uint32_t(bytes[27]) << 24);
  for (size_t at = 44; at + 1 < bytes.size(); at += 2)
    r.samples.push_back(int16_t(bytes[at] | bytes[at + 1] << 8));
  return r;
}

// Files of the kinds the program takes beyond the recordings': 8 and 16 bits, mono and stereo,
// 8000 to 48000 Hz, and one of several minutes (its progress boxes and an 8-bit window's scroll
// units), made from the recordings by linear interpolation.
struct Kind {
  const char* name;
  int nSource;                            // index in kRecordings
  int nChannels, nBits, nRate, nSeconds;  // nSeconds 0: the recording's length
};
const Kind kKinds[] = {
  {"8-bit mono 8000 Hz", 1, 1, 8, 8000, 0},
  {"8-bit stereo 11025 Hz", 0, 2, 8, 11025, 0},
  {"16-bit stereo 48000 Hz", 0, 2, 16, 48000, 0},
  {"16-bit mono 32000 Hz", 2, 1, 16, 32000, 0},
  {"8-bit mono 11025 Hz, 3 minutes", 1, 1, 8, 11025, 180},
};
void WriteKind(const Kind& kind, const std::string& path)
{
  const Recording r = ReadRecording(kRecordings[kind.nSource]);
  const int nFrames =
    kind.nSeconds ? kind.nSeconds * kind.nRate : int(int64_t(r.Frames()) * kind.nRate / r.nRate);
  WriteWav(path, kind.nChannels, kind.nBits, kind.nRate, nFrames, [&](int f, int c) {
    const double at = std::fmod(double(f) * r.nRate / kind.nRate, double(r.Frames() - 1));
    const int i = int(at);
    const int ch = std::min(c, r.nChannels - 1);
    const double v = r.samples[size_t(i * r.nChannels + ch)] * (1 - (at - i)) +
                     r.samples[size_t((i + 1) * r.nChannels + ch)] * (at - i);
    return kind.nBits == 8 ? std::clamp(int(std::lround(v / 256)) + 128, 0, 255)
                           : int(std::lround(v)) & 0xFFFF;
  });
}

// "" when the file is a WAVE file whose RIFF size and chunks match its length, else what is wrong.
std::string WaveFault(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be read";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE"))
    return "no RIFF WAVE header";
  const size_t nEnd = size_t(u32(4)) + 8;
  if (nEnd != bytes.size() && nEnd + 1 != bytes.size())
    return "RIFF size " + std::to_string(nEnd) + " for a file of " + std::to_string(bytes.size());
  BOOL bData = FALSE, bFormat = FALSE;
  size_t at = 12;
  while (at + 8 <= nEnd) {
    const size_t nChunkEnd = at + 8 + u32(at + 4);
    if (nChunkEnd > nEnd) return "chunk " + bytes.substr(at, 4) + " runs past the end";
    bData |= !bytes.compare(at, 4, "data");
    bFormat |= !bytes.compare(at, 4, "fmt ");
    at = nChunkEnd + (nChunkEnd & 1);
  }
  if (!bData || !bFormat) return "no fmt or data chunk";
  return "";
}

// ---- what a user may press

struct Key {
  UINT vk;
  BOOL bShift, bControl;
  const char* name;
};
const Key kKeys[] = {
  {VK_F2, 0, 0, "F2"},
  {VK_F2, 1, 0, "Shift+F2"},
  {VK_F3, 0, 0, "F3"},
  {VK_F4, 0, 0, "F4"},
  {VK_F4, 1, 0, "Shift+F4"},
  {VK_F5, 0, 0, "F5"},
  {VK_F5, 1, 0, "Shift+F5"},
  {VK_F5, 0, 1, "Ctrl+F5"},
  {VK_F6, 0, 0, "F6"},
  {VK_F7, 0, 0, "F7"},
  {VK_F8, 0, 0, "F8"},
  {VK_F9, 0, 0, "F9"},
  {VK_F11, 0, 0, "F11"},
  {VK_F12, 0, 0, "F12"},
  {VK_F12, 1, 0, "Shift+F12"},
  {'R', 0, 0, "R"},
  {'E', 0, 0, "E"},
  {VK_SPACE, 0, 0, "Space"},
  {'P', 0, 1, "Ctrl+P"},
  {VK_DELETE, 1, 0, "Shift+Del"},
  {VK_INSERT, 0, 1, "Ctrl+Ins"},
  {VK_INSERT, 1, 0, "Shift+Ins"},
  {'V', 0, 1, "Ctrl+V"},
  {'B', 0, 1, "Ctrl+B"},
  {'L', 1, 0, "Shift+L"},
  {'S', 0, 1, "Ctrl+S"},
  {'R', 0, 1, "Ctrl+R"},
  {'I', 0, 1, "Ctrl+I"},
  {'D', 0, 1, "Ctrl+D"},
  {'C', 0, 1, "Ctrl+C"},
  {'S', 0, 0, "S"},
  {'D', 0, 0, "D"},
  {'F', 0, 1, "Ctrl+F"},
  {'F', 0, 0, "F"},
  {'G', 0, 0, "G"},
  {VK_OEM_COMMA, 0, 0, ","},
  {VK_OEM_PERIOD, 0, 0, "."},
  {VK_TAB, 0, 0, "Tab"},
  {VK_LEFT, 0, 0, "Left"},
  {VK_RIGHT, 0, 0, "Right"},
  {VK_HOME, 0, 0, "Home"},
  {VK_END, 0, 0, "End"},
  {VK_PRIOR, 0, 0, "PgUp"},
  {VK_NEXT, 0, 0, "PgDn"},
  {VK_UP, 0, 0, "Up"},
  {VK_DOWN, 0, 0, "Down"},
  {VK_ESCAPE, 0, 0, "Esc"},
  {VK_RETURN, 0, 0, "Enter"},
  {VK_LEFT, 1, 0, "Shift+Left"},
  {VK_RIGHT, 1, 0, "Shift+Right"},
  {VK_HOME, 0, 1, "Ctrl+Home"},
};

// Keys in a tool's controls.
const Key kToolKeys[] = {{VK_LEFT, 0, 0, "Left"},    {VK_RIGHT, 0, 0, "Right"}, {VK_UP, 0, 0, "Up"},
                         {VK_DOWN, 0, 0, "Down"},    {VK_HOME, 0, 0, "Home"},   {VK_END, 0, 0, "End"},
                         {VK_PRIOR, 0, 0, "PgUp"},   {VK_NEXT, 0, 0, "PgDn"},   {VK_SPACE, 0, 0, "Space"},
                         {VK_RETURN, 0, 0, "Enter"}, {VK_ESCAPE, 0, 0, "Esc"},  {VK_TAB, 0, 0, "Tab"}};

// Menu items never chosen: Exit ends the run.
const std::set<UINT> kNeverChosen = {ID_FILE_EXIT};

// ---- the answers to boxes and dialogs, from a timer that also runs inside their modal loops

struct Answerer {
  static inline HWND hFrame = nullptr;
  static inline std::mt19937 rng;
  static inline BOOL bActing = FALSE;
  static inline HWND hLast = nullptr;
  static inline int nTicksOnLast = 0;
  // The answers given to each window in the step: after kAnswersBeforeLate answers a window still
  // up is ended (Esc, then the button that changes nothing, then a close).
  static inline std::map<HWND, int> answers;
  static inline int nAnswersBeforeLate = 4;
  // A window the step meets outside a modal loop that is neither a box nor a progress (a tool left
  // up while the step runs on): answered only when the step lasts that long, as a guard.
  static inline std::chrono::steady_clock::time_point stepStart;
  static constexpr int kHeldToolMs = 8000;
  static constexpr int kStepGuardMs = 40000;
  // The widened run: controls set before a dialog is answered, a progress window let run to a
  // part of its bar, and every text a dialog showed or was given in the step (the names a command
  // may write).
  static inline BOOL bWide = FALSE;
  static inline int nFiddlesLeft = 0;
  static inline int nPatiencePercent = 0;
  static inline std::string named;
  // The names typed in the file dialogs of other kinds of file than sound files.
  static inline std::set<std::string> otherKinds;
  // A quit asked (a signal raised, the display closed) and not yet ended in a start: a second signal
  // ends the process at once, so none is raised before the program starts again.
  static inline BOOL bQuitAsked = FALSE;
  // The program starting again: every box is read, and a message told at an earlier start is told
  // again (a note that should be given once).
  static inline BOOL bStarting = FALSE;
  static inline std::set<std::string> toldAtThisStart;
  // A spin control stepped to its end, one click a tick, before its field is given a value at and
  // beyond the end it reached.
  static inline HWND hProbeSpin = nullptr, hProbeEdit = nullptr;
  static inline int nProbeDirection = 0, nProbeClicks = 0;
  static constexpr int kProbeClicksATick = 8, kProbeClicks = 800;
  static inline std::string probeText;

  // A new step: the counts of the last one forgotten.
  static void NewStep()
  {
    answers.clear();
    hLast = nullptr;
    hProbeSpin = hProbeEdit = nullptr;
    stepStart = std::chrono::steady_clock::now();
  }

  static std::string Caption(HWND h)
  {
    char text[128] = "";
    ::GetWindowTextA(h, text, sizeof text);
    return text;
  }
  // The longest text of a box's static controls (its message), cut short.
  static std::string Message(HWND hDlg)
  {
    std::string message;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      char cls[32] = "";
      ::GetClassNameA(h, cls, sizeof cls);
      if (strcasecmp(cls, "Static")) continue;
      std::string text = Caption(h);
      if (text.size() > message.size()) message = text;
    }
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message.size() > 60 ? message.substr(0, 60) + "..." : message;
  }
  static std::vector<HWND> Buttons(HWND hDlg)
  {
    std::vector<HWND> buttons;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      char cls[32] = "";
      ::GetClassNameA(h, cls, sizeof cls);
      if (!::IsWindowVisible(h) || !::IsWindowEnabled(h) || strcasecmp(cls, "Button")) continue;
      // (A run keeps to its folders: a file dialog's picture buttons, Up one level and New folder,
      // would take it to the folders above and make folders there.)
      if (::GetDlgItem(hDlg, edt1) && Caption(h).empty()) continue;
      buttons.push_back(h);
    }
    return buttons;
  }
  // The button of a box that changes nothing: Cancel, else No, else Abort, else the first one.
  static int UnansweredButton(const std::vector<HWND>& buttons)
  {
    for (int nID : {IDCANCEL, IDNO, IDABORT})
      for (HWND h : buttons)
        if (::GetDlgCtrlID(h) == nID) return nID;
    return ::GetDlgCtrlID(buttons.front());
  }
  // ---- setting a dialog's controls before it is answered (the widened run)

  static BOOL IsFileDialog(HWND hDlg) { return ::GetDlgItem(hDlg, edt1) != nullptr; }
  static std::string ClassOf(HWND h)
  {
    char cls[40] = "";
    ::GetClassNameA(h, cls, sizeof cls);
    return cls;
  }
  // The visible, enabled controls of a dialog and of the pages inside it, but for push buttons
  // (they answer) and labels.
  static void Controls(HWND hParent, std::vector<HWND>& controls)
  {
    for (HWND h = ::GetWindow(hParent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) continue;
      const std::string cls = ClassOf(h);
      const LONG nType = ::GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK;
      if (!strcasecmp(cls.c_str(), "Static")) continue;
      // (A file dialog's "Look in" would take the run to the folders above its own.)
      if (::GetDlgCtrlID(h) == cmb2 && IsFileDialog(hParent)) continue;
      if (!strcasecmp(cls.c_str(), "Button") && nType != BS_CHECKBOX && nType != BS_AUTOCHECKBOX &&
          nType != BS_RADIOBUTTON && nType != BS_AUTORADIOBUTTON && nType != BS_3STATE &&
          nType != BS_AUTO3STATE)
        continue;
      if (::GetWindow(h, GW_CHILD) && strcasecmp(cls.c_str(), "ComboBox")) {
        Controls(h, controls);  // a page
        continue;
      }
      controls.push_back(h);
    }
  }
  // Every text of the dialog's controls, kept as what the step named.
  static void Remember(HWND hParent)
  {
    for (HWND h = ::GetWindow(hParent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      char text[1024] = "";
      ::GetWindowTextA(h, text, sizeof text);
      named += text;
      named += '\n';
      if (::GetWindow(h, GW_CHILD)) Remember(h);
    }
  }
  // A combo box whose list is down: Enter takes the item, so that the list does not stay over the
  // dialog's buttons.
  static BOOL CloseDroppedList(HWND hDlg)
  {
    std::vector<HWND> controls;
    Controls(hDlg, controls);
    for (HWND h : controls)
      if (!strcasecmp(ClassOf(h).c_str(), "ComboBox") && ::SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0)) {
        OrvaPressKey(VK_RETURN);
        return TRUE;
      }
    return FALSE;
  }
  // The spin control beside an edit field (its buddy, or the arrows just right of it), or NULL.
  static HWND SpinOf(HWND hEdit)
  {
    RECT edit;
    ::GetWindowRect(hEdit, &edit);
    for (HWND h = ::GetWindow(::GetParent(hEdit), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      const std::string cls = ClassOf(h);
      if (strcasecmp(cls.c_str(), "MicroScroll") && strcasecmp(cls.c_str(), "msctls_updown32")) continue;
      if (!::IsWindowVisible(h) || !::IsWindowEnabled(h)) continue;
      if (HWND(::SendMessageA(h, UDM_GETBUDDY, 0, 0)) == hEdit) return h;
      RECT spin;
      ::GetWindowRect(h, &spin);
      if (spin.left >= edit.right - 3 && spin.left <= edit.right + 6 && spin.top < edit.bottom &&
          spin.bottom > edit.top)
        return h;
    }
    return nullptr;
  }
  // A number written as a user types it.
  static std::string Number(double d)
  {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
  }
  // Values at and beyond a field's own limits: the text it takes at most (a file name beyond the
  // longest a folder holds) and the numbers at the ends of the types its value is read into.
  static std::string LimitValue(HWND hEdit, BOOL bName)
  {
    static const char* const kTypeEnds[] = {"2147483647", "2147483648", "-2147483649", "4294967296",
                                            "1e39",       "-1e39",      "1e-46",       "1e309",
                                            "nan",        "inf",        "-0",          "9223372036854775808"};
    if (bName) {
      static const int kLengths[] = {251, 252, 300};  // with ".WAV": 255, 256 and beyond
      return std::string(size_t(kLengths[rng() % std::size(kLengths)]), 'L') + ".WAV";
    }
    const int nLimit = int(::SendMessageA(hEdit, EM_GETLIMITTEXT, 0, 0));
    if (nLimit > 0 && nLimit < 400 && rng() % 2) return std::string(size_t(nLimit + int(rng() % 2)), '9');
    return kTypeEnds[rng() % std::size(kTypeEnds)];
  }
  // Types the value over the field's text; its description.
  static std::string TypeInto(HWND hControl, const std::string& value, const std::string& what)
  {
    POINT p = OrvaClientCenter(hControl);
    OrvaClick(p.x, p.y);
    OrvaPressKey(VK_HOME);
    OrvaPressKey(VK_END, TRUE);
    if (value.empty())
      OrvaPressKey(VK_DELETE);
    else
      OrvaType(value.c_str());
    named += value + "\n";
    return "typed '" +
           (value.size() > 40 ? value.substr(0, 12) + "... (" + std::to_string(value.size()) + ")" : value) +
           "' in " + what;
  }
  // One click on the probed spin a tick until its field's text stops changing; then a value at or
  // beyond the end reached is typed. FALSE when no probe runs.
  static BOOL Probe()
  {
    if (!hProbeSpin) return FALSE;
    if (!::IsWindow(hProbeSpin) || !::IsWindow(hProbeEdit) || !::IsWindowVisible(hProbeSpin)) {
      hProbeSpin = hProbeEdit = nullptr;
      return FALSE;
    }
    const std::string text = Caption(hProbeEdit);
    if (nProbeClicks == 0 || (text != probeText && nProbeClicks < kProbeClicks)) {
      probeText = text;
      RECT rc;
      ::GetClientRect(hProbeSpin, &rc);
      POINT p{rc.right / 2, nProbeDirection > 0 ? rc.bottom / 4 : rc.bottom * 3 / 4};
      ::ClientToScreen(hProbeSpin, &p);
      for (int i = 0; i < kProbeClicksATick; ++i, ++nProbeClicks) OrvaClick(p.x, p.y);
      return TRUE;
    }
    HWND hEdit = hProbeEdit;
    hProbeSpin = hProbeEdit = nullptr;
    char* end = nullptr;
    const double dEnd = std::strtod(text.c_str(), &end);
    std::string value = text;
    if (end != text.c_str()) {
      const double kBeyond[] = {0, 1, 0.01, 1000};
      value = Number(dEnd + nProbeDirection * kBeyond[rng() % std::size(kBeyond)]);
    }
    g_strLog += "     the spin stopped at '" + text + "' after " + std::to_string(nProbeClicks) + " clicks\n";
    g_strLog += "     in '" + Caption(::GetActiveWindow()) +
                "': " + TypeInto(hEdit, value, "Edit " + std::to_string(::GetDlgCtrlID(hEdit))) + "\n";
    return TRUE;
  }
  // One change to one control of the dialog, as a user makes it; its description ("" when it
  // changed nothing yet: a spin's probe begun).
  static std::string Fiddle(HWND hDlg)
  {
    static const char* const kValues[] = {"0",      "-1", "1.5", "99999999", "65536",
                                          "-32768", "",   "abc", "1",        "100"};
    // Names typed in a file dialog: new, existing, a folder and relative ones, all in the run's folder.
    static const char* const kNames[] = {"NEW.WAV",   "A.WAV",      "sub",        "sub/../REL.WAV",
                                         "./DOT.WAV", "sub/IN.WAV", "GONE/X.WAV", "B.wav"};
    static const Key kMoves[] = {{VK_UP, 0, 0, "Up"},     {VK_DOWN, 0, 0, "Down"},  {VK_PRIOR, 0, 0, "PgUp"},
                                 {VK_NEXT, 0, 0, "PgDn"}, {VK_HOME, 0, 0, "Home"},  {VK_END, 0, 0, "End"},
                                 {VK_LEFT, 0, 0, "Left"}, {VK_RIGHT, 0, 0, "Right"}};
    std::vector<HWND> controls;
    Controls(hDlg, controls);
    if (controls.empty()) return "";
    HWND hControl = controls[rng() % controls.size()];
    // (A file dialog is given a name more often than its other controls are set.)
    if (IsFileDialog(hDlg) && rng() % 2) hControl = ::GetDlgItem(hDlg, edt1);
    const std::string cls = ClassOf(hControl);
    const int nID = ::GetDlgCtrlID(hControl);
    POINT p = OrvaClientCenter(hControl);
    const std::string what = cls + " " + std::to_string(nID);
    if (!strcasecmp(cls.c_str(), "Edit")) {
      const BOOL bName = nID == edt1 && ::GetParent(hControl) == hDlg;
      // (A name typed where another kind of file is saved, a noise print, may end in .wav.)
      char type[128] = "";
      if (bName) ::GetDlgItemTextA(hDlg, cmb1, type, sizeof type);
      std::string lower = type;
      for (char& c : lower) c = char(std::tolower(uint8_t(c)));
      const BOOL bOtherKind = bName && lower.find(".wav") == std::string::npos;
      const int nHow = int(rng() % 8);
      HWND hSpin = bName ? nullptr : SpinOf(hControl);
      if (nHow < 2 && hSpin) {
        hProbeSpin = hSpin, hProbeEdit = hControl;
        nProbeDirection = rng() % 2 ? 1 : -1, nProbeClicks = 0;
        return "probe the spin of " + what + (nProbeDirection > 0 ? " upwards" : " downwards");
      }
      const std::string value = nHow < 4 ? LimitValue(hControl, bName)
                                : bName  ? kNames[rng() % std::size(kNames)]
                                         : kValues[rng() % std::size(kValues)];
      if (bOtherKind) otherKinds.insert(std::filesystem::path(value).filename().string());
      return TypeInto(hControl, value, what);
    }
    if (!strcasecmp(cls.c_str(), "Button")) {
      OrvaClick(p.x, p.y);
      return "clicked " + what + " '" + Caption(hControl) + "'";
    }
    const Key& key = kMoves[rng() % std::size(kMoves)];
    OrvaClick(p.x, p.y);
    OrvaPressKey(key.vk);
    return std::string("key ") + key.name + " in " + what;
  }

  // The whole text of a box's message (its longest static control).
  static std::string WholeMessage(HWND hDlg)
  {
    std::string message;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (!strcasecmp(ClassOf(h).c_str(), "Static") && Caption(h).size() > message.size())
        message = Caption(h);
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
  }
  static BOOL SignalCaught(int nSignal)
  {
    struct sigaction now = {};
    return ::sigaction(nSignal, nullptr, &now) == 0 && now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
  }
  // The program ended while the window is up: a termination or interrupt signal, or the display
  // closed (the frame's close, as File > Exit).
  static std::string QuitNow()
  {
    bQuitAsked = TRUE;
    const int nHow = int(rng() % 3);
    if (nHow == 0 && SignalCaught(SIGTERM)) {
      ::raise(SIGTERM);
      return "a termination signal";
    }
    if (nHow == 1 && SignalCaught(SIGINT)) {
      ::raise(SIGINT);
      return "an interrupt signal";
    }
    ::PostMessageA(hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    return "the display closed";
  }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    // (A program started again has a frame of its own, before its first boxes.)
    if (!::IsWindow(hFrame) && AfxGetMainWnd()) hFrame = AfxGetMainWnd()->m_hWnd;
    if (bActing || !::IsWindow(hFrame)) return;
    HWND hDlg = ::GetActiveWindow();
    if (!hDlg || hDlg == hFrame || !::IsWindowEnabled(hDlg)) return;
    const int nTemplate = OrvaDialogTemplateId(hDlg);
    const BOOL bProgress = nTemplate == IDD_PROGRESS || nTemplate == IDD_TIMED_PROGRESS;
    // The windows that hold the step in a loop of their own without disabling the frame are a run's
    // progress, the About box and the boxes owned by a tool (built in memory, as no tool is); the
    // others the frame leaves enabled are the modeless tools, left to the steps (unless the step is
    // held that long).
    const BOOL bBox = nTemplate == 0 && ClassOf(hDlg) == "#32770";
    if (::IsWindowEnabled(hFrame) && !bProgress && !bBox && !(nTemplate == IDD_SPLASH && !bStarting) &&
        std::chrono::steady_clock::now() - stepStart < std::chrono::milliseconds(kHeldToolMs))
      return;
    if (hDlg != hLast) {
      hLast = hDlg, nTicksOnLast = 0;
      nFiddlesLeft = bWide && (nTemplate != 0 || IsFileDialog(hDlg)) && rng() % 4 ? 1 + int(rng() % 5) : 0;
      // A run's progress is let go on to a part of its bar (or to its end), so that runs reach
      // their end.
      static const int kPatience[] = {0, 10, 50, 101};
      nPatiencePercent = bWide && bProgress ? kPatience[rng() % std::size(kPatience)] : 0;
    }
    // (Each act waits for the window to take the one before: a timer comes when nothing else is queued.)
    if (++nTicksOnLast < 2) return;
    if (nPatiencePercent) {
      auto* pProgress = dynamic_cast<CProgressDlg*>(CWnd::FromHandlePermanent(hDlg));
      // (A run that takes longer than a step may is stopped all the same.)
      const BOOL bGuard =
        std::chrono::steady_clock::now() - stepStart > std::chrono::milliseconds(kStepGuardMs);
      if (pProgress && pProgress->GetPercent() < nPatiencePercent && !bGuard) return;
      if (bGuard) g_strLog += "     the run went on too long\n";
      nPatiencePercent = 0;
    }
    bActing = TRUE;
    nTicksOnLast = 0;
    int& nAnswered = answers[hDlg];
    const BOOL bLate = nAnswered >= nAnswersBeforeLate;
    if (Probe()) {
      bActing = FALSE;
      return;
    }
    if (bWide) Remember(hDlg);
    if (bWide && !bLate && CloseDroppedList(hDlg)) {
      g_strLog += "     Enter on a dropped list\n";
      bActing = FALSE;
      return;
    }
    if (nFiddlesLeft > 0 && !bLate) {
      --nFiddlesLeft;
      const std::string done = Fiddle(hDlg);
      if (!done.empty()) g_strLog += "     in '" + Caption(hDlg) + "': " + done + "\n";
      bActing = FALSE;
      return;
    }
    std::string asked = "'" + Caption(hDlg) + "' (" + std::to_string(nTemplate) + ")";
    if (bStarting && !nAnswered) {
      // Read whole at a start: a note given at an earlier start is checked when the start ends.
      const std::string message = WholeMessage(hDlg);
      toldAtThisStart.insert(Caption(hDlg) + ": " + message);
      asked += " '" + message + "'";
    } else if (!nTemplate && !IsFileDialog(hDlg)) {
      asked += " '" + Message(hDlg) + "'";
    }
    std::string answer;
    std::vector<HWND> buttons = Buttons(hDlg);
    // (The widened run says OK more often, so that more runs go ahead; now and then it quits.)
    static const int kWideChoices[] = {0, 0, 0, 3, 1, 2, 4, 4};
    int nChoice = bWide ? kWideChoices[rng() % std::size(kWideChoices)] : int(rng() % 5);
    if (bLate) {
      // A window answered that often and still up is ended: Esc, then (a box without Cancel takes
      // no Esc) the button that changes nothing, then a close.
      const int nLate = nAnswered - nAnswersBeforeLate;
      nChoice = nLate == 0 ? 2 : nLate == 1 && !buttons.empty() ? 6 : 5;
    } else if (bWide && !bQuitAsked && !bStarting && rng() % 12 == 0) {
      nChoice = 7;
    }
    ++nAnswered;
    if (nChoice == 4 && buttons.empty()) nChoice = 3;
    switch (nChoice) {
      case 0:
        answer = "OK";
        CDialogScript::Press(hDlg, IDOK);
        break;
      case 1:
        answer = "Cancel";
        CDialogScript::Press(hDlg, IDCANCEL);
        break;
      case 2:
        answer = "Esc";
        OrvaPressKey(VK_ESCAPE);
        break;
      case 3:
        answer = "Enter";
        OrvaPressKey(VK_RETURN);
        break;
      case 4: {
        HWND hButton = buttons[rng() % buttons.size()];
        answer = "button '" + Caption(hButton) + "'";
        POINT p = OrvaClientCenter(hButton);
        OrvaClick(p.x, p.y);
        break;
      }
      case 6: {
        // (As its click notifies the box: a click injected now may find the box busy with the Esc.)
        const int nID = UnansweredButton(buttons);
        HWND hButton = ::GetDlgItem(hDlg, nID);
        answer = "button '" + Caption(hButton) + "'";
        ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), LPARAM(hButton));
        break;
      }
      case 7:
        answer = QuitNow();
        break;
      default:
        answer = "close";
        ::PostMessageA(hDlg, WM_CLOSE, 0, 0);
        break;
    }
    g_strLog += "     answered " + asked + " by " + answer + "\n";
    bActing = FALSE;
  }
};

// The loops that take only keys and clicks (playback) run no timers: when a step lasts, another
// thread posts Esc to the frame as a user would press it.
struct EscapeWatch {
  std::atomic<bool> bStop{false};
  std::atomic<bool> bInStep{false};
  std::atomic<int> nPosted{0};
  std::atomic<int64_t> nStepStartMs{0};
  std::atomic<int64_t> nLongMs{4000};
  std::atomic<HWND> hFrame{nullptr};
  std::thread thread;

  static int64_t NowMs()
  {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
  }
  void Start(HWND hWnd)
  {
    hFrame = hWnd;
    thread = std::thread([this] {
      int64_t nLast = 0;
      while (!bStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int64_t nNow = NowMs();
        if (bInStep && nNow - nStepStartMs > nLongMs && nNow - nLast > 1000) {
          ::PostMessageA(hFrame, WM_KEYDOWN, VK_ESCAPE, 0);
          ::PostMessageA(hFrame, WM_KEYUP, VK_ESCAPE, 0);
          nLast = nNow;
          ++nPosted;
        }
      }
    });
  }
  void Stop()
  {
    bStop = true;
    if (thread.joinable()) thread.join();
  }
};

class RandomInput : public ProgramTest {
 public:
  // How much of what a user does a run takes: the first runs pressed buttons only (their seeds are
  // replayed as they were); the widened run also sets dialogs' controls, types names, drops files,
  // quits and starts again, opens files of every kind and checks every file of its folders.
  enum class Reach { buttons, wide };

 protected:
  // Runs nSteps random steps from the seed; fails with the seed and the steps.
  void Run(uint32_t nSeed, int nSteps, Reach reach = Reach::wide)
  {
    Prepare(nSeed, reach, "");
    StartEmpty();
    Steps(nSeed, nSteps);
  }

  // The same run on the SDL display of the X server that DISPLAY names, the program started as its
  // entry point starts it (the display, the splash and its wait on the real clock, the frame's focus):
  // the steps begin from the program's own loop once the frame is up and active.
  void RunOnTheDisplay(uint32_t nSeed, int nSteps)
  {
    Prepare(nSeed, Reach::wide, " on the display");
    ::setenv("ORVA_DISPLAY", "sdl", 1);
    ::setenv("ORVA_AUDIO", "null", 1);
    app.m_pfnClock = [] { return std::time(nullptr); };
    std::filesystem::current_path(dir);
    static RandomInput* s_pRun = nullptr;
    static uint32_t s_nSeed = 0;
    static int s_nSteps = 0, s_nWaits = 0;
    static BOOL s_bBegun = FALSE;
    static HWND s_hSplash = nullptr;
    s_pRun = this, s_nSeed = nSeed, s_nSteps = nSteps, s_nWaits = 0, s_bBegun = FALSE, s_hSplash = nullptr;
    // The start ends with the splash gone (its window is destroyed last, before the program's loop
    // begins); then the steps begin from the loop. (The loop runs the timers of windows only: a timer
    // of the thread, called from the start's own waits, hands over to one of the frame.)
    static const TIMERPROC Begin = [](HWND hWnd, UINT, UINT_PTR nTimer, DWORD) {
      RandomInput* pRun = s_pRun;
      CMainFrame* pFrame = pRun->Frame();
      if (!s_hSplash)
        ::EnumThreadWindows(
          ::GetCurrentThreadId(),
          [](HWND h, LPARAM) -> BOOL {
            if (::IsWindowVisible(h) && OrvaDialogTemplateId(h) == IDD_SPLASH) s_hSplash = h;
            return !s_hSplash;
          },
          0);
      if (!hWnd && pFrame && pFrame->m_hWnd) {
        ::KillTimer(nullptr, nTimer);
        ::SetTimer(pFrame->m_hWnd, kBeginTimer, 50, Begin);
        return;
      }
      const BOOL bReady = s_hSplash && !::IsWindow(s_hSplash) && pFrame &&
                          ::IsWindowVisible(pFrame->m_hWnd) && ::GetActiveWindow() == pFrame->m_hWnd;
      if (!bReady && ++s_nWaits < 600) return;
      ::KillTimer(hWnd, nTimer);
      s_bBegun = TRUE;
      if (!bReady) {
        ADD_FAILURE() << "the splash did not come and go, or the frame did not come up active, within 30 s";
        ::PostQuitMessage(1);
        return;
      }
      EXPECT_TRUE(::GetFocus() && (::GetFocus() == pFrame->m_hWnd || ::IsChild(pFrame->m_hWnd, ::GetFocus())))
        << "the frame came up without the focus";
      pFrame->m_bPromptToRegister = FALSE;
      pRun->Steps(s_nSeed, s_nSteps);
      if (pRun->Frame() && ::IsWindow(pRun->Frame()->m_hWnd)) pRun->Frame()->SendMessage(WM_CLOSE);
      ::PostQuitMessage(0);
    };
    const UINT_PTR nKickOff = ::SetTimer(nullptr, 0, 50, Begin);
    char name[] = "orvapro";
    char* argv[] = {name, nullptr};
    bStarted = TRUE;
    AfxWinMain(1, argv);
    ::KillTimer(nullptr, nKickOff);
    app.m_pMainWnd = nullptr;
    bStarted = FALSE;
    EXPECT_TRUE(s_bBegun) << "the program's loop ended before the run began";
  }

  // The log begun, its printers installed and the choices seeded, before the program starts.
  void Prepare(uint32_t nSeed, Reach reach, const char* where)
  {
    g_strLog = "seed " + std::to_string(nSeed) + where + "\n";
    g_bLogPrinted = 0;
    g_bRunning = 1;
    InstallLogPrinters();
    rng.seed(nSeed);
    bWide = reach == Reach::wide;
    Answerer::bWide = bWide;
  }

  // The steps of a run over the program started.
  void Steps(uint32_t nSeed, int nSteps)
  {
    Answerer::hFrame = Frame()->m_hWnd;
    OrvaSetAudioBackend(
      std::make_shared<CFileAudio>(Path("played.wav"), Path("input.wav"), AudioPace::realTime));
    std::filesystem::copy_file(std::string(ORVA_SOURCE_DIR) + "/" + kRecordings[1], Path("input.wav"));
    if (bWide) MakeDropFiles();
    const int nFiles = 2 + int(rng() % 4);
    for (int i = 0; i < nFiles; ++i) {
      std::string name = std::string(1, char('A' + i)) + ".WAV";
      const size_t nPick = rng() % (std::size(kRecordings) + (bWide ? std::size(kKinds) : 0));
      if (nPick < std::size(kRecordings)) {
        const char* source = kRecordings[nPick];
        std::filesystem::copy_file(std::string(ORVA_SOURCE_DIR) + "/" + source, Path(name.c_str()));
        g_strLog += "open " + name + " (" + source + ")\n";
      } else {
        const Kind& kind = kKinds[nPick - std::size(kRecordings)];
        WriteKind(kind, Path(name.c_str()));
        g_strLog += "open " + name + " (" + kind.name + ")\n";
      }
      ASSERT_TRUE(Open(Path(name.c_str()))) << name;
    }
    SnapshotOutside();
    folder = Folder();
    libraries = Libraries();
    UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &Answerer::Tick);
    EscapeWatch watch;
    watch.nLongMs = bWide ? 10000 : 4000;
    watch.Start(Frame()->m_hWnd);
    for (int nStep = 0; nStep < nSteps && !::testing::Test::HasFailure(); ++nStep) {
      Answerer::rng.seed(nSeed * 7919u + uint32_t(nStep));
      std::string step = OneStep(nStep);
      g_strLog += std::to_string(nStep) + ": " + step + "\n";
      const std::set<std::string> openBefore = OpenFiles();
      bToolUp = ToolUp();
      Answerer::named = step + "\n";
      ::alarm(kStepSeconds);
      Answerer::NewStep();
      watch.nPosted = 0;
      watch.nStepStartMs = EscapeWatch::NowMs();
      watch.bInStep = true;
      action();
      Pump();
      watch.bInStep = false;
      bToolUp |= ToolUp();
      bEnded = bWide && ProgramEnded();
      if (bEnded) {
        StartAgain();
        if (::testing::Test::HasFailure()) break;
        watch.hFrame = Frame()->m_hWnd;
      }
      ::alarm(0);
      if (std::getenv("ORVA_RANDOM_LOG"))
        g_strLog += "     (" + std::to_string(EscapeWatch::NowMs() - watch.nStepStartMs) + " ms)\n";
      if (watch.nPosted) g_strLog += "     Esc posted " + std::to_string(watch.nPosted) + " times\n";
      Check(openBefore);
      StopLongPlaying();
    }
    watch.Stop();
    ::KillTimer(nullptr, nTimer);
    OrvaSetAudioBackend(nullptr);
    if (::testing::Test::HasFailure()) {
      g_bLogPrinted = 0;
      PrintLog();
    }
    g_bRunning = 0;
    if (std::getenv("ORVA_RANDOM_LOG")) std::fputs(g_strLog.c_str(), stderr);
    std::printf("seed %u: %d steps\n", nSeed, nSteps);
  }

 private:
  static constexpr unsigned kStepSeconds = 120;
  static constexpr UINT_PTR kBeginTimer = 0x5EED;

  // Chooses the next step, sets action to it and returns its description.
  std::string OneStep(int)
  {
    std::vector<CChartWnd*> charts = Frame()->GetCharts();
    HWND hTool = AnyTool();
    // Weights of the kinds of step.
    const int weights[] = {
      20,           10, 5, 8, 16, 6, 7, 5, 4, 3, 2, hTool ? 12 : 0, charts.size() < 2 ? 6 : 1, bWide ? 4 : 0,
      bWide ? 1 : 0};
    int nTotal = 0;
    for (int w : weights) nTotal += w;
    int nPick = int(rng() % uint32_t(nTotal)), nKind = 0;
    while (nPick >= weights[nKind]) nPick -= weights[nKind++];
    CChartWnd* pChart = charts.empty() ? nullptr : charts[rng() % charts.size()];
    CChartWnd* pActive = Active();
    switch (nKind) {
      case 0:
        return MenuByClick();
      case 1:
        return MenuByAlt();
      case 2:
        if (!pActive) return MenuByClick();
        return ContextItem(pActive);
      case 3:
        return BarButton();
      case 4:
        return PressKey();
      case 5:
        if (!pChart) return PressKey();
        return ClickIn(pChart);
      case 6:
        if (!pChart) return PressKey();
        return CtrlDrag(pChart);
      case 7:
        if (!pChart) return MenuByClick();
        return ClickFrameOf(pChart);
      case 8:
        if (!pChart) return MenuByClick();
        return ClickCaptionOf(pChart);
      case 9:
        return CommandFromMenu(rng() % 3 ? ID_GROUP_NEW : ID_GROUP_OPEN);
      case 10:
        return Wait();
      case 11:
        return UseTool(hTool);
      case 12:
        return OpenAgain();
      case 13:
        return Drop(pChart);
      default:
        return Quit();
    }
  }

  // ---- menus

  using Item = MenuItem;
  std::vector<Item> Items()
  {
    bToolOpen = AnyTool() != nullptr;
    std::vector<Item> items;
    std::vector<int> path;
    CollectItems(
      ::GetMenu(Frame()->m_hWnd), path, "",
      [&](HMENU hMenu, int nPos, UINT nID) {
        const UINT nState = ::GetMenuState(hMenu, UINT(nPos), MF_BYPOSITION);
        // (Group > New and Open: left out while a tool is open, as above.)
        const BOOL bGroup = nID == ID_GROUP_NEW || nID == ID_GROUP_OPEN;
        return nID != 0 && path.size() > 1 && !kNeverChosen.count(nID) &&
               !(nState & (MF_GRAYED | MF_DISABLED)) && !(bGroup && bToolOpen && !bWide);
      },
      items);
    return items;
  }
  std::string MenuByClick()
  {
    std::vector<Item> items = Items();
    if (items.empty()) return Wait();
    Item item = items[rng() % items.size()];
    action = [this, item] { ChooseMenu(item.path, FALSE, FALSE); };
    return "menu " + item.text;
  }
  std::string CommandFromMenu(UINT nID)
  {
    std::vector<int> path = PathOf(nID);
    if (path.empty()) return Wait();
    action = [this, path] { ChooseMenu(path, FALSE, FALSE); };
    return "menu command " + std::to_string(nID);
  }
  // The letter after the ampersand of an item's text (0 when none).
  static char Mnemonic(HMENU hMenu, int nPos)
  {
    char text[128] = "";
    ::GetMenuStringA(hMenu, UINT(nPos), text, sizeof text, MF_BYPOSITION);
    for (const char* p = text; *p && p[1]; ++p)
      if (*p == '&' && p[1] != '&') return char(std::toupper(uint8_t(p[1])));
    return 0;
  }
  // The keys that reach the item by its letters: a letter shared in its menu is pressed until
  // the item is selected, then Enter.
  std::string MenuByAlt()
  {
    std::vector<Item> items = Items();
    if (items.empty()) return Wait();
    Item item = items[rng() % items.size()];
    std::vector<UINT> keys;
    std::string shown;
    HMENU hMenu = ::GetMenu(Frame()->m_hWnd);
    for (size_t level = 0; level < item.path.size(); ++level) {
      const int nPos = item.path[level];
      const char c = Mnemonic(hMenu, nPos);
      if (!c) return MenuByClick();
      int nBefore = 0, nShared = 0;
      for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i)
        if (Mnemonic(hMenu, i) == c) (i < nPos ? nBefore : nShared)++;
      nShared += nBefore;
      if (level == 0 && nShared > 1) return MenuByClick();
      for (int i = 0; i <= (nShared > 1 ? nBefore : 0); ++i) keys.push_back(UINT(c)), shown += c;
      if (nShared > 1) keys.push_back(VK_RETURN), shown += "+Enter";
      shown += " ";
      hMenu = ::GetSubMenu(hMenu, nPos);
    }
    action = [this, keys] { Keys(keys, TRUE); };
    return "Alt " + shown + "(" + item.text + ")";
  }
  std::string ContextItem(CChartWnd* pChart)
  {
    const int nClick = int(rng() % 12);
    HWND hChart = pChart->m_hWnd;
    action = [this, hChart, nClick] {
      if (CWnd* pWnd = CWnd::FromHandlePermanent(hChart)) ContextMenu(pWnd, nClick);
    };
    return "context menu of " + Name(pChart) + ", item " + std::to_string(nClick);
  }
  std::string BarButton()
  {
    HWND hBar = Frame()->GetButtonBar()->m_hWnd;
    std::vector<HWND> buttons;
    for (HWND h = ::GetWindow(hBar, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (::IsWindowVisible(h) && ::IsWindowEnabled(h)) buttons.push_back(h);
    if (buttons.empty()) return Wait();
    HWND hButton = buttons[rng() % buttons.size()];
    const int nID = ::GetDlgCtrlID(hButton);
    action = [hButton] {
      POINT p = OrvaClientCenter(hButton);
      OrvaClick(p.x, p.y);
    };
    return "bar button " + std::to_string(nID);
  }

  // ---- keys and the mouse on the charts

  std::string PressKey()
  {
    const Key& key = kKeys[rng() % std::size(kKeys)];
    action = [this, key] {
      if (key.bShift) OrvaInjectKey(VK_SHIFT, TRUE);
      if (key.bControl) OrvaInjectKey(VK_CONTROL, TRUE);
      OrvaInjectKey(key.vk, TRUE);
      OrvaInjectKey(key.vk, FALSE);
      if (key.bControl) OrvaInjectKey(VK_CONTROL, FALSE);
      if (key.bShift) OrvaInjectKey(VK_SHIFT, FALSE);
      Pump();
    };
    return std::string("key ") + key.name;
  }
  // A point of the window's client area at fractions (per mille) of its size, in screen units.
  static POINT ClientPoint(HWND hWnd, int nX, int nY)
  {
    RECT rc;
    ::GetClientRect(hWnd, &rc);
    POINT p{rc.right * nX / 1000, rc.bottom * nY / 1000};
    ::ClientToScreen(hWnd, &p);
    return p;
  }
  std::string ClickIn(CChartWnd* pChart)
  {
    const int nX = int(rng() % 1000), nY = int(rng() % 1000), nHow = int(rng() % 4);
    POINT p = ClientPoint(pChart->m_hWnd, nX, nY);
    action = [p, nHow] {
      if (nHow == 3)
        OrvaDoubleClick(p.x, p.y);
      else
        OrvaClick(p.x, p.y, nHow == 2 ? VK_RBUTTON : VK_LBUTTON);
    };
    static const char* const kHow[] = {"click", "click", "right click", "double click"};
    return std::string(kHow[nHow]) + " in " + Name(pChart) + " at " + std::to_string(nX) + "," +
           std::to_string(nY);
  }
  std::string CtrlDrag(CChartWnd* pChart)
  {
    const int nX0 = int(rng() % 1000), nX1 = int(rng() % 1000), nY = int(rng() % 1000);
    const BOOL bControl = rng() % 4 != 0;
    POINT a = ClientPoint(pChart->m_hWnd, nX0, nY), b = ClientPoint(pChart->m_hWnd, nX1, nY);
    action = [a, b, bControl] {
      if (bControl) OrvaInjectKey(VK_CONTROL, TRUE);
      OrvaDrag(a.x, a.y, b.x, b.y);
      if (bControl) OrvaInjectKey(VK_CONTROL, FALSE);
    };
    return std::string(bControl ? "Ctrl-drag" : "drag") + " in " + Name(pChart) + " from " +
           std::to_string(nX0) + " to " + std::to_string(nX1) + " at " + std::to_string(nY);
  }
  // A click on the window's frame: the close box, a scroll bar or another part of it.
  std::string ClickFrameOf(CChartWnd* pChart)
  {
    static const int kParts[] = {HTCLOSE, HTCLOSE, HTHSCROLL, HTHSCROLL, HTVSCROLL, HTMINBUTTON, HTMAXBUTTON};
    const int nPart = kParts[rng() % std::size(kParts)];
    const int nAt = int(rng() % 1000);
    HWND hWnd = pChart->m_hWnd;
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    std::vector<POINT> points;
    for (int y = rc.top; y < rc.bottom; y += 2)
      for (int x = rc.left; x < rc.right; x += 2)
        if (int(::SendMessageA(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y))) == nPart) points.push_back({x, y});
    if (points.empty()) {
      // Scroll bars that are controls of their own.
      std::vector<HWND> children;
      for (HWND h = ::GetWindow(hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::IsWindowVisible(h)) children.push_back(h);
      if (children.empty()) return ClickIn(pChart);
      HWND hChild = children[size_t(nAt) * children.size() / 1000];
      POINT p = ClientPoint(hChild, nAt, 500);
      action = [p] { OrvaClick(p.x, p.y); };
      return "click in child " + std::to_string(::GetDlgCtrlID(hChild)) + " of " + Name(pChart) + " at " +
             std::to_string(nAt);
    }
    POINT p = points[size_t(nAt) * points.size() / 1000];
    action = [p] { OrvaClick(p.x, p.y); };
    return "click on part " + std::to_string(nPart) + " of " + Name(pChart) + " at " + std::to_string(nAt);
  }
  std::string ClickCaptionOf(CChartWnd* pChart)
  {
    HWND hWnd = pChart->m_hWnd;
    action = [this, hWnd] {
      if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd)) ClickCaption(pWnd);
    };
    return "click the caption of " + Name(pChart);
  }

  // ---- the modeless tools

  // A visible top-level window of the program other than the frame, when one is up.
  HWND AnyTool()
  {
    std::vector<HWND> tools;
    HWND hFrame = Frame()->m_hWnd;
    ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        if (::IsWindowVisible(h) && ::GetWindow(h, GW_OWNER))
          reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      LPARAM(&tools));
    std::erase(tools, hFrame);
    return tools.empty() ? nullptr : tools[rng() % tools.size()];
  }
  // A tool is up (its own commands write its library).
  BOOL ToolUp()
  {
    BOOL bUp = FALSE;
    ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        if (::IsWindowVisible(h) && ::GetWindow(h, GW_OWNER)) *reinterpret_cast<BOOL*>(l) = TRUE;
        return TRUE;
      },
      LPARAM(&bUp));
    return bUp;
  }
  std::string UseTool(HWND hTool)
  {
    const std::string caption = Answerer::Caption(hTool);
    const int nHow = int(rng() % 6);
    if (nHow == 0) {
      action = [hTool] {
        if (::IsWindow(hTool)) ::SendMessageA(hTool, WM_COMMAND, IDCANCEL, 0);
      };
      return "close the tool '" + caption + "'";
    }
    std::vector<HWND> controls;
    for (HWND h = ::GetWindow(hTool, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (::IsWindowVisible(h) && ::IsWindowEnabled(h)) controls.push_back(h);
    if (controls.empty()) return Wait();
    HWND hControl = controls[rng() % controls.size()];
    const int nID = ::GetDlgCtrlID(hControl);
    if (nHow == 1) {
      const Key& key = kToolKeys[rng() % std::size(kToolKeys)];
      action = [hControl, key] {
        POINT p = OrvaClientCenter(hControl);
        OrvaClick(p.x, p.y);
        OrvaPressKey(key.vk, key.bShift, key.bControl);
      };
      return "in the tool '" + caption + "', key " + key.name + " on control " + std::to_string(nID);
    }
    action = [hControl] {
      POINT p = OrvaClientCenter(hControl);
      OrvaClick(p.x, p.y);
    };
    return "in the tool '" + caption + "', click control " + std::to_string(nID) + " '" +
           Answerer::Caption(hControl) + "'";
  }

  // ---- drops and quits (the widened run)

  // The odd things a user drops: a text file, an empty .wav and a folder, beside the run's files.
  void MakeDropFiles()
  {
    std::filesystem::create_directories(dir / "drops");
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(Path("drops/notes.txt")) << "not a sound\n";
    std::ofstream(Path("drops/EMPTY.WAV"));
  }
  // 1 to 3 names dropped on the frame's empty area or on a chart: the run's files, a name that is
  // gone, a text file, an empty .wav and a folder.
  std::string Drop(CChartWnd* pChart)
  {
    const std::string names[] = {Path("A.WAV"), Path("B.WAV"),           Path("GONE.WAV"),
                                 Path("sub"),   Path("drops/notes.txt"), Path("drops/EMPTY.WAV"),
                                 Path("C.WAV"), Path("drops/GONE2.WAV")};
    std::vector<std::string> files;
    const int nCount = 1 + int(rng() % 3);
    for (int i = 0; i < nCount; ++i) files.push_back(names[rng() % std::size(names)]);
    const BOOL bOnChart = pChart && rng() % 2;
    POINT p =
      bOnChart ? ClientPoint(pChart->m_hWnd, 500, 500) : ClientPoint(Frame()->m_hWndMDIClient, 500, 980);
    std::string shown;
    for (const std::string& f : files) shown += " " + std::filesystem::path(f).filename().string();
    action = [p, files] {
      std::vector<const char*> list;
      for (const std::string& f : files) list.push_back(f.c_str());
      OrvaInjectDropFiles(p.x, p.y, list.data(), int(list.size()));
    };
    return "drop" + shown + (bOnChart ? " on " + Name(pChart) : " on the frame");
  }
  // The program ended as a user or the system ends it: File > Exit, the frame's close box, a close
  // message, a termination or an interrupt signal.
  std::string Quit()
  {
    const int nHow = int(rng() % 5);
    HWND hFrame = Frame()->m_hWnd;
    switch (nHow) {
      case 0:
        return CommandFromMenu(ID_FILE_EXIT);
      case 1: {
        RECT rc;
        ::GetWindowRect(hFrame, &rc);
        for (int y = rc.top; y < rc.top + 40; ++y)
          for (int x = rc.right - 1; x > rc.right - 80; --x)
            if (int(::SendMessageA(hFrame, WM_NCHITTEST, 0, MAKELPARAM(x, y))) == HTCLOSE) {
              action = [x, y] { OrvaClick(x, y); };
              return "click the frame's close box";
            }
        return Wait();
      }
      case 2:
        action = [hFrame] { ::PostMessageA(hFrame, WM_CLOSE, 0, 0); };
        return "close message to the frame";
      default: {
        const int nSignal = nHow == 3 ? SIGTERM : SIGINT;
        action = [nSignal] {
          Answerer::bQuitAsked = TRUE;
          ::raise(nSignal);
          // The signal's watcher posts the quit.
          MSG msg;
          for (int i = 0; i < 200 && !::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE); ++i)
            OrvaRunFor(10);
        };
        return nHow == 3 ? "termination signal" : "interrupt signal";
      }
    }
  }
  BOOL ProgramEnded()
  {
    MSG msg;
    return !Frame() || !::IsWindow(Frame()->m_hWnd) ||
           ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
  }
  // Ends what is left of the program as its entry point does after its loop, and starts it again on
  // the same folders: it must come up, and every sound file must be whole.
  void StartAgain()
  {
    g_strLog += "     the program ended; start again\n";
    app.ExitInstance();
    app.m_pMainWnd = nullptr;
    OrvaRunUntilIdle();
    DropQuit();
    bStarted = FALSE;
    playing.clear();
    Answerer::bStarting = TRUE;
    Answerer::toldAtThisStart.clear();
    StartEmpty();
    Answerer::bStarting = FALSE;
    Answerer::bQuitAsked = FALSE;
    ASSERT_TRUE(Frame() && ::IsWindow(Frame()->m_hWnd)) << "the program did not start again";
    CheckToldOnce();
    Answerer::hFrame = Frame()->m_hWnd;
    OrvaSetAudioBackend(
      std::make_shared<CFileAudio>(Path("played.wav"), Path("input.wav"), AudioPace::realTime));
    Pump();
    g_strLog += "     started with " + std::to_string(Frame()->GetCharts().size()) + " windows\n";
  }

  // A note given at a start and again at a later one, with no file it names changed in between (it
  // should have been given once: the file's record keeps that it was told).
  void CheckToldOnce()
  {
    const auto now = Folder();
    for (const std::string& message : Answerer::toldAtThisStart) {
      std::map<std::string, std::pair<uintmax_t, int64_t>> named;
      for (const auto& [path, state] : now)
        if (message.find(std::filesystem::path(path).filename().string()) != std::string::npos)
          named[path] = state;
      auto told = toldAtStarts.find(message);
      if (told != toldAtStarts.end() && !named.empty() && told->second == named)
        ADD_FAILURE() << "told again at a start, the files it names unchanged: " << message;
      toldAtStarts[message] = named;
    }
  }

  // ---- others

  std::string Wait()
  {
    action = [] { OrvaRunFor(100); };
    return "wait";
  }
  // Opens one of the run's files again when it is not open (as a user opens a recent file).
  std::string OpenAgain()
  {
    std::vector<std::string> closed;
    for (char c = 'A'; c <= 'E'; ++c) {
      std::string path = Path((std::string(1, c) + ".WAV").c_str());
      if (std::filesystem::exists(path) && !IsOpen(path)) closed.push_back(path);
    }
    if (closed.empty()) return Wait();
    std::string path = closed[rng() % closed.size()];
    action = [this, path] { Open(path); };
    return "open again " + std::filesystem::path(path).filename().string();
  }
  BOOL IsOpen(const std::string& path)
  {
    for (CChartWnd* pChart : Frame()->GetCharts())
      if (std::string(pChart->GetPathName()) == path) return TRUE;
    return FALSE;
  }
  static std::string Name(CChartWnd* pChart)
  {
    return std::filesystem::path(std::string(pChart->GetPathName())).filename().string();
  }

  // A window that has played for a few steps is stopped, so that a loop does not fill the disk.
  void StopLongPlaying()
  {
    if (!Frame()) return;
    for (CChartWnd* pChart : Frame()->GetCharts()) {
      auto* pWave = dynamic_cast<CWaveWnd*>(pChart);
      if (!pWave || !pWave->IsPlaying()) {
        playing.erase(pChart->m_hWnd);
        continue;
      }
      if (++playing[pChart->m_hWnd] > 4) {
        g_strLog += "     stop playing " + Name(pChart) + "\n";
        pWave->StopPlaying();
        Pump();
      }
    }
  }

  // ---- the checks after each step

  // The files of the recordings and of the folder the test started in, by path: size and hash.
  std::map<std::string, std::pair<uintmax_t, uint64_t>> Outside()
  {
    std::map<std::string, std::pair<uintmax_t, uint64_t>> files;
    std::error_code error;
    for (const char* source : kRecordings) {
      std::string path = std::string(ORVA_SOURCE_DIR) + "/" + source;
      files[path] = {std::filesystem::file_size(path, error), HashOf(path)};
    }
    for (const auto& entry : std::filesystem::directory_iterator(savedFolder, error))
      if (entry.is_regular_file(error))
        files[entry.path().string()] = {entry.file_size(error),
                                        uint64_t(entry.last_write_time(error).time_since_epoch().count())};
    return files;
  }
  // The names in the root folder, and those beside the run's folder that the run could have
  // written there (the names it types, its files' and the program's own): other programs write
  // beside it too.
  std::set<std::string> Around()
  {
    static const std::set<std::string> kOurs = {
      "A.WAV",    "B.WAV",     "C.WAV",      "D.WAV",    "E.WAV",   "NEW.WAV",    "REL.WAV",
      "DOT.WAV",  "IN.WAV",    "X.WAV",      "GONE.WAV", "GONE",    "SUB",        "RESULT.WAV",
      "LEFT.WAV", "RIGHT.WAV", "STEREO.WAV", "WAVE.WAV", "MIX.WAV", "RESULT.DET", "A.DET"};
    std::set<std::string> names;
    std::error_code error;
    for (const std::filesystem::path& at : {std::filesystem::path("/"), dir.parent_path()})
      for (const auto& entry : std::filesystem::directory_iterator(at, error)) {
        std::string upper = entry.path().filename().string();
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        if (at == "/" || kOurs.count(upper)) names.insert(entry.path().string());
      }
    return names;
  }
  void SnapshotOutside()
  {
    outside = Outside();
    if (bWide) around = Around();
  }
  // The run's folder with the program folder, but for the temporary folder: path, size and time of
  // change.
  std::map<std::string, std::pair<uintmax_t, int64_t>> Folder()
  {
    std::map<std::string, std::pair<uintmax_t, int64_t>> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (error) break;
      const std::string path = it->path().string();
      if (path == Path("tmp")) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file(error))
        files[path] = {it->file_size(error), int64_t(it->last_write_time(error).time_since_epoch().count())};
    }
    return files;
  }
  std::set<std::string> OpenFiles()
  {
    std::set<std::string> files;
    if (Frame())
      for (CChartWnd* pChart : Frame()->GetCharts()) files.insert(std::string(pChart->GetPathName()));
    return files;
  }
  void Check(const std::set<std::string>& openBefore = {})
  {
    ASSERT_TRUE(Frame() && ::IsWindow(Frame()->m_hWnd)) << "the program ended";
    EXPECT_EQ(Outside(), outside) << "a file outside the run's folder changed";
    for (CChartWnd* pChart : Frame()->GetCharts()) {
      if (!dynamic_cast<CWaveWnd*>(pChart)) continue;
      const std::string path(pChart->GetPathName());
      EXPECT_EQ(WaveFault(path), "") << path;
    }
    if (bWide) CheckFolders(openBefore);
  }
  static std::string Upper(std::string text)
  {
    for (char& c : text) c = char(std::toupper(uint8_t(c)));
    return text;
  }
  // A sound file, or the detection or information file beside one.
  static BOOL IsRecordFile(const std::string& path)
  {
    const std::string ext = Upper(std::filesystem::path(path).extension().string());
    return ext == ".WAV" || ext == ".DET" || ext == ".INF";
  }
  // A file of a recording's record explained by the step: named by it (the file or one beside it
  // of the same stem), or beside a window open before or after it.
  static BOOL Explained(const std::string& path, const std::set<std::string>& open)
  {
    const std::filesystem::path p(path);
    const std::string named = Upper(Answerer::named), stem = Upper(p.stem().string());
    if (named.find(Upper(p.filename().string())) != std::string::npos) return TRUE;
    for (const char* ext : {".WAV", ".DET", ".INF"})
      if (named.find(stem + ext) != std::string::npos) return TRUE;
    for (const std::string& o : open) {
      const std::filesystem::path q(o);
      if (q.parent_path() == p.parent_path() && Upper(q.stem().string()) == stem) return TRUE;
    }
    return FALSE;
  }
  // A sound, detection or information file changed or removed by a step that did not name it (no
  // window of it or of its sound open before or after, no dialog or box of the step showing its
  // name, no name typed), a sound file that is not whole, a dropped name that is gone now there,
  // or a file written beside the run's folders.
  // The program folder's libraries (colours, equalizer presets, filters, noise prints, setups) by
  // path: size and hash.
  std::map<std::string, std::pair<uintmax_t, uint64_t>> Libraries()
  {
    std::map<std::string, std::pair<uintmax_t, uint64_t>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "home", error)) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file(error) && entry.path().filename().string().starts_with("orvawin.") &&
          !IsRecordFile(path))
        files[path] = {entry.file_size(error), HashOf(path)};
    }
    return files;
  }
  // None removed, none left empty, none changed by a step that showed no dialog or box, had no
  // tool up and did not end the program.
  void CheckLibraries()
  {
    auto now = Libraries();
    for (const auto& [path, state] : libraries) {
      auto after = now.find(path);
      if (after == now.end()) {
        ADD_FAILURE() << path << " was removed";
      } else if (after->second.first == 0 && state.first != 0) {
        ADD_FAILURE() << path << " was left empty";
      } else if (after->second != state && Answerer::answers.empty() && !bEnded && !bToolUp) {
        ADD_FAILURE() << path << " changed though the step showed no dialog";
      }
    }
    libraries = std::move(now);
  }
  void CheckFolders(const std::set<std::string>& openBefore)
  {
    std::set<std::string> open = OpenFiles();
    open.insert(openBefore.begin(), openBefore.end());
    auto now = Folder();
    for (const auto& [path, state] : now) {
      if (!IsRecordFile(path) || path.starts_with(Path("drops")) || path == Path("played.wav")) continue;
      auto was = folder.find(path);
      const BOOL bChanged = was != folder.end() && was->second != state;
      if (bChanged && !Explained(path, open))
        ADD_FAILURE() << path << " changed though the step named it nowhere";
      const BOOL bWave = Upper(path).ends_with(".WAV");
      if (bWave && (bChanged || was == folder.end()) &&
          !Answerer::otherKinds.count(std::filesystem::path(path).filename().string())) {
        EXPECT_EQ(WaveFault(path), "") << path;
      }
    }
    for (const auto& [path, state] : folder)
      if (IsRecordFile(path) && !now.count(path) && !path.starts_with(Path("drops")) &&
          !Explained(path, open))
        ADD_FAILURE() << path << " was removed though the step named it nowhere";
    CheckLibraries();
    for (const char* gone : {"GONE.WAV", "drops/GONE2.WAV"})
      EXPECT_FALSE(std::filesystem::exists(Path(gone))) << gone << " was made by a drop of its name";
    std::set<std::string> aroundNow = Around();
    for (const std::string& path : aroundNow)
      if (!around.count(path)) ADD_FAILURE() << path << " was written outside the run's folders";
    around = std::move(aroundNow);
    folder = std::move(now);
  }

  std::mt19937 rng;
  std::function<void()> action;
  std::map<std::string, std::pair<uintmax_t, uint64_t>> outside;
  std::map<HWND, int> playing;
  BOOL bToolOpen = FALSE;
  BOOL bWide = FALSE;
  BOOL bEnded = FALSE;   // the program ended in the step and was started again
  BOOL bToolUp = FALSE;  // a tool was up before or after the step
  std::map<std::string, std::pair<uintmax_t, int64_t>> folder;
  std::map<std::string, std::pair<uintmax_t, uint64_t>> libraries;
  std::set<std::string> around;
  // The notes given at the starts so far, with the state of the files each named.
  std::map<std::string, std::map<std::string, std::pair<uintmax_t, int64_t>>> toldAtStarts;
};

// A box that takes no Esc (Yes and No only), answered that often in a step and still up, is ended
// by the button that changes nothing, so that a lasting step does not hold the run.
TEST_F(RandomInput, ABoxWithoutCancelAnsweredOftenIsEnded)
{
  StartEmpty();
  Answerer::hFrame = Frame()->m_hWnd;
  Answerer::NewStep();
  const int nSaved = Answerer::nAnswersBeforeLate;
  Answerer::nAnswersBeforeLate = 0;
  UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &Answerer::Tick);
  ::alarm(20);
  const int nAnswer = ::MessageBoxA(Frame()->m_hWnd, "Do you want to register this file?", "OrvaPro 98",
                                    MB_YESNO | MB_ICONQUESTION);
  ::alarm(0);
  ::KillTimer(nullptr, nTimer);
  Answerer::nAnswersBeforeLate = nSaved;
  EXPECT_EQ(nAnswer, IDNO);
}

// The Open dialog (built without a template, as the Save dialogs) has names typed in its file-name
// box before it is answered, in some of the steps that meet it.
TEST_F(RandomInput, TheOpenDialogIsGivenNames)
{
  StartEmpty();
  Answerer::hFrame = Frame()->m_hWnd;
  Answerer::bWide = TRUE;
  UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &Answerer::Tick);
  g_strLog.clear();
  ::alarm(60);
  for (uint32_t nStep = 0; nStep < 6; ++nStep) {
    Answerer::rng.seed(nStep);
    Answerer::NewStep();
    Answerer::bQuitAsked = TRUE;  // (no quit: the program stays up)
    ChooseMenu(PathOf(ID_FILE_OPEN), FALSE, FALSE);
    Pump();
  }
  ::alarm(0);
  ::KillTimer(nullptr, nTimer);
  Answerer::bWide = FALSE;
  Answerer::bQuitAsked = FALSE;
  EXPECT_NE(g_strLog.find("typed '"), std::string::npos) << g_strLog;
  EXPECT_NE(g_strLog.find("' in Edit " + std::to_string(edt1)), std::string::npos) << g_strLog;
}

// The fixed seeds of the test suite; each runs on its own.
class RandomInputSeed : public RandomInput, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RandomInputSeed, RunsWithoutAFault)
{
  Run(GetParam(), 100);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomInputSeed, ::testing::Values(1u, 2u, 3u));

// Runs that found a fault, replayed: the seed and the steps up to the fault.
struct Replay {
  uint32_t nSeed;
  int nSteps;
  const char* fault;
  RandomInput::Reach reach = RandomInput::Reach::wide;
  bool bOnDisplay = false;  // on the SDL display, where an X server is given
};
const Replay kReplays[] = {
  {44987804, 50,
   "CD format turned a mono file stereo while its cursor was in view: the info bar read "
   "the cursor's samples past the columns read in the old format",
   RandomInput::Reach::buttons},
  {45337205, 40,
   "CD format turned a mono file stereo while its window was moved: the chart was painted "
   "from the columns read in the old format, in the new frame size",
   RandomInput::Reach::buttons},
  {88300015, 16,
   "the DeNoise test's on-line preview had its running DeHiss engine rebuilt from the dialog's "
   "thread while the engine's own thread used it (seen under the thread checker)",
   RandomInput::Reach::buttons},
  {51947115, 8,
   "a plug-in that writes past its own port array (cmt's feedback delay line) was offered and run: "
   "its fifth port overwrote the heap beside the array"},
  {52291207, 238,
   "the program started again read its group file, which set the temporary folder while the peak "
   "summaries of the windows it had opened were stored through it on their own thread (seen under the "
   "thread checker)"},
  {54819203, 2,
   "a length of audition typed beyond any count of frames (1e39 seconds, read as infinite) was turned "
   "into a count of frames that no integer holds (seen under the undefined-behaviour checker)"},
  {54819211, 135,
   "DeHum run with a multiplicity of 99999999 typed: the notch bank filled arrays for every notch "
   "typed (gigabytes) before keeping the few below half the rate, and the step did not end"},
  {54819213, 97,
   "Unpack's separation spin stepped from 'nan' typed in its field and set its position from a "
   "count no integer holds (seen under the undefined-behaviour checker)"},
  {56246230, 82,
   "Trim length's percent field with 'nan' typed turned it into a count of bytes that no integer "
   "holds (seen under the undefined-behaviour checker)"},
  {61060008, 400,
   "the Filter Builder's mode pictures (20 by 20 pixels) were loaded once for the process and never "
   "freed: four or five were left at the program's end (seen under the leak checker)"},
  {61060009, 400, "the Filter Builder's mode pictures were left at the program's end (the leak checker)"},
  {61070004, 300, "the Filter Builder's mode pictures were left at the program's end (the leak checker)",
   RandomInput::Reach::wide, true},
};

class RandomInputReplay : public RandomInput, public ::testing::WithParamInterface<Replay> {};

TEST_P(RandomInputReplay, RunsWithoutTheFault)
{
  SCOPED_TRACE(GetParam().fault);
  if (!GetParam().bOnDisplay) {
    Run(GetParam().nSeed, GetParam().nSteps, GetParam().reach);
  } else {
    if (!std::getenv("ORVA_RANDOM_ON_DISPLAY") || !std::getenv("DISPLAY"))
      GTEST_SKIP() << "ORVA_RANDOM_ON_DISPLAY and DISPLAY are not both set";
    RunOnTheDisplay(GetParam().nSeed, GetParam().nSteps);
  }
}

INSTANTIATE_TEST_SUITE_P(FoundFaults, RandomInputReplay, ::testing::ValuesIn(kReplays),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.nSeed); });

// The run that bench/random-input starts with new seeds, and a replay: ORVA_RANDOM_SEED and
// ORVA_RANDOM_STEPS name it.
TEST_F(RandomInput, FromTheEnvironment)
{
  const char* seed = std::getenv("ORVA_RANDOM_SEED");
  if (!seed) GTEST_SKIP() << "ORVA_RANDOM_SEED is not set";
  const char* steps = std::getenv("ORVA_RANDOM_STEPS");
  const uint32_t nSeed = uint32_t(std::strtoul(seed, nullptr, 10));
  const int nSteps = steps ? std::atoi(steps) : 500;
  if (std::getenv("ORVA_RANDOM_ON_DISPLAY"))
    RunOnTheDisplay(nSeed, nSteps);
  else
    Run(nSeed, nSteps);
}

// One short seed on the real display, where an X server is given (tests/random/CMakeLists.txt starts
// one with xvfb-run when it is installed and sets ORVA_RANDOM_ON_DISPLAY).
TEST_F(RandomInput, OnTheRealDisplay)
{
  if (!std::getenv("ORVA_RANDOM_ON_DISPLAY") || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "ORVA_RANDOM_ON_DISPLAY and DISPLAY are not both set";
  RunOnTheDisplay(5, 30);
}

}  // namespace
