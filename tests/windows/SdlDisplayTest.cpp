// The program on an X server through the SDL display: a click and keys sent through the server reach
// the wave window while the program waits idle for input, the screen they leave is the one the
// headless display makes of the same input, and the X window shows exactly that screen, through the
// window's own surface (scale 1) and through a streaming texture (scale 2).
//
// The test starts an Xvfb of its own (or uses DISPLAY when none can be started) and skips, with the
// reason, only when there is no X server to use.
#include "WindowsTestSupport.h"

#include "platform/user/Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

const int kWidth = 640, kHeight = 480;

// Xlib and its XTest extension, loaded at run time.
class CXLibrary {
 public:
  CXLibrary()
      : m_x11(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)),
        m_xtst(dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
  {
  }
  ~CXLibrary()
  {
    if (m_xtst) dlclose(m_xtst);
    if (m_x11) dlclose(m_x11);
  }
  bool Loaded() const { return m_x11 && m_xtst; }
  template <class F>
  F Get(const char* name) const
  {
    void* lib = std::strncmp(name, "XTest", 5) == 0 ? m_xtst : m_x11;
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  }

 private:
  void* m_x11;
  void* m_xtst;
};

#define X_FUNCTION(name) const decltype(&::name) name = lib.Get<decltype(&::name)>(#name)

typedef int (*FakeMotionProc)(Display*, int, int, int, unsigned long);
typedef int (*FakeButtonProc)(Display*, unsigned, Bool, unsigned long);
typedef int (*FakeKeyProc)(Display*, unsigned, Bool, unsigned long);

// A connection to the server, as another client (the user's input) sees it.
struct CXClient {
  explicit CXClient(const CXLibrary& lib) : lib(lib) {}
  const CXLibrary& lib;
  X_FUNCTION(XOpenDisplay);
  X_FUNCTION(XCloseDisplay);
  X_FUNCTION(XDefaultRootWindow);
  X_FUNCTION(XQueryTree);
  X_FUNCTION(XFetchName);
  X_FUNCTION(XFree);
  X_FUNCTION(XGetWindowAttributes);
  X_FUNCTION(XTranslateCoordinates);
  X_FUNCTION(XGetImage);
  X_FUNCTION(XSync);
  X_FUNCTION(XFlush);
  X_FUNCTION(XKeysymToKeycode);
  X_FUNCTION(XSetInputFocus);
  const FakeMotionProc XTestFakeMotionEvent = lib.Get<FakeMotionProc>("XTestFakeMotionEvent");
  const FakeButtonProc XTestFakeButtonEvent = lib.Get<FakeButtonProc>("XTestFakeButtonEvent");
  const FakeKeyProc XTestFakeKeyEvent = lib.Get<FakeKeyProc>("XTestFakeKeyEvent");

  // The program's top-level window, or 0.
  Window FindProgramWindow(Display* dpy)
  {
    Window root = XDefaultRootWindow(dpy), parent, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes a;
      if (XFetchName(dpy, children[i], &name) && name && std::strcmp(name, "OrvaPro 98") == 0 &&
          XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }
};

// An Xvfb of the test's own, stopped at the end.
class CXServer {
 public:
  ~CXServer()
  {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  // The display name to use; empty with the reason in why when there is none.
  std::string Start(CXClient& x, std::string& why)
  {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const int n = 100 + int((::getpid() * 7 + attempt * 131) % 800);
      if (::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
      const std::string name = ":" + std::to_string(n);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      // -noreset: the server would otherwise start over, refusing connections for a moment, each
      // time its last client leaves, as it does between the two scales.
      const char* argv[] = {"Xvfb",      name.c_str(), "-screen",  "0",    "1600x1200x24",
                            "-nolisten", "tcp",        "-noreset", nullptr};
      const int err = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (err != 0) {
        m_pid = 0;
        why = "Xvfb could not be started (" + std::string(std::strerror(err)) + ")";
        break;
      }
      for (int wait = 0; wait < 200; ++wait) {
        if (Display* dpy = x.XOpenDisplay(name.c_str())) {
          x.XCloseDisplay(dpy);
          return name;
        }
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = 0;
      why = "Xvfb did not start";
    }
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
      if (Display* dpy = x.XOpenDisplay(display)) {
        x.XCloseDisplay(dpy);
        return display;
      }
      why += std::string(", and DISPLAY=") + display + " cannot be opened";
    }
    return std::string();
  }

 private:
  pid_t m_pid = 0;
};

// The program's screen: an MDI frame filling it and a wave window on a short stereo file.
struct Scene {
  RecordingHost host;
  CMDIFrameWnd* frame = nullptr;
  CWaveWnd* wave = nullptr;
  POINT click = {0, 0};

