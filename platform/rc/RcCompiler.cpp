/*
 * Compiles the tokens of a resource script into binary resources. A recursive-descent parser walks
 * the tokens with one shared cursor; each statement's parser appends little-endian bytes to a
 * buffer and passes it to Add, which files it under type, name and language. Sizes, counts and end
 * marks that are known late are patched into the buffer afterwards by index, as the buffer may
 * move while it grows. Strings are the exception: they are gathered from all string tables and
 * become resources once the input ends. Errors throw RcError with the source location, so nothing
 * resumes after the first one.
 */
#include "platform/rc/RcCompiler.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/CodePage1252.h"
#include "platform/base/WinStyles.h"

namespace {

// 64 MiB; ReadDataFile loads a file into memory whole and refuses a larger one.
const std::streamoff kMaxDataFile = 64 << 20;

// One icon or cursor file produces two types: its images go under 3 or 1, and the directory that
// lists them under 14 or 12.
const WORD kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
           kRtAccelerator = 9, kRtRcData = 10, kRtGroupCursor = 12, kRtGroupIcon = 14, kRtVersion = 16;

RcKey IdKey(WORD id)
{
  RcKey k;
  k.id = id;
  return k;
}

// Lengths are compared first, so a prefix such as "BEG" does not match "BEGIN".
bool IEquals(const std::string& a, const char* b)
{
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
  return true;
}

// Folds ASCII letters alone, independent of the locale; bytes above 127 keep their value. Names
// and types pass through here, which makes their lookup ignore case.
std::string Upper(std::string s)
{
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return s;
}

// Writes the low 16 bits, low byte first, and drops the rest; callers check the range where it
// matters.
void PutWord(std::vector<BYTE>& out, DWORD v)
{
  out.push_back((BYTE)v);
  out.push_back((BYTE)(v >> 8));
}

void PutDword(std::vector<BYTE>& out, DWORD v)
{
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

// Pads relative to the start of the buffer, so it is right only for a buffer that begins where its
// resource begins.
void Align4(std::vector<BYTE>& out)
{
  while (out.size() % 4) out.push_back(0);
}

// Adds a terminating zero. Counted strings, as in string tables, must write their units
// themselves.
void PutUnits(std::vector<BYTE>& out, const std::vector<WORD>& units)
{
  for (WORD u : units) PutWord(out, u);
  PutWord(out, 0);
}

std::vector<WORD> Widen(const std::string& bytes)
{
  std::vector<WORD> units;
  for (char c : bytes) units.push_back(orva1252::ToUnicode((BYTE)c));
  return units;
}

// An integer id as 0xFFFF and the id, a name as a terminated string.
void PutNameOrId(std::vector<BYTE>& out, const RcKey& key)
{
  if (key.isId) {
    PutWord(out, 0xFFFF);
    PutWord(out, key.id);
  } else {
    PutUnits(out, Widen(key.name));
  }
}

// Does no bounds check: the caller must know that at + 1 lies inside the data.
WORD ReadWord(const std::vector<BYTE>& d, size_t at)
{
  return (WORD)(d[at] | (d[at + 1] << 8));
}

DWORD ReadDword(const std::vector<BYTE>& d, size_t at)
{
  return ReadWord(d, at) | ((DWORD)ReadWord(d, at + 2) << 16);
}

// Decodes the escapes of a string token. A narrow string gives bytes (later widened through
// Windows-1252); in a wide string an escape gives a UTF-16 unit directly.
struct DecodedString {
  // The two vectors run in parallel, one entry per decoded character.
  std::vector<WORD> values;
  std::vector<bool> direct;  // value is a UTF-16 unit, not a code-page byte
};

DecodedString Decode(const RcToken& t)
{
  DecodedString d;
  const std::string& s = t.text;
  auto push = [&](DWORD v, bool escape) {
    // Narrow values are cut to a byte, so "\777" (511) becomes 255. Narrow escapes also stay
    // code-page bytes: "\x80" is widened to the euro sign, while L"\x80" stays U+0080.
    d.values.push_back((WORD)(t.wide && escape ? v : (v & 0xFF)));
    d.direct.push_back(t.wide && escape);
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A doubled quote inside a string stands for one quote.
    if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
      push('"', false);
      // The extra step skips the second quote of the pair.
      ++i;
    } else if (c == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      switch (e) {
        case 'n':
          push('\n', true);
          break;
        case 't':
          push('\t', true);
          break;
        case 'r':
          push('\r', true);
          break;
        case 'a':
          push(0x08, true);
          break;  // right-aligns the rest of a menu item
        case '\\':
          push('\\', true);
          break;
        case '"':
          push('"', true);
          break;
        case '\'':
          push('\'', true);
          break;
        case 'x':
        case 'X': {
          DWORD v = 0;
          int n = 0;
          // Bounding the digits lets ordinary text follow an escape: narrow "\x414" is the byte
          // 0x41 and then the character 4.
          int maxDigits = t.wide ? 4 : 2;
          while (n < maxDigits && i + 1 < s.size() && std::isxdigit((unsigned char)s[i + 1])) {
            char h = s[++i];
            v = v * 16 +
                (DWORD)(std::isdigit((unsigned char)h) ? h - '0' : std::tolower((unsigned char)h) - 'a' + 10);
            ++n;
          }
          // With no hex digit after it, the backslash and the letter are kept as plain text.
          if (n == 0) {
            push('\\', false);
            push((BYTE)e, false);
          } else {
            push(v, true);
          }
          break;
        }
        default:
          // Octal escapes take up to 3 digits, or 6 in a wide string: "\101" is 65. "\0" also
          // comes through here.
          if (e >= '0' && e <= '7') {
            DWORD v = (DWORD)(e - '0');
            for (int n = 1; n < (t.wide ? 6 : 3) && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7';
                 ++n)
              v = v * 8 + (DWORD)(s[++i] - '0');
            push(v, true);
          } else {
            // An unknown escape keeps its backslash, so "\q" stays two characters.
            push('\\', false);
            push((BYTE)e, false);
          }
      }
    } else {
      // A backslash at the very end of the string has nothing to escape and arrives here as a
      // literal.
      push((BYTE)c, false);
    }
  }
  return d;
}

std::vector<WORD> ToUnits(const DecodedString& d)
{
  std::vector<WORD> units;
  for (size_t i = 0; i < d.values.size(); ++i)
    units.push_back(d.direct[i] ? d.values[i] : orva1252::ToUnicode((BYTE)d.values[i]));
  return units;
}

// The reverse direction of ToUnits, for names and raw data: wide escapes are brought back to the
// code page, and other values are already bytes.
std::string ToBytes(const DecodedString& d)
{
  std::string bytes;
  for (size_t i = 0; i < d.values.size(); ++i)
    bytes += d.direct[i] ? orva1252::FromUnicode(d.values[i]) : (char)d.values[i];
  return bytes;
}

// One shorthand control statement. The style is combined with WS_CHILD and WS_VISIBLE in
// ParseControl, and hasText tells whether a text argument comes before the id.
struct ControlKind {
  const char* keyword;
  WORD atom;  // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box
  DWORD style;
  bool hasText;
};

const ControlKind kControlKinds[] = {
  {"LTEXT", 0x82, SS_LEFT | WS_GROUP, true},
  {"RTEXT", 0x82, SS_RIGHT | WS_GROUP, true},
  {"CTEXT", 0x82, SS_CENTER | WS_GROUP, true},
  {"PUSHBUTTON", 0x80, BS_PUSHBUTTON | WS_TABSTOP, true},
  {"DEFPUSHBUTTON", 0x80, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
  {"PUSHBOX", 0x80, BS_PUSHBOX | WS_TABSTOP, true},
  {"CHECKBOX", 0x80, BS_CHECKBOX | WS_TABSTOP, true},
  {"AUTOCHECKBOX", 0x80, BS_AUTOCHECKBOX | WS_TABSTOP, true},
  {"STATE3", 0x80, BS_3STATE | WS_TABSTOP, true},
  {"AUTO3STATE", 0x80, BS_AUTO3STATE | WS_TABSTOP, true},
  {"RADIOBUTTON", 0x80, BS_RADIOBUTTON | WS_TABSTOP, true},
  {"AUTORADIOBUTTON", 0x80, BS_AUTORADIOBUTTON | WS_TABSTOP, true},
  {"GROUPBOX", 0x80, BS_GROUPBOX, true},
  {"EDITTEXT", 0x81, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
  {"COMBOBOX", 0x85, CBS_SIMPLE | WS_TABSTOP, false},
  {"LISTBOX", 0x83, LBS_NOTIFY | WS_BORDER, false},
  {"SCROLLBAR", 0x84, SBS_HORZ, false},
};

// The order is significant: ParseControl derives the class atom as 0x80 plus the index, so BUTTON
// must be 0x80 and COMBOBOX 0x85.
const char* const kStandardClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
// The same classes by the names of their class-name macros, in the same order.
const char* const kStandardClassMacros[] = {"WC_BUTTON",  "WC_EDIT",      "WC_STATIC",
                                            "WC_LISTBOX", "WC_SCROLLBAR", "WC_COMBOBOX"};

// Classes of the platform that a CONTROL may name besides the standard ones.
const char* const kCommonClasses[] = {"msctls_updown32", "msctls_trackbar32", "msctls_progress32",
                                      "SysTabControl32", "tooltips_class32"};

// Accepted wherever they may appear and then ignored; they have no effect on the output.
const char* const kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED",    "DISCARDABLE",
                                      "PURE",    "IMPURE",     "SHARED",   "NONSHARED"};

}  // namespace

CRcCompiler::CRcCompiler(const CRcPreprocessor& source) : m_source(source), m_tokens(source.Tokens())
{
  // Errors at the end of the input need a location, so the end token borrows the last token's.
  if (!m_tokens.empty()) m_end.where = m_tokens.back().where;
}

// Looking past the last token gives m_end, so callers need no bounds check of their own.
const RcToken& CRcCompiler::Peek(size_t ahead) const
{
  return m_pos + ahead < m_tokens.size() ? m_tokens[m_pos + ahead] : m_end;
}

// At the end the cursor stays put and m_end is returned again, so loops must test for End or fail
// on it.
const RcToken& CRcCompiler::Next()
{
  const RcToken& t = Peek();
  if (m_pos < m_tokens.size()) ++m_pos;
  return t;
}

void CRcCompiler::Fail(const RcToken& t, const std::string& message) const
{
  throw RcError(t.where, message);
}

// Accepts the platform's common classes and the ones listed in m_classes. The standard classes are
// handled before this is asked.
bool CRcCompiler::KnownClass(const std::string& name) const
{
  for (const char* c : kCommonClasses)
    if (IEquals(name, c)) return true;
  for (const std::string& c : m_classes)
    if (IEquals(name, c.c_str())) return true;
  return false;
}

// Only an unquoted name can be a keyword; the string "BEGIN" is data.
bool CRcCompiler::IsKeyword(const RcToken& t, const char* word) const
{
  return t.kind == RcToken::Name && IEquals(t.text, word);
}

bool CRcCompiler::AcceptKeyword(const char* word)
{
  if (!IsKeyword(Peek(), word)) return false;
  Next();
  return true;
}

bool CRcCompiler::AcceptPunct(const char* p)
{
  if (Peek().kind != RcToken::Punct || Peek().text != p) return false;
  Next();
  return true;
}

static std::string Shown(const RcToken& t)
{
  switch (t.kind) {
    case RcToken::End:
      return "end of file";
    case RcToken::String:
      return "\"" + t.text + "\"";
    default:
      return "'" + t.text + "'";
  }
}

void CRcCompiler::ExpectPunct(const char* p, const char* context)
{
  if (!AcceptPunct(p))
    Fail(Peek(), std::string("expected '") + p + "' " + context + ", found " + Shown(Peek()));
}

// A brace and the BEGIN keyword are interchangeable, and so are their closing forms; the two
// styles may even be mixed.
bool CRcCompiler::IsBegin(const RcToken& t) const
{
  return (t.kind == RcToken::Punct && t.text == "{") || IsKeyword(t, "BEGIN");
}

bool CRcCompiler::IsEnd(const RcToken& t) const
{
  return (t.kind == RcToken::Punct && t.text == "}") || IsKeyword(t, "END");
}

void CRcCompiler::ExpectBegin(const char* context)
{
  if (!IsBegin(Peek())) Fail(Peek(), std::string("expected BEGIN ") + context + ", found " + Shown(Peek()));
  Next();
}

// Expressions: | & + - * / with unary - ~ NOT and parentheses, 32-bit unsigned.
DWORD CRcCompiler::ParseExpr()
{
  return (DWORD)ParseBinary(0);
}

// Precedence climbing: level 0 is | and level 3 is * and /, each level parsing its operands one
// level tighter. So 1 + 2 * 3 | 8 is 7 | 8, which is 15.
long long CRcCompiler::ParseBinary(int level)
{
  static const char* const ops[4][2] = {{"|", nullptr}, {"&", nullptr}, {"+", "-"}, {"*", "/"}};
  if (level == 4) return ParseUnary();
  long long v = ParseBinary(level + 1);
  for (;;) {
    const RcToken& t = Peek();
    if (t.kind != RcToken::Punct) return v;
    const char* op = nullptr;
    for (const char* o : ops[level])
      if (o && t.text == o) op = o;
    if (!op) return v;
    Next();
    // The right operand comes from the next level and the loop takes further operators, which
    // makes them group to the left: 10 - 4 - 3 is 3.
    long long r = ParseBinary(level + 1);
    // Arithmetic wraps at 32 bits without a sign: 2 - 3 is 0xFFFFFFFF, and -4 / 2 is 0x7FFFFFFE.
    DWORD a = (DWORD)v, b = (DWORD)r;
    switch (op[0]) {
      case '|':
        v = a | b;
        break;
      case '&':
        v = a & b;
        break;
      case '+':
        v = (DWORD)(a + b);
        break;
      case '-':
        v = (DWORD)(a - b);
        break;
      case '*':
        v = (DWORD)(a * b);
        break;
      case '/':
        // Reported at the operator, as dividing by zero would be undefined behaviour in the
        // compiler itself.
        if (b == 0) Fail(t, "division by zero");
        v = a / b;
        break;
    }
  }
}

long long CRcCompiler::ParseUnary()
{
  const RcToken& t = Peek();
  if (t.kind == RcToken::Punct && t.text == "-") {
    Next();
    // Negation is subtraction from zero in unsigned arithmetic, so -1 is 0xFFFFFFFF. The id checks
    // further down rely on this form.
    return (DWORD)(0u - (DWORD)ParseUnary());
  }
  if (t.kind == RcToken::Punct && t.text == "+") {
    Next();
    return ParseUnary();
  }
  // Within an expression NOT is a plain complement. ParseStyle takes a leading NOT itself, where
  // it has another meaning.
  if ((t.kind == RcToken::Punct && t.text == "~") || IsKeyword(t, "NOT")) {
    Next();
    return (DWORD) ~(DWORD)ParseUnary();
  }
  if (t.kind == RcToken::Punct && t.text == "(") {
    Next();
    long long v = ParseBinary(0);
    ExpectPunct(")", "to close the expression");
    return v;
  }
  if (t.kind == RcToken::Number) {
    Next();
    return t.value;
  }
  if (t.kind == RcToken::Name) Fail(t, "undefined symbol '" + t.text + "'");
  Fail(t, "expected a number, found " + Shown(t));
}

// Styles: the terms are or-ed into the default; a term after NOT removes its bits from it.
DWORD CRcCompiler::ParseStyle(DWORD initial)
{
  // Terms are read at level 1 so that the | between them is left for this loop. Starting from
  // 0x50000000, NOT 0x10000000 | 1 gives 0x40000001.
  DWORD v = initial;
  do {
    if (AcceptKeyword("NOT"))
      v &= ~(DWORD)ParseBinary(1);
    else
      v |= (DWORD)ParseBinary(1);
  } while (AcceptPunct("|"));
  return v;
}

// A string; adjacent strings are joined.
std::vector<WORD> CRcCompiler::ParseText(const char* context)
{
  // At least one string is required, though it may be empty.
  if (Peek().kind != RcToken::String)
    Fail(Peek(), std::string("expected a string ") + context + ", found " + Shown(Peek()));
  std::vector<WORD> units;
  while (Peek().kind == RcToken::String) {
    // Pieces are decoded one by one, so an escape cannot run from one into the next, and narrow
    // and wide pieces can be joined.
    std::vector<WORD> part = ToUnits(Decode(Next()));
    units.insert(units.end(), part.begin(), part.end());
  }
  return units;
}

// A string or a bare word gives an upper-cased name; a number, or an expression that starts with
// punctuation such as a parenthesis, gives an id of at most 65535. NOT is refused as a name.
RcKey CRcCompiler::ParseNameOrId(const char* context)
{
  const RcToken& t = Peek();
  RcKey key;
  if (t.kind == RcToken::String) {
    Next();
    key.isId = false;
    key.name = Upper(ToBytes(Decode(t)));
  } else if (t.kind == RcToken::Name && !IsKeyword(t, "NOT")) {
    Next();
    key.isId = false;
    key.name = Upper(t.text);
  } else if (t.kind == RcToken::Number || t.kind == RcToken::Punct) {
    DWORD v = ParseExpr();
    if (v > 0xFFFF) Fail(t, std::string("id ") + std::to_string(v) + " " + context + " is larger than 65535");
    key.id = (WORD)v;
  } else {
    Fail(t, std::string("expected a name or id ") + context + ", found " + Shown(t));
  }
  if (!key.isId && key.name.empty()) Fail(t, std::string("empty name ") + context);
  return key;
}

// Repeats until a whole pass over the list finds nothing, so the options may come in any order and
// number.
void CRcCompiler::SkipMemoryOptions()
{
  for (;;) {
    bool found = false;
    for (const char* o : kMemoryOptions)
      if (AcceptKeyword(o)) found = true;
    if (!found) return;
  }
}

// The language and sublanguage of a LANGUAGE statement, as MAKELANGID combines them.
WORD CRcCompiler::ParseLanguage()
{
  const RcToken& at = Peek();
  DWORD primary = ParseExpr();
  ExpectPunct(",", "in LANGUAGE");
  DWORD sub = ParseExpr();
  // The limits are the field widths, 10 bits for the language and 6 for the sublanguage. Language
  // 9 with sublanguage 1 gives 0x0409.
  if (primary > 0x3FF || sub > 0x3F)
    Fail(at, "language " + std::to_string(primary) + ", " + std::to_string(sub) + " out of range");
  return WORD((sub << 10) | primary);
}

// LANGUAGE (which sets the language of the resource alone), CHARACTERISTICS and VERSION, which any
// resource may carry; false for any other statement.
bool CRcCompiler::SkipCommonStatement(const RcToken& t)
{
  if (IsKeyword(t, "LANGUAGE")) {
    m_resLanguage = ParseLanguage();
    return true;
  }
  if (IsKeyword(t, "CHARACTERISTICS") || IsKeyword(t, "VERSION")) {
    ParseExpr();
    return true;
  }
  return false;
}

// Stops in front of BEGIN without consuming it, leaving that to ExpectBegin. The end of the input
// fails here as an unexpected token.
void CRcCompiler::SkipOptionalStatements(const char* context)
{
  SkipMemoryOptions();
  while (!IsBegin(Peek())) {
    const RcToken& t = Next();
    if (!SkipCommonStatement(t)) Fail(t, std::string("expected BEGIN ") + context + ", found " + Shown(t));
  }
}

std::string CRcCompiler::ParseFileName()
{
  const RcToken& t = Peek();
  if (t.kind == RcToken::String) {
    Next();
    std::string name = t.text;
    // A quoted name is not run through Decode; doubled backslashes simply become slashes, so
    // "res\\app.ico" is looked up as res/app.ico.
    for (size_t p; (p = name.find("\\\\")) != std::string::npos;) name.replace(p, 2, "/");
    return name;
  }
  if (t.kind == RcToken::End || !t.lineText) Fail(t, "expected a file name, found " + Shown(t));
  // A name without quotes runs to the next blank of its line.
  const std::string& line = *t.lineText;
  // The raw line is used because a name such as res/app.ico is split into several tokens.
  // Afterwards the tokens that begin before the end of the name are skipped.
  size_t end = t.column;
  while (end < line.size() && !std::isspace((unsigned char)line[end])) ++end;
  std::string name = line.substr(t.column, end - t.column);
  while (Peek().kind != RcToken::End && Peek().lineText == t.lineText && Peek().column < end) Next();
  return name;
}

// The location of at serves both the error messages and the search, which is given the file that
// at came from.
std::vector<BYTE> CRcCompiler::ReadDataFile(const RcToken& at, const std::string& name)
{
  std::string path = m_source.FindFile(name, at.where.file ? *at.where.file : std::string(), true);
  if (path.empty()) Fail(at, "cannot find file '" + name + "'");
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(at, "cannot open file '" + path + "'");
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so a negative size is refused together with one over the limit.
  if (size < 0 || size > kMaxDataFile) Fail(at, "file '" + path + "' is too large to compile in");
  in.seekg(0);
  std::vector<BYTE> data((size_t)size);
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) Fail(at, "cannot read file '" + path + "'");
  // Recorded after a successful read, so the list holds just the files whose contents were used.
  m_dataFiles.push_back(path);
  return data;
}

