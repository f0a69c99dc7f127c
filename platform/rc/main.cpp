// orva_rc: compiles a resource script into a C++ source that registers its resources.
//
//   orva_rc [-I dir]... [-D NAME[=value]]... [-C CLASS]... -n FUNCTION -o OUT.cpp [-d OUT.d] [-r OUT.res]
//           SCRIPT.rc
//
// -C declares a window class of the program that CONTROL statements may name; -r also writes the
// resources as a 32-bit .res file.
//
// The standard style, flag and key names come from platform/base/WinStyles.h, found on the
// include path (or at the source tree the tool was built from).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/rc/RcOutput.h"

#ifndef ORVA_RC_SOURCE_ROOT
#define ORVA_RC_SOURCE_ROOT "."
#endif

namespace {

int Usage()
{
  std::fprintf(
    stderr,
    "usage: orva_rc [-I dir]... [-D NAME[=value]]... [-C CLASS]... -n FUNCTION -o OUT.cpp [-d OUT.d] "
    "[-r OUT.res] SCRIPT.rc\n");
  return 2;
}

bool IsIdentifier(const std::string& s)
{
  if (s.empty() || std::isdigit((unsigned char)s[0])) return false;
  for (char c : s)
    if (!std::isalnum((unsigned char)c) && c != '_') return false;
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  CRcPreprocessor source;
  std::string output, depFile, resFile, function, script;
  std::vector<std::string> classes;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* flag) -> std::string {
      if (arg.size() > 2) return arg.substr(2);
      if (i + 1 >= argc) {
        std::fprintf(stderr, "orva_rc: %s needs a value\n", flag);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg.compare(0, 2, "-I") == 0)
      source.AddIncludeDir(value("-I"));
    else if (arg.compare(0, 2, "-D") == 0)
      source.Define(value("-D"));
    else if (arg.compare(0, 2, "-o") == 0)
      output = value("-o");
    else if (arg.compare(0, 2, "-C") == 0)
      classes.push_back(value("-C"));
    else if (arg.compare(0, 2, "-r") == 0)
      resFile = value("-r");
    else if (arg.compare(0, 2, "-d") == 0)
      depFile = value("-d");
    else if (arg.compare(0, 2, "-n") == 0)
      function = value("-n");
    else if (!arg.empty() && arg[0] == '-')
      return Usage();
    else if (script.empty())
      script = arg;
    else
      return Usage();
  }
  if (script.empty() || output.empty() || function.empty()) return Usage();
  if (!IsIdentifier(function)) {
    std::fprintf(stderr, "orva_rc: '%s' is not a function name\n", function.c_str());
    return 2;
  }
  source.AddIncludeDir(ORVA_RC_SOURCE_ROOT);

  try {
    std::string styles = source.FindFile("platform/base/WinStyles.h", std::string(), false);
    if (styles.empty()) {
      std::fprintf(stderr, "orva_rc: cannot find platform/base/WinStyles.h on the include path\n");
      return 1;
    }
    source.IncludeFile(styles);
    source.Run(script);
    CRcCompiler compiler(source);
    for (const std::string& c : classes) compiler.AddWindowClass(c);
    compiler.Compile();
    for (const std::string& w : compiler.Warnings()) std::fprintf(stderr, "%s\n", w.c_str());
    if (!RcWriteFile(output, RcMakeCppSource(compiler.Resources(), function, script))) {
      std::fprintf(stderr, "orva_rc: cannot write '%s'\n", output.c_str());
      return 1;
    }
    if (!resFile.empty() && !RcWriteFile(resFile, RcMakeResFile(compiler.Resources()))) {
      std::fprintf(stderr, "orva_rc: cannot write '%s'\n", resFile.c_str());
      return 1;
    }
    if (!depFile.empty()) {
      std::set<std::string> files = source.Files();
      files.insert(compiler.DataFiles().begin(), compiler.DataFiles().end());
      if (!RcWriteFile(depFile, RcMakeDepFile(output, files))) {
        std::fprintf(stderr, "orva_rc: cannot write '%s'\n", depFile.c_str());
        return 1;
      }
    }
  } catch (const RcError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
