// The C-preprocessor subset of resource scripts: #include, #define (object-like), #undef, #ifdef,
// #ifndef, #if, #elif, #else, #endif, comments. Turns a script into tokens with macros expanded.
// Headers (.h, .hpp, .c, .cpp) contribute only their directives, as with the Windows tool.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/rc/RcToken.h"

class CRcPreprocessor {
 public:
  void AddIncludeDir(const std::string& dir) { m_includeDirs.push_back(dir); }
  // NAME or NAME=value from the command line.
  void Define(const std::string& definition);

  // Reads a file as if #included from the top of the script; throws RcError.
  void IncludeFile(const std::string& path);
  // Reads the script; the tokens gather in Tokens().
  void Run(const std::string& path);

  const std::vector<RcToken>& Tokens() const { return m_tokens; }
  // Every file read, for the build's dependency list.
  const std::set<std::string>& Files() const { return m_files; }
  bool IsDefined(const std::string& name) const { return m_macros.count(name) != 0; }

  // Finds a file named in the script: beside the including file, then on the include path.
  std::string FindFile(const std::string& name, const std::string& fromFile, bool quoted) const;

  // Evaluates an expression of the #if line (C operators, defined(), undefined names are 0).
  static long long EvalCondition(const std::vector<RcToken>& tokens, const RcLocation& where);
  static void Tokenize(const std::shared_ptr<const std::string>& line, const RcLocation& where,
                       std::vector<RcToken>& out);

 private:
  struct Macro {
    bool function = false;
    std::vector<RcToken> body;
    std::string fault;  // why the body does not form tokens (a C++ header's 1.5f): reported on use
  };
  struct Condition {
    bool parentActive;
    bool active;
    bool taken;
    bool seenElse;
    RcLocation opened;
  };

  void ProcessFile(const std::string& path, const RcLocation& from, bool headerOnly);
  void Directive(const std::string& text, const RcLocation& where, const std::string& path, bool headerOnly,
                 std::vector<Condition>& conditions);
  void Expand(const std::vector<RcToken>& in, std::vector<RcToken>& out, std::set<std::string>& active,
              const RcLocation* useSite) const;

  std::vector<std::string> m_includeDirs;
  std::map<std::string, Macro> m_macros;
  std::vector<RcToken> m_tokens;
  std::set<std::string> m_files;
  std::set<std::string> m_onceFiles;
  int m_depth = 0;
};