void CRcCompiler::Add(const RcKey& type, const RcKey& name, std::vector<BYTE> data, const RcLocation& where)
{
  // The language is part of the key: one id may appear once per language. It is taken from
  // m_resLanguage, which must be set before the call.
  auto key = std::make_tuple(type, name, m_resLanguage);
  auto it = m_index.find(key);
  if (it != m_index.end())
    throw RcError(where, "resource " + name.Describe() + " of type " + type.Describe() +
                           " is defined twice (first at " + m_resources[it->second].where.Describe() + ")");
  // The index is taken before the push, so it is the new resource's position. Resources must only
  // be appended for these positions to stay right.
  m_index[key] = m_resources.size();
  m_resources.push_back(RcResource{type, name, std::move(data), where, m_resLanguage});
}

void CRcCompiler::Compile()
{
  while (Peek().kind != RcToken::End) {
    const RcToken& first = Peek();
    // Each resource starts with the script's current language; a LANGUAGE statement inside a
    // resource changes m_resLanguage alone and is forgotten at the next one.
    m_resLanguage = m_language;
    if (AcceptKeyword("LANGUAGE")) {
      m_language = ParseLanguage();
      continue;
    }
    if (IsKeyword(first, "STRINGTABLE")) {
      ParseStringTable();
      continue;
    }
    if (IsBegin(first) || IsEnd(first)) Fail(first, "unexpected " + Shown(first));
    // Copied now, so that a resource is reported where its name stands, even after its body has
    // been read.
    RcLocation where = first.where;
    RcKey name = ParseNameOrId("of a resource");
    const RcToken& type = Next();
    if (type.kind == RcToken::End) Fail(type, "expected a resource type after " + name.Describe());
    if (IsKeyword(type, "DIALOG") || IsKeyword(type, "DIALOGEX")) {
      ParseDialog(name, IsKeyword(type, "DIALOGEX"), where);
    } else if (IsKeyword(type, "MENU") || IsKeyword(type, "MENUEX")) {
      ParseMenu(name, IsKeyword(type, "MENUEX"), where);
    } else if (IsKeyword(type, "ACCELERATORS")) {
      ParseAccelerators(name, where);
    } else if (IsKeyword(type, "BITMAP")) {
      ParseBitmap(name, where);
    } else if (IsKeyword(type, "ICON") || IsKeyword(type, "CURSOR")) {
      ParseIconOrCursor(name, IsKeyword(type, "CURSOR"), where);
    } else if (IsKeyword(type, "VERSIONINFO")) {
      ParseVersionInfo(name, where);
    } else {
      // RCDATA or a custom type, named by a number or a string.
      RcKey typeKey;
      if (IsKeyword(type, "RCDATA")) {
        typeKey = IdKey(kRtRcData);
      } else if (type.kind == RcToken::Number) {
        typeKey = IdKey((WORD)type.value);
        if (type.value > 0xFFFF) Fail(type, "resource type " + type.text + " is larger than 65535");
      } else if (type.kind == RcToken::String || type.kind == RcToken::Name) {
        typeKey.isId = false;
        typeKey.name = Upper(type.kind == RcToken::String ? ToBytes(Decode(type)) : type.text);
        if (typeKey.name.empty()) Fail(type, "empty resource type");
      } else {
        Fail(type, "expected a resource type, found " + Shown(type));
      }
      SkipMemoryOptions();
      std::vector<BYTE> data;
      // Data follows either inline between BEGIN and END or as a file name, whose bytes are taken
      // unchanged.
      if (IsBegin(Peek())) {
        ParseUserData(data);
      } else {
        const RcToken& at = Peek();
        data = ReadDataFile(at, ParseFileName());
      }
      Add(typeKey, name, std::move(data), where);
    }
  }
  // Runs last because one block can gather strings from tables anywhere in the script.
  BuildStringBlocks();
}