  bool Open(const std::string& path)
  {
    OrvaLoadProgramResources();
    SetChartHost(&host);
    frame = new CMDIFrameWnd;
    if (!frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth, kHeight))) return false;
    TestApp().m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    wave = CWaveWnd::OpenWindow(path.c_str(), nullptr, frame, CRect(0, 0, 560, 300));
    OrvaRunUntilIdle();
    if (!wave) return false;
    click = {200, 120};
    wave->ClientToScreen(&click);
    return true;
  }
  std::vector<DWORD> Screen() const
  {
    std::vector<DWORD> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(OrvaScreenPixel(x, y));
    return pixels;
  }
  // The wave window as drawn, frame and caption included (the frame's menu bar above it is left
  // out: the windows' shared menus are made once a process, for its first display).
  std::vector<DWORD> Wave() const
  {
    CRect r;
    wave->GetWindowRect(&r);
    std::vector<DWORD> pixels;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(OrvaScreenPixel(x, y));
    return pixels;
  }
  void Close()
  {
    TestApp().m_pMainWnd = nullptr;
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    OrvaRunUntilIdle();
    SetChartHost(nullptr);
  }
};

void WriteScene(const std::string& path)
{
  WriteWav(path, 2, 16, 44100, 30000,
           [](int f, int c) { return int((f % 700 - 350) * (c ? 40 : 70) * (1 + f / 6000) / 4); });
}

