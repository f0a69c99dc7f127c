#include "platform/rc/RcOutput.h"

#include "platform/base/CodePage1252.h"

#include <cstdio>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <stdlib.h>

namespace {

// A key as the C++ argument of OrvaRegisterResource.
std::string KeyArgument(const RcKey& key)
{
  if (key.isId) return "MAKEINTRESOURCE(" + std::to_string(key.id) + ")";
  std::string s = "\"";
  for (unsigned char c : key.name) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ' ') {
      s += (char)c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\%03o", c);
      s += buf;
    }
  }
  return s + "\"";
}

std::string TypeComment(const RcKey& type)
{
  static const char* const names[] = {nullptr,  "cursor",       "bitmap",       "icon",  "menu",
                                      "dialog", "string block", nullptr,        nullptr, "accelerators",
                                      "data",   nullptr,        "cursor group", nullptr, "icon group"};
  if (type.isId && type.id < std::size(names) && names[type.id]) return names[type.id];
  return "type " + type.Describe();
}

std::string Absolute(const std::string& path)
{
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::string EscapeForMake(const std::string& path)
{
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == ':') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

std::string RcMakeCppSource(const std::vector<RcResource>& resources, const std::string& function,
                            const std::string& scriptName)
{
  std::ostringstream s;
  s << "// Compiled by orva_rc from " << scriptName << ". Do not edit.\n"
    << "#include \"platform/base/Resource.h\"\n\nnamespace {\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const RcResource& r = resources[i];
    s << "\n// " << TypeComment(r.type) << " " << r.name.Describe() << "\n";
    s << "alignas(4) const BYTE kResource" << i << "[] = {";
    if (r.data.empty()) s << "0";
    for (size_t j = 0; j < r.data.size(); ++j) {
      if (j % 20 == 0) s << "\n  ";
      s << (unsigned)r.data[j] << ",";
    }
    s << "\n};\n";
  }
  s << "\n}  // namespace\n\nvoid " << function << "()\n{\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const RcResource& r = resources[i];
    if (r.language == 0x0409)
      s << "  OrvaRegisterResource(" << KeyArgument(r.type) << ", " << KeyArgument(r.name) << ", kResource"
        << i << ", " << r.data.size() << ");\n";
    else
      s << "  OrvaRegisterResourceLanguage(" << KeyArgument(r.type) << ", " << KeyArgument(r.name) << ", "
        << r.language << ", kResource" << i << ", " << r.data.size() << ");\n";
  }
  s << "}\n";
  return s.str();
}

std::string RcMakeResFile(const std::vector<RcResource>& resources)
{
  std::string s;
  auto word = [](std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  auto dword = [&](std::string& out, unsigned v) {
    word(out, v & 0xFFFF);
    word(out, v >> 16);
  };
  auto key = [&](std::string& out, const RcKey& k) {
    if (k.isId) {
      word(out, 0xFFFF);
      word(out, k.id);
      return;
    }
    for (unsigned char c : k.name) word(out, orva1252::ToUnicode(c));
    word(out, 0);
  };
  auto entry = [&](const RcKey& type, const RcKey& name, WORD language, const std::vector<BYTE>& data) {
    std::string header;
    key(header, type);
    key(header, name);
    while (header.size() % 4) header += '\0';
    dword(header, 0);  // data version
    // Memory flags: none for version information, no DISCARDABLE for cursors and icons.
    const bool isVersion = type.isId && type.id == 16;
    const bool isImage = type.isId && (type.id == 1 || type.id == 3 || type.id == 12 || type.id == 14);
    word(header, isVersion ? 0 : isImage ? 0x1010 : 0x1030);
    word(header, language);
    dword(header, 0);  // version
    dword(header, 0);  // characteristics
    dword(s, unsigned(data.size()));
    dword(s, unsigned(header.size() + 8));
    s += header;
    s.append(reinterpret_cast<const char*>(data.data()), data.size());
    while (s.size() % 4) s += '\0';
  };
  RcKey zero;
  entry(zero, zero, 0, {});
  for (const RcResource& r : resources) entry(r.type, r.name, r.language, r.data);
  return s;
}

std::string RcMakeDepFile(const std::string& target, const std::set<std::string>& files)
{
  std::string s = EscapeForMake(target) + ":";
  std::set<std::string> absolute;
  for (const std::string& f : files) absolute.insert(Absolute(f));
  for (const std::string& f : absolute) s += " \\\n  " + EscapeForMake(f);
  return s + "\n";
}

bool RcWriteFile(const std::string& path, const std::string& contents)
{
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << contents;
    out.flush();
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}