// A version resource: VS_VERSIONINFO with its VS_FIXEDFILEINFO, then the BLOCK and VALUE nodes.
void CRcCompiler::ParseVersionInfo(const RcKey& name, const RcLocation& where)
{
  DWORD fixed[13] = {0xFEEF04BD, 0x00010000};
  // Packs up to four parts into two values, the first part in the high word: 1,2,3,4 gives
  // 0x00010002 and 0x00030004. Parts left out stay 0.
  auto version = [&](int at) {
    DWORD part[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      if (i && !AcceptPunct(",")) break;
      part[i] = ParseExpr() & 0xFFFF;
    }
    fixed[at] = (part[0] << 16) | part[1];
    fixed[at + 1] = (part[2] << 16) | part[3];
  };
  while (!IsBegin(Peek())) {
    const RcToken& t = Next();
    if (IsKeyword(t, "FILEVERSION"))
      version(2);
    else if (IsKeyword(t, "PRODUCTVERSION"))
      version(4);
    else if (IsKeyword(t, "FILEFLAGSMASK"))
      fixed[6] = ParseExpr();
    else if (IsKeyword(t, "FILEFLAGS"))
      fixed[7] = ParseExpr();
    else if (IsKeyword(t, "FILEOS"))
      fixed[8] = ParseExpr();
    else if (IsKeyword(t, "FILETYPE"))
      fixed[9] = ParseExpr();
    else if (IsKeyword(t, "FILESUBTYPE"))
      fixed[10] = ParseExpr();
    else if (!SkipCommonStatement(t))
      Fail(t, "unexpected " + Shown(t) + " in the version information's header");
  }
  std::vector<BYTE> out;
  // A node starts with its total size, its value's size and its type. The total is unknown yet, so
  // 0 holds the place until the children are written.
  PutWord(out, 0);
  PutWord(out, sizeof fixed);
  PutWord(out, 0);
  PutUnits(out, Widen("VS_VERSION_INFO"));
  // The 6 header bytes and the 32 of the key make 38, so 2 padding bytes put the fixed part at
  // offset 40.
  Align4(out);
  for (DWORD v : fixed) PutDword(out, v);
  ParseVersionBlock(out);
  // The root's size covers all its children. Nested sizes need no check of their own, since a
  // nested node cannot outgrow a root that passes the limit below.
  out[0] = (BYTE)out.size();
  out[1] = (BYTE)(out.size() >> 8);
  if (out.size() > 0xFFFF) throw RcError(where, "version information larger than 65535 bytes");
  Add(IdKey(kRtVersion), name, std::move(out), where);
}