// The program's top-level window once the server shows it, or 0.
Window WaitForProgramWindow(CXClient& x, Display* dpy)
{
  Window window = 0;
  for (int i = 0; i < 100 && !window; ++i) {
    window = x.FindProgramWindow(dpy);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return window;
}

// Starts the SDL display at that scale, opens the scene on it and finds its window on the X server.
void ShowScene(CXClient& x, const std::string& display, const std::string& path, int scale, Scene& scene,
               Display*& dpy, Window& window)
{
  ::setenv("ORVA_DISPLAY_SCALE", std::to_string(scale).c_str(), 1);
  std::string error;
  ASSERT_TRUE(OrvaStartDisplay("sdl", kWidth, kHeight, &error)) << error;
  ASSERT_TRUE(scene.Open(path));
  OrvaPresentScreen();
  dpy = x.XOpenDisplay(display.c_str());
  ASSERT_NE(dpy, nullptr);
  window = WaitForProgramWindow(x, dpy);
  ASSERT_NE(window, 0u);
}

// What the server shows in the window, as screen pixels, once it has taken everything sent and shows
// what was expected (or after two seconds); bEven is set when every pixel of a scaled block is alike.
std::vector<DWORD> Shown(CXClient& x, Display* dpy, Window window, int scale,
                         const std::vector<DWORD>& expected, bool& bEven)
{
  std::vector<DWORD> shown;
  for (int attempt = 0; attempt < 50; ++attempt) {
    x.XSync(dpy, False);
    XImage* image =
      x.XGetImage(dpy, window, 0, 0, unsigned(kWidth * scale), unsigned(kHeight * scale), AllPlanes, ZPixmap);
    if (!image || image->bits_per_pixel != 32) {
      if (image) XDestroyImage(image);
      ADD_FAILURE() << "no 32-bit image of the window";
      return {};
    }
    shown.assign(size_t(kWidth) * kHeight, 0);
    bEven = true;
    for (int y = 0; y < kHeight * scale; ++y) {
      const uint32_t* row =
        reinterpret_cast<const uint32_t*>(image->data + size_t(y) * image->bytes_per_line);
      for (int xx = 0; xx < kWidth * scale; ++xx) {
        DWORD& p = shown[size_t(y / scale) * kWidth + xx / scale];
        const DWORD v = row[xx] & 0xFFFFFF;
        if (y % scale == 0 && xx % scale == 0)
          p = v;
        else if (p != v)
          bEven = false;
      }
    }
    XDestroyImage(image);
    if (bEven && shown == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return shown;
}

}  // namespace

TEST(SdlDisplay, InputFromTheServerDrawsWhatTheHeadlessScreenDraws)
{
  CXLibrary lib;
  if (!lib.Loaded()) GTEST_SKIP() << "no X client library (libX11.so.6, libXtst.so.6) to send input with";
  CXClient x(lib);
  CXServer server;
  std::string why;
  const std::string display = server.Start(x, why);
  if (display.empty()) GTEST_SKIP() << "no X server to show the program on: " << why;

  const std::filesystem::path dir = MakeTestFolder("orva_sdl_");
  ASSERT_FALSE(dir.empty());
  const std::string path = (dir / "scene.wav").string();
  WriteScene(path);

  // The same input on the headless screen.
  ASSERT_TRUE(OrvaStartHeadless(kWidth, kHeight));
  std::vector<DWORD> expected, untouched;
  {
    Scene scene;
    ASSERT_TRUE(scene.Open(path));
    untouched = scene.Wave();
    OrvaClick(scene.click.x, scene.click.y);
    OrvaPressKey(VK_UP);
    OrvaPressKey(VK_PRIOR);
    OrvaRunUntilIdle();
    expected = scene.Wave();
    scene.Close();
  }
  ASSERT_NE(expected, untouched);

  ::setenv("DISPLAY", display.c_str(), 1);
  for (int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    Scene scene;
    Display* dpy = nullptr;
    Window window = 0;
    ShowScene(x, display, path, scale, scene, dpy, window);
    if (testing::Test::HasFatalFailure()) return;
    int left = 0, top = 0;
    Window child;
    ASSERT_TRUE(x.XTranslateCoordinates(dpy, window, x.XDefaultRootWindow(dpy), 0, 0, &left, &top, &child));

    // The user's input comes while the program waits in GetMessage; a watchdog ends the wait if it
    // is never woken.
    const int nResolution = scene.wave->GetResolution();
    const DWORD idThread = ::GetCurrentThreadId();
    std::atomic<bool> timedOut{false}, done{false};
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      x.XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
      x.XTestFakeMotionEvent(dpy, -1, left + scene.click.x * scale, top + scene.click.y * scale, 0);
      x.XTestFakeButtonEvent(dpy, 1, True, 0);
      x.XTestFakeButtonEvent(dpy, 1, False, 0);
      for (KeySym key : {KeySym(XK_Up), KeySym(XK_Prior)}) {
        x.XTestFakeKeyEvent(dpy, x.XKeysymToKeycode(dpy, key), True, 0);
        x.XTestFakeKeyEvent(dpy, x.XKeysymToKeycode(dpy, key), False, 0);
      }
      x.XSync(dpy, False);
      for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!done) {
        timedOut = true;
        ::PostThreadMessage(idThread, WM_NULL, 0, 0);
      }
    });
    MSG msg;
    while (scene.wave->GetResolution() == nResolution && !timedOut && ::GetMessage(&msg, nullptr, 0, 0)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    done = true;
    user.join();
    EXPECT_FALSE(timedOut) << "the input did not wake the waiting program";
    // The key releases, and the picture sent.
    OrvaRunFor(100);
    OrvaRunUntilIdle();
    OrvaPresentScreen();
    EXPECT_EQ(scene.Wave(), expected);
    const std::vector<DWORD> screen = scene.Screen();

    // What the server shows, once it has taken everything sent.
    bool bEven = false;
    const std::vector<DWORD> shown = Shown(x, dpy, window, scale, screen, bEven);
    EXPECT_TRUE(bEven);
    EXPECT_EQ(shown, screen);
    x.XCloseDisplay(dpy);
    scene.Close();
    OrvaStopDisplay();
  }
  ::unsetenv("ORVA_DISPLAY_SCALE");
  std::filesystem::remove_all(dir);
}

