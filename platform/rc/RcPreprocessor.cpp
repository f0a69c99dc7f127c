#include "platform/rc/RcPreprocessor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

bool FileExists(const std::string& path)
{
  struct stat st;
  // Directories fail this test, so an empty file name joined to an include directory is not taken
  // as found.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DirectoryOf(const std::string& path)
{
  size_t slash = path.rfind('/');
  // "menu.rc" gives "." and "/menu.rc" gives an empty string, so appending "/" and a name works in
  // both cases.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Lower(std::string s)
{
  // The cast matters for bytes above 0x7F: tolower is undefined for negative values other than
  // EOF.
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

bool IsHeaderName(const std::string& path)
{
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  // "Ids.H" counts as a header. In "lib.h/menu" the last dot gives ".h/menu", which matches
  // nothing.
  std::string ext = Lower(path.substr(dot));
  return ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cpp";
}

// Windows headers that scripts include for the names this compiler already knows.
bool IsKnownSystemHeader(const std::string& name)
{
  static const char* const known[] = {"windows.h", "winres.h",   "winresrc.h", "afxres.h",
                                      "winuser.h", "commctrl.h", "richedit.h", "dlgs.h",
                                      "winnt.h",   "ntdef.h",    "winver.h"};
  // Only the part after the last slash or backslash is compared, in lower case, so "sdk\WinUser.h"
  // is known as well.
  std::string base =
    Lower(name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1));
  for (const char* k : known)
    if (base == k) return true;
  return false;
}

// Blanks out comments, keeping line breaks and strings.
std::string StripComments(const std::string& text)
{
  // The copy keeps its length and its line breaks, because ProcessFile counts lines in the result.
  std::string out = text;
  enum { Normal, InString, InChar, Line, Block } state = Normal;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    char next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (state) {
      case Normal:
        if (c == '"')
          state = InString;
        else if (c == '\'')
          state = InChar;
        else if (c == '/' && next == '/') {
          state = Line;
          out[i] = ' ';
        } else if (c == '/' && next == '*') {
          state = Block;
          out[i] = out[i + 1] = ' ';
          ++i;
        }
        break;
      case InString:
      case InChar:
        // An escaped quote does not end the string. A line break does, so a stray apostrophe
        // affects only the rest of its own line.
        if (c == '\\' && next != '\n' && next != '\0')
          ++i;
        else if ((state == InString && c == '"') || (state == InChar && c == '\'') || c == '\n')
          state = Normal;
        break;
      case Line:
        if (c == '\n')
          state = Normal;
        else
          out[i] = ' ';
        break;
      case Block:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = Normal;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

// The first multi-byte UTF-8 sequence, which Windows-1252 text almost never contains.
size_t FindUtf8Sequence(const std::string& text)
{
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    // The lead byte tells how many continuation bytes (0x80 to 0xBF) must follow. C3 A9 is
    // reported; a lone E9 followed by the letter "t" is not, since 0x74 is no continuation byte.
    int follow = (c >= 0xC2 && c <= 0xDF)   ? 1
                 : (c >= 0xE0 && c <= 0xEF) ? 2
                 : (c >= 0xF0 && c <= 0xF4) ? 3
                                            : 0;
    if (follow == 0 || i + follow >= text.size()) continue;
    bool valid = true;
    for (int k = 1; k <= follow; ++k) valid = valid && ((unsigned char)text[i + k] & 0xC0) == 0x80;
    if (valid) return i;
  }
  return std::string::npos;
}

bool IsNameStart(char c)
{
  return std::isalpha((unsigned char)c) || c == '_';
}

bool IsNameChar(char c)
{
  return std::isalnum((unsigned char)c) || c == '_';
}

// Precedence climbing over the tokens of an #if line.
class ConditionParser {
 public:
  ConditionParser(const std::vector<RcToken>& tokens, const RcLocation& where)
      : m_tokens(tokens), m_where(where)
  {
  }

  long long Parse()
  {
    long long v = Ternary();
    // Tokens left over are an error. This also catches a function-like macro: in F(1) the name F
    // counts as 0 and the "(" remains.
    if (m_pos < m_tokens.size())
      throw RcError(m_where, "unexpected '" + m_tokens[m_pos].text + "' in #if expression");
    return v;
  }

 private:
  bool Accept(const char* op)
  {
    // The whole token text is compared, so "<" never takes half of a "<<" token.
    if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == RcToken::Punct && m_tokens[m_pos].text == op) {
      ++m_pos;
      return true;
    }
    return false;
  }
  long long Ternary()
  {
    // Level 0 is "||", the loosest binary operator. Values are computed while parsing, so both
    // branches of "?:" are evaluated and one is then picked.
    long long c = Binary(0);
    if (Accept("?")) {
      long long a = Ternary();
      if (!Accept(":")) throw RcError(m_where, "missing ':' in #if expression");
      long long b = Ternary();
      return c ? a : b;
    }
    return c;
  }
  // Reads operands one level tighter, then loops over operators of its own level, which groups
  // them from the left: 8-3-2 becomes 5, then 3. For 1+2*3 the "+" level reads 1, gets 6 from the
  // "*" level and returns 7.
  long long Binary(int level)
  {
    static const std::vector<std::vector<std::string>> levels = {
      {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
      {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level == (int)levels.size()) return Unary();
    long long v = Binary(level + 1);
    for (;;) {
      std::string op;
      for (const std::string& o : levels[level])
        if (Accept(o.c_str())) {
          op = o;
          break;
        }
      if (op.empty()) return v;
      long long r = Binary(level + 1);
      if (op == "||")
        v = v || r;
      else if (op == "&&")
        v = v && r;
      else if (op == "|")
        v |= r;
      else if (op == "^")
        v ^= r;
      else if (op == "&")
        v &= r;
      else if (op == "==")
        v = v == r;
      else if (op == "!=")
        v = v != r;
      else if (op == "<")
        v = v < r;
      else if (op == ">")
        v = v > r;
      else if (op == "<=")
        v = v <= r;
      else if (op == ">=")
        v = v >= r;
      else if (op == "<<")
        v = (r >= 0 && r < 63) ? v << r : 0;
      else if (op == ">>")
        v = (r >= 0 && r < 63) ? v >> r : 0;
      else if (op == "+")
        v += r;
      else if (op == "-")
        v -= r;
      else if (op == "*")
        v *= r;
      else {
        if (r == 0) throw RcError(m_where, "division by zero in #if expression");
        v = op == "/" ? v / r : v % r;
      }
    }
  }
  long long Unary()
  {
    if (Accept("-")) return -Unary();
    if (Accept("+")) return Unary();
    if (Accept("!")) return !Unary();
    if (Accept("~")) return ~Unary();
    if (Accept("(")) {
      long long v = Ternary();
      if (!Accept(")")) throw RcError(m_where, "missing ')' in #if expression");
      return v;
    }
    if (m_pos >= m_tokens.size()) throw RcError(m_where, "incomplete #if expression");
    const RcToken& t = m_tokens[m_pos++];
    if (t.kind == RcToken::Number) return t.value;
    // Macros were expanded before parsing, so a name still here has no usable value and counts as
    // 0.
    if (t.kind == RcToken::Name) return 0;
    throw RcError(m_where, "unexpected '" + t.text + "' in #if expression");
  }

  // Held by reference: the token vector must outlive the parser. EvalCondition uses a temporary
  // parser within one expression.
  const std::vector<RcToken>& m_tokens;
  RcLocation m_where;
  size_t m_pos = 0;
};

}  // namespace

void CRcPreprocessor::Tokenize(const std::shared_ptr<const std::string>& line, const RcLocation& where,
                               std::vector<RcToken>& out)
{
  const std::string& s = *line;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace((unsigned char)c)) {
      ++i;
      continue;
    }
    RcToken t;
    t.where = where;
    t.lineText = line;
    // Taken before an L prefix is skipped, so the column of a wide string is that of the L.
    t.column = i;
    if ((c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"') {
      t.wide = true;
      ++i;
      c = '"';
    }
    if (c == '"') {
      size_t j = i + 1;
      for (;;) {
        if (j >= s.size()) throw RcError(where, "unterminated string");
        // A backslash takes the next character with it, and a doubled quote stays inside the
        // string. Neither is decoded here: "a""b" yields the text a""b with both inner quotes.
        if (s[j] == '\\' && j + 1 < s.size()) {
          j += 2;
        } else if (s[j] == '"') {
          if (j + 1 < s.size() && s[j + 1] == '"')
            j += 2;
          else
            break;
        } else {
          ++j;
        }
      }
      t.kind = RcToken::String;
      t.text = s.substr(i + 1, j - i - 1);
      i = j + 1;
    } else if (std::isdigit((unsigned char)c)) {
      size_t j = i;
      unsigned long long v = 0;
      bool hex = c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X');
      if (hex) {
        j += 2;
        if (j >= s.size() || !std::isxdigit((unsigned char)s[j]))
          throw RcError(where, "bad number '" + s.substr(i, j - i) + "'");
        // Each digit shifts the value by four bits: 0x1F gives 1, then 16 + 15 = 31.
        for (; j < s.size() && std::isxdigit((unsigned char)s[j]); ++j)
          v = (v << 4) |
              (unsigned)(std::isdigit((unsigned char)s[j]) ? s[j] - '0'
                                                           : (std::tolower((unsigned char)s[j]) - 'a' + 10));
      } else {
        // A leading zero does not mean octal: 010 is 10.
        for (; j < s.size() && std::isdigit((unsigned char)s[j]); ++j) v = v * 10 + (unsigned)(s[j] - '0');
      }
      if (v > 0xFFFFFFFFull)
        throw RcError(where, "number '" + s.substr(i, j - i) + "' does not fit in 32 bits");
      for (; j < s.size() && std::strchr("lLuU", s[j]); ++j)
        if (s[j] == 'l' || s[j] == 'L') t.isLong = true;
      // A name character directly after the number is an error. 1.5f becomes the number 1, the
      // punctuation "." and then fails on "5f".
      if (j < s.size() && IsNameChar(s[j]))
        throw RcError(where, "bad token '" + s.substr(i, j + 1 - i) + "'");
      t.kind = RcToken::Number;
      t.value = (DWORD)v;
      t.text = s.substr(i, j - i);
      i = j;
    } else if (IsNameStart(c)) {
      size_t j = i;
      while (j < s.size() && IsNameChar(s[j])) ++j;
      t.kind = RcToken::Name;
      t.text = s.substr(i, j - i);
      i = j;
    } else {
      static const char* const twoChar[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
      t.kind = RcToken::Punct;
      // Any other character becomes a token of its own unless it starts one of the pairs. The text
      // length then moves the position by one or two.
      t.text = std::string(1, c);
      for (const char* op : twoChar)
        if (s.compare(i, 2, op) == 0) t.text = op;
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
}

long long CRcPreprocessor::EvalCondition(const std::vector<RcToken>& tokens, const RcLocation& where)
{
  return ConditionParser(tokens, where).Parse();
}

void CRcPreprocessor::Define(const std::string& definition)
{
  size_t eq = definition.find('=');
  std::string name = definition.substr(0, eq);
  Macro m;
  // "NAME" alone gets the body 1, while "NAME=" gets an empty body and expands to nothing.
  std::string value = eq == std::string::npos ? std::string("1") : definition.substr(eq + 1);
  Tokenize(std::make_shared<const std::string>(value), RcLocation{}, m.body);
  m_macros[name] = std::move(m);
}

std::string CRcPreprocessor::FindFile(const std::string& rawName, const std::string& fromFile,
                                      bool quoted) const
{
  std::string name = rawName;
  std::replace(name.begin(), name.end(), '\\', '/');
  // Doubled separators are reduced, so res\\app.ico and res\app.ico both become res/app.ico.
  for (size_t p; (p = name.find("//")) != std::string::npos;) name.erase(p, 1);
  // An absolute path is never looked up on the include path. An empty result means not found.
  if (!name.empty() && name[0] == '/') return FileExists(name) ? name : std::string();
  if (quoted && !fromFile.empty()) {
    std::string candidate = DirectoryOf(fromFile) + "/" + name;
    if (FileExists(candidate)) return candidate;
  }
  for (const std::string& dir : m_includeDirs) {
    std::string candidate = dir + "/" + name;
    if (FileExists(candidate)) return candidate;
  }
  return std::string();
}

void CRcPreprocessor::IncludeFile(const std::string& path)
{
  // A header read this way adds no tokens, but its macros stay defined for everything read later.
  ProcessFile(path, RcLocation{}, IsHeaderName(path));
}

void CRcPreprocessor::Run(const std::string& path)
{
  // The main script is always read for its text, whatever its extension.
  ProcessFile(path, RcLocation{}, false);
}

void CRcPreprocessor::ProcessFile(const std::string& path, const RcLocation& from, bool headerOnly)
{
  if (m_onceFiles.count(path)) return;
  // Up to 65 files may be open inside one another. The limit also ends a file that includes itself
  // without a guard.
  if (m_depth > 64) throw RcError(from, "#include nested too deeply");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RcError(from, "cannot open '" + path + "'");
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Recorded only once the file has opened, so the dependency list holds no missing files.
  m_files.insert(path);
  std::string text = StripComments(buffer.str());
  if (!headerOnly) {
    // Comments are already blank here, so UTF-8 inside them is accepted. Headers are not checked
    // at all, since only their directives count.
    size_t at = FindUtf8Sequence(text);
    if (at != std::string::npos)
      throw RcError(RcLocation{std::make_shared<const std::string>(path),
                               1 + (int)std::count(text.begin(), text.begin() + at, '\n')},
                    "the text is UTF-8; resource scripts are Windows-1252");
  }

  auto file = std::make_shared<const std::string>(path);
  // Local to this file, so an #endif cannot close an #if of the including file.
  std::vector<Condition> conditions;
  ++m_depth;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    // One logical line: physical lines joined where they end with a backslash.
    int firstLine = lineNo + 1;
    std::string line;
    for (;;) {
      size_t nl = text.find('\n', pos);
      std::string part = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      pos = nl == std::string::npos ? text.size() : nl + 1;
      ++lineNo;
      // The carriage return goes first; otherwise a backslash before CR LF would not be last and
      // the lines would not join.
      if (!part.empty() && part.back() == '\r') part.pop_back();
      if (!part.empty() && part.back() == '\\' && pos < text.size()) {
        part.pop_back();
        line += part;
        continue;
      }
      line += part;
      break;
    }
    RcLocation where{file, firstLine};
    size_t first = line.find_first_not_of(" \t");
    bool active = conditions.empty() || conditions.back().active;
    // Directives are handled even in a skipped block, because nested conditions must still be
    // counted there.
    if (first != std::string::npos && line[first] == '#') {
      Directive(line.substr(first + 1), where, path, headerOnly, conditions);
      continue;
    }
    if (!active || headerOnly || first == std::string::npos) continue;
    std::vector<RcToken> raw;
    // Skipped text never gets this far, so it need not form valid tokens.
    Tokenize(std::make_shared<const std::string>(line), where, raw);
    std::set<std::string> expanding;
    Expand(raw, m_tokens, expanding, nullptr);
  }
  --m_depth;
  // Names the innermost condition still open, at the line where it began.
  if (!conditions.empty()) throw RcError(conditions.back().opened, "#if without #endif");
}

void CRcPreprocessor::Directive(const std::string& text, const RcLocation& where, const std::string& path,
                                bool headerOnly, std::vector<Condition>& conditions)
{
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return;  // a lone '#'
  size_t j = i;
  while (j < text.size() && IsNameChar(text[j])) ++j;
  std::string name = text.substr(i, j - i);
  std::string rest = text.substr(j);
  bool active = conditions.empty() || conditions.back().active;

  // Called only by directives that need tokens, so "#error use the 3rd form" does not fail on
  // "3rd".
  auto restTokens = [&]() {
    std::vector<RcToken> tokens;
    Tokenize(std::make_shared<const std::string>(rest), where, tokens);
    return tokens;
  };
  auto condition = [&]() {
    // defined NAME and defined(NAME) are decided before expansion.
    std::vector<RcToken> tokens = restTokens(), replaced;
    // Expansion would otherwise replace the name inside defined(): with A as 5, defined(A) would
    // become defined(5). Each use turns into the number 1 or 0, and function-like macros count as
    // defined.
    for (size_t k = 0; k < tokens.size(); ++k) {
      if (tokens[k].kind == RcToken::Name && tokens[k].text == "defined") {
        bool paren = k + 1 < tokens.size() && tokens[k + 1].text == "(";
        size_t n = k + (paren ? 2 : 1);
        if (n >= tokens.size() || tokens[n].kind != RcToken::Name ||
            (paren && (n + 1 >= tokens.size() || tokens[n + 1].text != ")")))
          throw RcError(where, "bad use of 'defined'");
        RcToken t = tokens[k];
        t.kind = RcToken::Number;
        t.value = IsDefined(tokens[n].text) ? 1 : 0;
        replaced.push_back(t);
        // Moves to the last token used; the loop's own step then goes past it. In "defined(A) &&
        // B" this lands on ")" and the next round sees "&&".
        k = n + (paren ? 1 : 0);
      } else {
        replaced.push_back(tokens[k]);
      }
    }
    std::vector<RcToken> expanded;
    std::set<std::string> expanding;
    Expand(replaced, expanded, expanding, &where);
    // Reached also when the expression is just a macro with an empty body.
    if (expanded.empty()) throw RcError(where, "#" + name + " without an expression");
    return EvalCondition(expanded, where) != 0;
  };
  auto singleName = [&]() {
    std::vector<RcToken> tokens = restTokens();
    if (tokens.empty() || tokens[0].kind != RcToken::Name) throw RcError(where, "#" + name + " needs a name");
    return tokens[0].text;
  };

  if (name == "ifdef" || name == "ifndef" || name == "if") {
    bool value = false;
    // In a skipped block the expression is not evaluated, but an entry is still pushed so that its
    // #endif finds a match. For #ifndef the comparison is with false, so an undefined name gives
    // true.
    if (active) value = name == "if" ? condition() : (IsDefined(singleName()) == (name == "ifdef"));
    conditions.push_back(Condition{active, active && value, active && value, false, where});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (conditions.empty()) throw RcError(where, "#" + name + " without #if");
    Condition& c = conditions.back();
    if (name == "endif") {
      conditions.pop_back();
      return;
    }
    if (c.seenElse) throw RcError(where, "#" + name + " after #else");
    if (name == "else") {
      c.seenElse = true;
      c.active = c.parentActive && !c.taken;
    } else {
      // The order of the tests matters: the expression is evaluated only if the parent is active
      // and no earlier branch was chosen.
      c.active = c.parentActive && !c.taken && condition();
    }
    // Stays true once a branch was chosen. After #if 0, #elif 1, a second #elif 1 and the #else
    // are both skipped.
    c.taken = c.taken || c.active;
    return;
  }
  if (!active) return;
  if (name == "define") {
    size_t k = rest.find_first_not_of(" \t");
    size_t e = k;
    while (e < rest.size() && IsNameChar(rest[e])) ++e;
    // When nothing follows #define, k and e are both npos, so this test must come before the
    // substr calls.
    if (k == std::string::npos || e == k || !IsNameStart(rest[k]))
      throw RcError(where, "#define needs a name");
    Macro m;
    std::string body = rest.substr(e);
    // Only a parenthesis touching the name makes a function-like macro; "#define A (1)" has a
    // space first and is an ordinary one.
    if (!body.empty() && body[0] == '(') {
      // Function-like macros are known to #ifdef but not expanded.
      m.function = true;
    } else {
      try {
        Tokenize(std::make_shared<const std::string>(body), where, m.body);
      } catch (const RcError& e) {
        // Drops the tokens read before the failure, such as the 1 and "." of 1.5f.
        m.body.clear();
        // Cuts the location and the nine characters of ": error: " off the message, so this
        // depends on the format RcError builds. Expand adds the place of use instead.
        m.fault = std::string(e.what()).substr(where.Describe().size() + 9);
      }
    }
    m_macros[rest.substr(k, e - k)] = std::move(m);
  } else if (name == "undef") {
    m_macros.erase(singleName());
  } else if (name == "include") {
    // The file name is taken from the raw text, so macros are not expanded in it and backslashes
    // reach FindFile unchanged.
    size_t k = rest.find_first_not_of(" \t");
    if (k == std::string::npos || (rest[k] != '"' && rest[k] != '<'))
      throw RcError(where, "#include needs a \"file\" or <file>");
    char close = rest[k] == '"' ? '"' : '>';
    size_t e = rest.find(close, k + 1);
    if (e == std::string::npos) throw RcError(where, "unterminated file name in #include");
    std::string fileName = rest.substr(k + 1, e - k - 1);
    // The search comes before the list of known headers, so a file of such a name on the include
    // path is read.
    std::string found = FindFile(fileName, path, close == '"');
    if (found.empty()) {
      // Headers shared with C++ code may include the compiler's own headers: those add no ids.
      if (IsKnownSystemHeader(fileName) || (headerOnly && close == '>')) return;
      throw RcError(where, "cannot find include file '" + fileName + "'");
    }
    // The found file's own extension decides whether its text counts, not the kind of file that
    // includes it. Passing the current location makes a failure to open point at this #include.
    ProcessFile(found, where, IsHeaderName(found));
  } else if (name == "pragma") {
    std::vector<RcToken> tokens = restTokens();
    if (!tokens.empty() && tokens[0].text == "once") m_onceFiles.insert(path);
  } else if (name == "error") {
    throw RcError(where, "#error" + rest);
  } else if (name == "line") {
    // Ignored.
  } else {
    throw RcError(where, "unknown directive '#" + name + "'");
  }
}

void CRcPreprocessor::Expand(const std::vector<RcToken>& in, std::vector<RcToken>& out,
                             std::set<std::string>& active, const RcLocation* useSite) const
{
  for (const RcToken& t : in) {
    // A macro already being expanded is left as a plain name. With A defined as B and B as A,
    // expanding A yields B, then A, and stops there.
    if (t.kind == RcToken::Name && !active.count(t.text)) {
      auto it = m_macros.find(t.text);
      if (it != m_macros.end() && !it->second.function) {
        if (!it->second.fault.empty())
          throw RcError(useSite ? *useSite : t.where,
                        "macro '" + t.text + "' cannot be used here: " + it->second.fault);
        active.insert(t.text);
        // A copy, because the stored body must keep its own locations for other uses.
        std::vector<RcToken> body = it->second.body;
        for (RcToken& b : body) {
          // Errors point at the line that uses the macro.
          b.where = useSite ? *useSite : t.where;
          b.lineText = t.lineText;
          b.column = t.column;
        }
        // The outermost place of use is passed down, so a fault in a nested macro is reported at
        // the line the script wrote.
        Expand(body, out, active, useSite ? useSite : &t.where);
        // Removed again so that a second use on the same line, as in "A A", is expanded too.
        active.erase(t.text);
        continue;
      }
    }
    out.push_back(t);
  }
}