// The children of a version node, BEGIN to END, appended to out.
void CRcCompiler::ParseVersionBlock(std::vector<BYTE>& out)
{
  ExpectBegin("of the version block");
  while (!IsEnd(Peek())) {
    const RcToken& t = Next();
    bool block = IsKeyword(t, "BLOCK");
    if (!block && !IsKeyword(t, "VALUE")) Fail(t, "expected BLOCK or VALUE, found " + Shown(t));
    // Padding goes in before start is taken, so it counts towards the parent and not towards this
    // node.
    Align4(out);
    size_t start = out.size();
    std::vector<WORD> key = ParseText(block ? "for the block's name" : "for the value's name");
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, 1);
    PutUnits(out, key);
    Align4(out);
    if (block) {
      // Recursion consumes the nested BEGIN to END, after which the size below includes the whole
      // subtree.
      ParseVersionBlock(out);
    } else {
      // Strings make a text value (its length in characters with the terminating zero); numbers
      // make a binary one (its length in bytes), words unless written with L.
      bool text = false;
      DWORD length = 0;
      while (AcceptPunct(",")) {
        if (Peek().kind == RcToken::String) {
          std::vector<WORD> units = ParseText("for the value");
          // Removes the previous terminator so that the text continues: "a" then "b" first counts
          // 2, drops to 1, and ends as 3 for a, b and the zero.
          if (text) out.resize(out.size() - 2), --length;  // strings in a row run on
          // A string that ends in "\0" keeps that one as its terminator.
          if (!units.empty() && units.back() == 0) units.pop_back();
          PutUnits(out, units);
          length += DWORD(units.size()) + 1;
          text = true;
        } else {
          size_t from = m_pos;
          DWORD v = ParseExpr();
          bool isLong = false;
          // One L anywhere in the expression makes the value 4 bytes wide, so 1L + 2 is a double
          // word. ParseUserData follows the same rule.
          for (size_t i = from; i < m_pos; ++i) isLong = isLong || m_tokens[i].isLong;
          if (isLong) {
            PutDword(out, v);
            length += 4;
          } else {
            PutWord(out, v & 0xFFFF);
            length += 2;
          }
        }
      }
      // Patched by offset from start, because appending may have moved the buffer.
      out[start + 2] = (BYTE)length;
      out[start + 3] = (BYTE)(length >> 8);
      out[start + 4] = text ? 1 : 0;
    }
    size_t size = out.size() - start;
    out[start] = (BYTE)size;
    out[start + 1] = (BYTE)(size >> 8);
  }
  Next();
}

