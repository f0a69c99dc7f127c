// Compiles the tokens of a resource script into resources: the bytes that the Windows resource
// compiler writes for each (dialog and menu templates, string blocks, accelerator tables, DIBs,
// icon and cursor images with their group directories, raw data).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rc/RcPreprocessor.h"

// A resource type or name: an integer id or an upper-cased string.
struct RcKey {
  bool isId = true;
  WORD id = 0;
  std::string name;

  bool operator<(const RcKey& o) const { return isId != o.isId ? isId : (isId ? id < o.id : name < o.name); }
  bool operator==(const RcKey& o) const { return isId == o.isId && id == o.id && name == o.name; }
  std::string Describe() const { return isId ? std::to_string(id) : "\"" + name + "\""; }
};

struct RcResource {
  RcKey type;
  RcKey name;
  std::vector<BYTE> data;
  RcLocation where;
  WORD language = 0x0409;  // MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) unless LANGUAGE says otherwise
};

class CRcCompiler {
 public:
  explicit CRcCompiler(const CRcPreprocessor& source);

  // A window class of the program that CONTROL statements may name (the platform's are known).
  void AddWindowClass(const std::string& name) { m_classes.push_back(name); }

  // Parses the whole script; throws RcError on the first fault.
  void Compile();

  const std::vector<RcResource>& Resources() const { return m_resources; }
  // Files read for bitmaps, icons, cursors and raw data.
  const std::vector<std::string>& DataFiles() const { return m_dataFiles; }
  const std::vector<std::string>& Warnings() const { return m_warnings; }

 private:
  const RcToken& Peek(size_t ahead = 0) const;
  const RcToken& Next();
  bool IsKeyword(const RcToken& t, const char* word) const;
  bool KnownClass(const std::string& name) const;
  bool AcceptKeyword(const char* word);
  bool AcceptPunct(const char* p);
  void ExpectPunct(const char* p, const char* context);
  bool IsBegin(const RcToken& t) const;
  bool IsEnd(const RcToken& t) const;
  void ExpectBegin(const char* context);
  [[noreturn]] void Fail(const RcToken& t, const std::string& message) const;

  DWORD ParseExpr();
  DWORD ParseStyle(DWORD initial);
  long long ParseBinary(int level);
  long long ParseUnary();
  std::vector<WORD> ParseText(const char* context);
  RcKey ParseNameOrId(const char* context);
  void SkipMemoryOptions();
  // The memory options and the LANGUAGE, CHARACTERISTICS and VERSION statements before a BEGIN.
  void SkipOptionalStatements(const char* context);
  bool SkipCommonStatement(const RcToken& t);
  WORD ParseLanguage();
  std::string ParseFileName();
  std::vector<BYTE> ReadDataFile(const RcToken& at, const std::string& name);

  void Add(const RcKey& type, const RcKey& name, std::vector<BYTE> data, const RcLocation& where);
  void ParseDialog(const RcKey& name, bool ex, const RcLocation& where);
  void ParseControl(std::vector<BYTE>& out, bool ex);
  void ParseMenu(const RcKey& name, bool ex, const RcLocation& where);
  void ParseMenuItems(std::vector<BYTE>& out, bool ex);
  void ParseAccelerators(const RcKey& name, const RcLocation& where);
  void ParseStringTable();
  void ParseUserData(std::vector<BYTE>& out);
  void ParseBitmap(const RcKey& name, const RcLocation& where);
  void ParseIconOrCursor(const RcKey& name, bool cursor, const RcLocation& where);
  void ParseVersionInfo(const RcKey& name, const RcLocation& where);
  void ParseVersionBlock(std::vector<BYTE>& out);
  void BuildStringBlocks();

  const CRcPreprocessor& m_source;
  const std::vector<RcToken>& m_tokens;
  size_t m_pos = 0;
  RcToken m_end;
  std::vector<RcResource> m_resources;
  std::map<std::tuple<RcKey, RcKey, WORD>, size_t> m_index;
  // Strings by language and id.
  std::map<std::pair<WORD, WORD>, std::pair<std::vector<WORD>, RcLocation>> m_strings;
  WORD m_language = 0x0409;     // set by a LANGUAGE statement outside resources
  WORD m_resLanguage = 0x0409;  // of the resource being compiled
  std::vector<std::string> m_dataFiles;
  std::vector<std::string> m_warnings;
  std::vector<std::string> m_classes;
  WORD m_nextIconId = 1;
  WORD m_nextCursorId = 1;
};
