// The program's start-up options, tried on the program itself: --help, and the settings of
// ORVA_DISPLAY and ORVA_AUDIO that cannot be used.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs the program with the environment and arguments given (shell words), at most 30 seconds.
ProgramRun RunProgram(const std::string& env, const std::string& args)
{
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " timeout 30 '" +
                    ORVA_PROGRAM + "' " + args + " 2>&1 </dev/null";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(StartOptions, HelpPrintsTheUsageAndExits)
{
  ProgramRun r = RunProgram("ORVA_DISPLAY=headless ORVA_AUDIO=null", "--help");
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"Usage:", "FILE", "ORVA_DISPLAY", "ORVA_AUDIO", "ORVA_HOME"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word << " in\n" << r.out;
}

TEST(StartOptions, SettingsThatCannotBeUsedAreNamedAndTheProgramStops)
{
  struct Case {
    std::string env;
    const char* says;
  } cases[] = {
    {"ORVA_DISPLAY=nowhere ORVA_AUDIO=null", "unknown display \"nowhere\""},
    {"ORVA_DISPLAY=headless ORVA_AUDIO=loud", "unknown audio \"loud\""},
    {"ORVA_DISPLAY=headless ORVA_AUDIO=file:", "unknown audio \"file:\""},
    {"ORVA_DISPLAY=sdl ORVA_AUDIO=null", "no display to open"},
    {"ORVA_DISPLAY=sdl ORVA_AUDIO=null DISPLAY=:97531", "cannot open the display DISPLAY=:97531"},
  };
  for (const Case& c : cases) {
    ProgramRun r = RunProgram(c.env, "");
    EXPECT_EQ(r.status, 1) << c.env << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.env << "\n" << r.out;
    EXPECT_EQ(r.out.find("OrvaPro 98:"), r.out.rfind("OrvaPro 98:")) << "said once: " << r.out;
  }
}