void CRcCompiler::ParseDialog(const RcKey& name, bool ex, const RcLocation& where)
{
  SkipMemoryOptions();
  DWORD rect[4];
  for (int i = 0; i < 4; ++i) {
    if (i) ExpectPunct(",", "between the dialog's coordinates");
    rect[i] = ParseExpr();
  }
  DWORD helpId = 0;
  // The help id after the coordinates exists in DIALOGEX only.
  if (ex && AcceptPunct(",")) helpId = ParseExpr();

  DWORD style = 0, exStyle = 0;
  bool hasStyle = false, hasCaption = false, hasFont = false;
  std::vector<WORD> caption, face;
  DWORD pointSize = 0, weight = 0, italic = 0, charset = 1;
  RcKey menu, windowClass;
  bool hasMenu = false, hasClass = false;
  while (!IsBegin(Peek())) {
    const RcToken& t = Next();
    if (IsKeyword(t, "STYLE")) {
      style = ParseStyle(0);
      hasStyle = true;
    } else if (IsKeyword(t, "EXSTYLE")) {
      exStyle = ParseStyle(0);
    } else if (IsKeyword(t, "CAPTION")) {
      caption = ParseText("after CAPTION");
      hasCaption = true;
    } else if (IsKeyword(t, "FONT")) {
      pointSize = ParseExpr();
      ExpectPunct(",", "after the font size");
      face = ParseText("for the font name");
      // Weight, italic and character set are optional, each needing the one before it. A plain
      // DIALOG leaves the comma unread, and it is then reported as unexpected.
      if (ex && AcceptPunct(",")) {
        weight = ParseExpr();
        if (AcceptPunct(",")) {
          italic = ParseExpr();
          if (AcceptPunct(",")) charset = ParseExpr();
        }
      }
      hasFont = true;
    } else if (IsKeyword(t, "MENU")) {
      menu = ParseNameOrId("of the dialog's menu");
      hasMenu = true;
    } else if (IsKeyword(t, "CLASS")) {
      if (Peek().kind == RcToken::String) {
        windowClass.isId = false;
        // A quoted class name keeps its case; an unquoted one goes through ParseNameOrId and is
        // upper-cased.
        windowClass.name = ToBytes(Decode(Next()));
      } else {
        windowClass = ParseNameOrId("of the dialog's class");
      }
      hasClass = true;
    } else if (!SkipCommonStatement(t)) {
      Fail(t, "unexpected " + Shown(t) + " in the dialog's header");
    }
  }
  if (!hasStyle) {
    // These defaults apply only without a STYLE statement, so a caption does not add WS_CAPTION to
    // a style given explicitly.
    style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (hasCaption) style |= WS_CAPTION;
  }
  // The style bit tells the reader of the template whether font fields follow, so bit and fields
  // must agree.
  if (hasFont)
    style |= DS_SETFONT;
  else if (style & DS_SETFONT)
    throw RcError(where, "DS_SETFONT without a FONT statement");

  std::vector<BYTE> out;
  size_t countAt;
  // The two headers differ in order as well as in content: DIALOGEX has the extended style before
  // the style, DIALOG after it.
  if (ex) {
    PutWord(out, 1);
    PutWord(out, 0xFFFF);
    PutDword(out, helpId);
    PutDword(out, exStyle);
    PutDword(out, style);
  } else {
    PutDword(out, style);
    PutDword(out, exStyle);
  }
  // The number of controls is filled in after they are parsed. This is offset 8 in a DIALOG and 16
  // in a DIALOGEX.
  countAt = out.size();
  PutWord(out, 0);
  for (DWORD v : rect) PutWord(out, v & 0xFFFF);
  if (hasMenu)
    PutNameOrId(out, menu);
  else
    PutWord(out, 0);
  if (hasClass)
    PutNameOrId(out, windowClass);
  else
    PutWord(out, 0);
  PutUnits(out, caption);
  if (hasFont) {
    PutWord(out, pointSize);
    if (ex) {
      PutWord(out, weight);
      out.push_back((BYTE)italic);
      out.push_back((BYTE)charset);
    }
    PutUnits(out, face);
  }

  ExpectBegin("of the dialog's controls");
  DWORD count = 0;
  while (!IsEnd(Peek())) {
    if (Peek().kind == RcToken::End) Fail(Peek(), "missing END of the dialog");
    ParseControl(out, ex);
    if (++count > 0xFFFF) Fail(Peek(), "too many controls");
  }
  Next();
  out[countAt] = (BYTE)count;
  out[countAt + 1] = (BYTE)(count >> 8);
  Add(IdKey(kRtDialog), name, std::move(out), where);
}