// Only what drawing changed is sent to the server: drawing done outside any paint reaches it as well,
// whether an XOR cursor line, an area copied on the screen, a desktop-wide outline or drawing through
// a DC not yet released.
TEST(SdlDisplay, DrawingOutsideAPaintReachesTheServer)
{
  CXLibrary lib;
  if (!lib.Loaded()) GTEST_SKIP() << "no X client library (libX11.so.6, libXtst.so.6)";
  CXClient x(lib);
  CXServer server;
  std::string why;
  const std::string display = server.Start(x, why);
  if (display.empty()) GTEST_SKIP() << "no X server to show the program on: " << why;
  const std::filesystem::path dir = MakeTestFolder("orva_sdl_");
  ASSERT_FALSE(dir.empty());
  const std::string path = (dir / "scene.wav").string();
  WriteScene(path);

  ::setenv("DISPLAY", display.c_str(), 1);
  for (int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    Scene scene;
    Display* dpy = nullptr;
    Window window = 0;
    ShowScene(x, display, path, scale, scene, dpy, window);
    if (testing::Test::HasFatalFailure()) return;
    const HWND hWave = scene.wave->m_hWnd;
    struct Step {
      const char* name;
      std::function<void(HDC)> draw;
      HWND hWnd;
    };
    const Step steps[] = {
      {"an XOR cursor line",
       [](HDC dc) {
         SetROP2(dc, R2_XORPEN);
         HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
         MoveToEx(dc, 150, 5, nullptr);
         LineTo(dc, 150, 200);
         SelectObject(dc, old);
       },
       hWave},
      {"an area copied", [](HDC dc) { BitBlt(dc, 20, 20, 120, 60, dc, 60, 40, SRCCOPY); }, hWave},
      {"a desktop-wide outline",
       [](HDC dc) {
         RECT r{300, 200, 420, 260};
         DrawFocusRect(dc, &r);
       },
       nullptr},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      const std::vector<DWORD> before = scene.Screen();
      HDC dc = ::GetDC(step.hWnd);
      step.draw(dc);
      ::ReleaseDC(step.hWnd, dc);
      OrvaPresentScreen();
      const std::vector<DWORD> screen = scene.Screen();
      ASSERT_NE(screen, before);
      bool bEven = false;
      EXPECT_EQ(Shown(x, dpy, window, scale, screen, bEven), screen);
    }
    // Drawn, and shown while the DC is still held.
    HDC dc = ::GetDC(hWave);
    RECT r{200, 100, 260, 140};
    ::InvertRect(dc, &r);
    OrvaPresentScreen();
    const std::vector<DWORD> screen = scene.Screen();
    bool bEven = false;
    EXPECT_EQ(Shown(x, dpy, window, scale, screen, bEven), screen) << "drawing through a DC not released";
    ::ReleaseDC(hWave, dc);
    x.XCloseDisplay(dpy);
    scene.Close();
    OrvaStopDisplay();
  }
  ::unsetenv("ORVA_DISPLAY_SCALE");
  std::filesystem::remove_all(dir);
}