// Parses the whole statement into locals before writing, since the output order differs from the
// source order and the creation data must be measured first.
void CRcCompiler::ParseControl(std::vector<BYTE>& out, bool ex)
{
  const RcToken& keyword = Next();
  if (keyword.kind != RcToken::Name) Fail(keyword, "expected a control, found " + Shown(keyword));

  bool textIsId = false;
  std::vector<WORD> text;
  DWORD textId = 0;
  // Text may also be a number, such as the id of an icon to show.
  auto parseText = [&]() {
    if (Peek().kind == RcToken::String) {
      text = ParseText("for the control's text");
    } else {
      textIsId = true;
      textId = ParseExpr();
    }
    ExpectPunct(",", "after the control's text");
  };
  auto comma = [&]() { ExpectPunct(",", ("in " + keyword.text).c_str()); };

  DWORD id = 0, style = 0, exStyle = 0, helpId = 0;
  DWORD rect[4] = {0, 0, 0, 0};
  RcKey cls;
  bool classIsName = false;
  std::string className;
  bool optional = true;  // style, extended style and help id may follow

  if (IsKeyword(keyword, "CONTROL")) {
    parseText();
    id = ParseExpr();
    comma();
    const RcToken& c = Peek();
    if (c.kind == RcToken::String || c.kind == RcToken::Name) {
      Next();
      className = c.kind == RcToken::String ? ToBytes(Decode(c)) : c.text;
      classIsName = true;
      // A macro name matches only unquoted and in exact case, while the plain class names match in
      // any case.
      for (size_t i = 0; i < std::size(kStandardClasses); ++i)
        if (IEquals(className, kStandardClasses[i]) ||
            (c.kind == RcToken::Name && c.text == kStandardClassMacros[i])) {
          classIsName = false;
          cls = IdKey((WORD)(0x80 + i));
        }
      // Creating a control of an unregistered class fails at run time, so an unknown name is
      // refused here instead.
      if (classIsName && !KnownClass(className))
        Fail(c, "unknown window class '" + className + "' (a class of the program is declared with -C)");
    } else {
      DWORD atom = ParseExpr();
      if (atom > 0xFFFF) Fail(c, "class atom larger than 65535");
      cls = IdKey((WORD)atom);
    }
    comma();
    // NOT WS_VISIBLE in the statement can remove a bit of this starting value.
    style = ParseStyle(WS_CHILD | WS_VISIBLE);
    for (int i = 0; i < 4; ++i) {
      comma();
      rect[i] = ParseExpr();
    }
    if (AcceptPunct(",")) {
      exStyle = ParseStyle(0);
      if (AcceptPunct(",")) helpId = ParseExpr();
    }
    optional = false;
  } else if (IsKeyword(keyword, "ICON")) {
    parseText();
    id = ParseExpr();
    cls = IdKey(0x82);
    style = WS_CHILD | WS_VISIBLE | SS_ICON;
    comma();
    rect[0] = ParseExpr();
    comma();
    rect[1] = ParseExpr();
    // For ICON the size may be left out, but a style must come after it, so without a size nothing
    // further is looked for.
    if (AcceptPunct(",")) {
      rect[2] = ParseExpr();
      comma();
      rect[3] = ParseExpr();
    } else {
      optional = false;
    }
  } else {
    const ControlKind* kind = nullptr;
    // Needs no particular order in the table, as the whole keyword is compared.
    for (const ControlKind& k : kControlKinds)
      if (IsKeyword(keyword, k.keyword)) kind = &k;
    if (!kind) Fail(keyword, "unknown control '" + keyword.text + "'");
    if (kind->hasText) parseText();
    id = ParseExpr();
    cls = IdKey(kind->atom);
    style = WS_CHILD | WS_VISIBLE | kind->style;
    for (int i = 0; i < 4; ++i) {
      comma();
      rect[i] = ParseExpr();
    }
  }
  if (optional && AcceptPunct(",")) {
    // A combo box's type given in the style replaces the default CBS_SIMPLE rather than adding to it.
    DWORD typeBits = cls == IdKey(0x85) ? DWORD(CBS_DROPDOWNLIST) : 0;
    // Kept because the type bits are cleared next. With CBS_DROPDOWN (2), or-ing into CBS_SIMPLE
    // (1) would give 3, which is CBS_DROPDOWNLIST.
    DWORD initial = style;
    style = ParseStyle(style & ~typeBits);
    // A style without a type, such as WS_VSCROLL alone, gets the default type back.
    if (typeBits && !(style & typeBits)) style |= initial & typeBits;
    if (AcceptPunct(",")) {
      exStyle = ParseStyle(0);
      if (AcceptPunct(",")) helpId = ParseExpr();
    }
  }
  if (helpId && !ex) Fail(keyword, "a help id needs DIALOGEX");
  // Negative ids wrap to the top of the 32-bit range: -1 is 0xFFFFFFFF and is stored as 0xFFFF.
  // Values from -32768 to 65535 pass, and DIALOGEX stores all 32 bits.
  if (!ex && id > 0xFFFF && id < 0xFFFF8000)
    Fail(keyword, "control id " + std::to_string(id) + " does not fit in 16 bits");

  std::vector<BYTE> extra;
  if (IsBegin(Peek())) ParseUserData(extra);

  // Items start on a 4-byte boundary, and padding before an item rather than after it leaves none
  // behind the last.
  Align4(out);
  if (ex) {
    PutDword(out, helpId);
    PutDword(out, exStyle);
    PutDword(out, style);
  } else {
    PutDword(out, style);
    PutDword(out, exStyle);
  }
  for (DWORD v : rect) PutWord(out, v & 0xFFFF);
  if (ex)
    PutDword(out, id);
  else
    PutWord(out, id & 0xFFFF);
  // A class name is written with its case as given, unlike resource names.
  if (classIsName)
    PutUnits(out, Widen(className));
  else
    PutNameOrId(out, cls);
  if (textIsId) {
    PutWord(out, 0xFFFF);
    PutWord(out, textId & 0xFFFF);
  } else {
    PutUnits(out, text);
  }
  // The limit leaves room for the 2 bytes that DIALOG adds to the count in its 16-bit field.
  if (extra.size() > 0xFFF0) Fail(keyword, "control data larger than 65535 bytes");
  // The count of DIALOGEX items is the data's size; in DIALOG it includes the count itself.
  PutWord(out, (DWORD)(extra.empty() || ex ? extra.size() : extra.size() + 2));
  out.insert(out.end(), extra.begin(), extra.end());
}

void CRcCompiler::ParseMenu(const RcKey& name, bool ex, const RcLocation& where)
{
  SkipOptionalStatements("of the menu");
  std::vector<BYTE> out;
  if (ex) {
    // MENUEX starts with version 1 and the offset 4, which steps over the double word that follows
    // to the first item.
    PutWord(out, 1);
    PutWord(out, 4);
    PutDword(out, 0);
  } else {
    PutWord(out, 0);
    PutWord(out, 0);
  }
  ParseMenuItems(out, ex);
  Add(IdKey(kRtMenu), name, std::move(out), where);
}

// Writes one menu level and calls itself for each popup, so a submenu's items directly follow
// their popup entry. The last item of every level carries MF_END, as the format stores no item
// count.
void CRcCompiler::ParseMenuItems(std::vector<BYTE>& out, bool ex)
{
  static const struct {
    const char* keyword;
    WORD flag;
  } options[] = {{"CHECKED", MF_CHECKED},           {"GRAYED", MF_GRAYED},       {"INACTIVE", MF_DISABLED},
                 {"MENUBARBREAK", MF_MENUBARBREAK}, {"MENUBREAK", MF_MENUBREAK}, {"HELP", MF_HELP}};
  auto parseOptions = [&](WORD& flags) {
    for (;;) {
      size_t save = m_pos;
      bool comma = AcceptPunct(",");
      bool found = false;
      for (const auto& o : options)
        if (AcceptKeyword(o.keyword)) {
          flags |= o.flag;
          found = true;
          break;
        }
      if (!found) {
        // A comma promises another option, so an unknown word after it is an error; without a
        // comma the list is simply over.
        if (comma) Fail(Peek(), "unknown menu option " + Shown(Peek()));
        m_pos = save;
        return;
      }
    }
  };
  // In MENUEX each argument after the text is optional, and may be left empty between commas.
  auto optionalArgs = [&](DWORD* values, int n) {
    for (int i = 0; i < n; ++i) {
      if (!AcceptPunct(",")) return;
      const RcToken& t = Peek();
      // A comma straight after a comma leaves the value at 0: "&Open", 100, , 3 gives id 100, type
      // 0 and state 3.
      if (!(t.kind == RcToken::Punct && t.text == ",")) values[i] = ParseExpr();
    }
  };

  ExpectBegin("of the menu items");
  // An offset and not a pointer, since the buffer grows. SIZE_MAX means that no item has been
  // seen.
  size_t lastFlagsAt = SIZE_MAX;
  while (!IsEnd(Peek())) {
    const RcToken& t = Next();
    bool popup = IsKeyword(t, "POPUP");
    if (!popup && !IsKeyword(t, "MENUITEM")) Fail(t, "expected MENUITEM or POPUP, found " + Shown(t));
    if (ex) {
      DWORD values[4] = {0, 0, 0, 0};  // id, type, state, help id
      std::vector<WORD> text;
      if (!popup && AcceptKeyword("SEPARATOR")) {
        values[1] = MFT_SEPARATOR;
      } else {
        text = ParseText("for the menu item");
        // A popup has a fourth argument, its help id, which a plain item does not store.
        optionalArgs(values, popup ? 4 : 3);
      }
      Align4(out);
      // The file order is type, state, id, whereas the script gives the id first.
      PutDword(out, values[1]);
      PutDword(out, values[2]);
      PutDword(out, values[0]);
      lastFlagsAt = out.size();
      PutWord(out, popup ? 0x01 : 0);
      PutUnits(out, text);
      if (popup) {
        Align4(out);
        PutDword(out, values[3]);
        ParseMenuItems(out, true);
      }
    } else {
      WORD flags = 0;
      if (!popup && AcceptKeyword("SEPARATOR")) {
        // A separator is an item with zero flags, zero id and empty text. Its offset is recorded
        // too, as it may be the last item.
        lastFlagsAt = out.size();
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, 0);
        continue;
      }
      std::vector<WORD> text = ParseText("for the menu item");
      DWORD id = 0;
      if (!popup) {
        ExpectPunct(",", "before the menu item's id");
        id = ParseExpr();
        // As with control ids, -32768 to 65535 is accepted and the low 16 bits are kept.
        if (id > 0xFFFF && id < 0xFFFF8000)
          Fail(t, "menu id " + std::to_string(id) + " does not fit in 16 bits");
      }
      parseOptions(flags);
      lastFlagsAt = out.size();
      if (popup) {
        // Popups carry no id, so the text follows the flags directly.
        PutWord(out, flags | MF_POPUP);
        PutUnits(out, text);
        ParseMenuItems(out, false);
      } else {
        PutWord(out, flags);
        PutWord(out, id & 0xFFFF);
        PutUnits(out, text);
      }
    }
    if (Peek().kind == RcToken::End) Fail(Peek(), "missing END of the menu");
  }
  // An empty level has no entry to hold the end mark, so it is refused.
  if (lastFlagsAt == SIZE_MAX) Fail(Peek(), "empty menu");
  Next();
  // MF_END fits in the low byte, which comes first, so changing one byte is enough.
  out[lastFlagsAt] |= MF_END;
}

void CRcCompiler::ParseAccelerators(const RcKey& name, const RcLocation& where)
{
  SkipOptionalStatements("of the accelerators");
  static const struct {
    const char* keyword;
    WORD flag;
  } options[] = {{"ASCII", 0},      {"VIRTKEY", FVIRTKEY}, {"NOINVERT", FNOINVERT},
                 {"SHIFT", FSHIFT}, {"CONTROL", FCONTROL}, {"ALT", FALT}};

  std::vector<BYTE> out;
  ExpectBegin("of the accelerators");
  while (!IsEnd(Peek())) {
    const RcToken& at = Peek();
    if (at.kind == RcToken::End) Fail(at, "missing END of the accelerators");
    DWORD key = 0;
    bool control = false, fromString = false;
    if (at.kind == RcToken::String) {
      std::string s = ToBytes(Decode(Next()));
      fromString = true;
      // "^C" means Ctrl+C as a character code: 'C' minus '@' is 3. The letter's case does not
      // matter.
      if (s.size() == 2 && s[0] == '^') {
        char c = (char)std::toupper((unsigned char)s[1]);
        if (c < '@' || c > '_') Fail(at, "invalid control character \"" + s + "\"");
        key = (DWORD)(c - '@');
        control = true;
      } else if (s.size() == 1) {
        key = (BYTE)s[0];
      } else {
        Fail(at, "an accelerator key must be one character or \"^\" and a letter");
      }
    } else {
      key = ParseExpr();
    }
    ExpectPunct(",", "after the accelerator key");
    DWORD id = ParseExpr();
    WORD flags = 0;
    bool ascii = false;
    for (;;) {
      size_t save = m_pos;
      bool comma = AcceptPunct(",");
      bool found = false;
      for (const auto& o : options)
        if (AcceptKeyword(o.keyword)) {
          flags |= o.flag;
          // ASCII has the flag value 0, so it leaves no trace in flags; this keeps it for the
          // conflict check below.
          ascii = ascii || o.flag == 0;
          found = true;
          break;
        }
      if (!found) {
        if (comma) Fail(Peek(), "unknown accelerator option " + Shown(Peek()));
        m_pos = save;
        break;
      }
    }
    if ((flags & FVIRTKEY) && ascii) Fail(at, "an accelerator cannot be both ASCII and VIRTKEY");
    if ((flags & FVIRTKEY) && control) Fail(at, "\"^\" keys are ASCII accelerators");
    // Virtual key codes of letters are the capitals, so "a" with VIRTKEY is stored as 65.
    if ((flags & FVIRTKEY) && fromString && key >= 'a' && key <= 'z') key -= 32;
    if (key > 0xFFFF || (id > 0xFFFF && id < 0xFFFF8000))
      Fail(at, "accelerator key or id does not fit in 16 bits");
    // Each entry takes 8 bytes, the last word being padding.
    PutWord(out, flags);
    PutWord(out, key);
    PutWord(out, id & 0xFFFF);
    PutWord(out, 0);
  }
  Next();
  // The last entry's flags are 8 bytes from the end, and 0x80 marks it as the last. An empty table
  // has nothing to mark.
  if (!out.empty()) out[out.size() - 8] |= 0x80;
  Add(IdKey(kRtAccelerator), name, std::move(out), where);
}

// Stores the strings and emits nothing itself. Entries from several tables are merged, so a
// repeated id in one language is an error even across tables.
void CRcCompiler::ParseStringTable()
{
  Next();
  SkipOptionalStatements("of the string table");
  ExpectBegin("of the string table");
  while (!IsEnd(Peek())) {
    const RcToken& at = Peek();
    if (at.kind == RcToken::End) Fail(at, "missing END of the string table");
    DWORD id = ParseExpr();
    if (id > 0xFFFF) Fail(at, "string id " + std::to_string(id) + " is larger than 65535");
    // The comma between id and text is optional.
    AcceptPunct(",");
    std::vector<WORD> units = ParseText("for the string table entry");
    if (units.size() > 0xFFFF) Fail(at, "string longer than 65535 characters");
    auto key = std::make_pair(m_resLanguage, (WORD)id);
    auto it = m_strings.find(key);
    if (it != m_strings.end())
      Fail(at, "string " + std::to_string(id) + " is defined twice (first at " +
                 it->second.second.Describe() + ")");
    m_strings[key] = {std::move(units), at.where};
  }
  Next();
}

void CRcCompiler::BuildStringBlocks()
{
  // Strings go in blocks of 16: block n + 1 holds ids 16n..16n+15, each a count and its units.
  // Each language has blocks of its own.
  auto it = m_strings.begin();
  while (it != m_strings.end()) {
    WORD language = it->first.first;
    // Id 33 falls in block 2, slot 1, and is stored under resource id 3.
    WORD block = it->first.second >> 4;
    // The block is reported at its lowest-numbered string, since the map is sorted by language and
    // then id.
    RcLocation where = it->second.second;
    std::vector<BYTE> out;
    for (int i = 0; i < 16; ++i) {
      auto s = m_strings.find(std::make_pair(language, (WORD)(block * 16 + i)));
      if (s == m_strings.end()) {
        // Absent ids still take a zero count, because a string is found by stepping over the ones
        // before it.
        PutWord(out, 0);
        continue;
      }
      // Stored with a count and without a terminator; ParseStringTable has limited the count to 16
      // bits.
      PutWord(out, (DWORD)s->second.first.size());
      for (WORD u : s->second.first) PutWord(out, u);
    }
    // Add files the block under this member, so it must be set to the language of the strings.
    m_resLanguage = language;
    Add(IdKey(kRtString), IdKey((WORD)(block + 1)), std::move(out), where);
    while (it != m_strings.end() && it->first.first == language && (it->first.second >> 4) == block) ++it;
  }
}

// Appends strings and numbers back to back with no padding or terminator; a script that wants a
// zero must write one.
void CRcCompiler::ParseUserData(std::vector<BYTE>& out)
{
  ExpectBegin("of the data");
  while (!IsEnd(Peek())) {
    const RcToken& t = Peek();
    if (t.kind == RcToken::End) Fail(t, "missing END of the data");
    if (t.kind == RcToken::String) {
      Next();
      DecodedString d = Decode(t);
      // Wide strings give 2 bytes per character and narrow ones 1.
      if (t.wide) {
        for (WORD u : ToUnits(d)) PutWord(out, u);
      } else {
        for (char c : ToBytes(d)) out.push_back((BYTE)c);
      }
    } else {
      size_t from = m_pos;
      DWORD v = ParseExpr();
      bool isLong = false;
      for (size_t i = from; i < m_pos; ++i) isLong = isLong || m_tokens[i].isLong;
      if (isLong)
        PutDword(out, v);
      else
        PutWord(out, v & 0xFFFF);
    }
    // Commas between items are optional, though without one an operator joins two numbers: 5 -1 is
    // the single value 4.
    AcceptPunct(",");
  }
  Next();
}

void CRcCompiler::ParseBitmap(const RcKey& name, const RcLocation& where)
{
  SkipMemoryOptions();
  const RcToken& at = Peek();
  std::vector<BYTE> data = ReadDataFile(at, ParseFileName());
  // The resource is the DIB: the file without its 14-byte file header.
  if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M') Fail(at, "not a bitmap file");
  DWORD headerSize = ReadDword(data, 14);
  // The first double word of the DIB is its header's size; it must be at least 12 and lie inside
  // the file.
  if (headerSize < 12 || 14 + (size_t)headerSize > data.size()) Fail(at, "damaged bitmap file");
  data.erase(data.begin(), data.begin() + 14);
  Add(IdKey(kRtBitmap), name, std::move(data), where);
}

void CRcCompiler::ParseIconOrCursor(const RcKey& name, bool cursor, const RcLocation& where)
{
  SkipMemoryOptions();
  const RcToken& at = Peek();
  std::vector<BYTE> file = ReadDataFile(at, ParseFileName());
  const char* what = cursor ? "cursor" : "icon";
  // Word 2 of the header tells the kinds apart, 1 for icons and 2 for cursors, so a renamed file
  // is caught.
  if (file.size() < 6 || ReadWord(file, 0) != 0 || ReadWord(file, 2) != (cursor ? 2 : 1))
    Fail(at, std::string(cursor ? "not a cursor file" : "not an icon file"));
  WORD count = ReadWord(file, 4);
  // The 6-byte header and all 16-byte directory entries must be present before any entry is read.
  if (count == 0 || 6 + (size_t)count * 16 > file.size())
    Fail(at, std::string("damaged ") + what + " file: bad image count");

  std::vector<BYTE> group;
  PutWord(group, 0);
  PutWord(group, cursor ? 2 : 1);
  PutWord(group, count);
  // Turns each 16-byte file entry into a 14-byte group entry, the 4-byte file offset giving way to
  // the 2-byte id of the image's own resource.
  for (WORD i = 0; i < count; ++i) {
    size_t e = 6 + (size_t)i * 16;
    DWORD size = ReadDword(file, e + 8), offset = ReadDword(file, e + 12);
    // The subtraction comes after the offset check and so cannot wrap, whereas offset + size could
    // overflow 32 bits.
    if (size == 0 || offset > file.size() || size > file.size() - offset)
      Fail(at, std::string("damaged ") + what + " file: image " + std::to_string(i + 1) +
                 " lies outside the file");
    std::vector<BYTE> image(file.begin() + offset, file.begin() + offset + size);
    // A 40-byte header marks a DIB, whose fields can be read below; at least 16 bytes are needed
    // to reach its bit count. Other images are stored as they are.
    bool dib = size >= 16 && ReadDword(image, 0) == 40;
    WORD& next = cursor ? m_nextCursorId : m_nextIconId;
    // The counters run across all files of the script. After 65535 the counter wraps to 0, which
    // means that the ids are used up.
    if (next == 0) Fail(at, std::string("too many ") + what + " images");
    WORD id = next++;
    if (cursor) {
      // A stored 0 stands for 256. The height is doubled because the DIB's height, used instead
      // when there is one, counts the colour and mask halves together.
      WORD width = file[e] ? file[e] : 256, height = (WORD)((file[e + 1] ? file[e + 1] : 256) * 2);
      WORD planes = 1, bits = 0;
      if (dib) {
        width = (WORD)ReadDword(image, 4);
        height = (WORD)ReadDword(image, 8);
        planes = ReadWord(image, 12);
        bits = ReadWord(image, 14);
      }
      std::vector<BYTE> data;
      // The hot spot goes in front of the image, as group entries have no field for it. The size
      // written to the group therefore includes these 4 bytes.
      PutWord(data, ReadWord(file, e + 4));  // hot spot
      PutWord(data, ReadWord(file, e + 6));
      data.insert(data.end(), image.begin(), image.end());
      PutWord(group, width);
      PutWord(group, height);
      PutWord(group, planes);
      PutWord(group, bits);
      PutDword(group, (DWORD)data.size());
      PutWord(group, id);
      Add(IdKey(kRtCursor), IdKey(id), std::move(data), where);
    } else {
      WORD planes = ReadWord(file, e + 4), bits = ReadWord(file, e + 6);
      // Some files leave these fields at 0 in the directory, so the image's own header supplies
      // them.
      if (dib && planes == 0) planes = ReadWord(image, 12);
      if (dib && bits == 0) bits = ReadWord(image, 14);
      group.push_back(file[e]);
      group.push_back(file[e + 1]);
      group.push_back(file[e + 2]);
      group.push_back(0);
      PutWord(group, planes);
      PutWord(group, bits);
      PutDword(group, size);
      PutWord(group, id);
      Add(IdKey(kRtIcon), IdKey(id), std::move(image), where);
    }
  }
  // The group takes the name from the script, and its entries lead to the images by number.
  Add(IdKey(cursor ? kRtGroupCursor : kRtGroupIcon), name, std::move(group), where);
}
