/*
 * Turns the line-based help text into a list of topics and looks topics up in it by context
 * number, name, keyword or link target. Parse makes one pass, and each line after an "@" line adds
 * to the topic that was started last. The program's own list is built from the resource on first
 * use and then stays unchanged, so callers may keep pointers to its topics.
 */
#include "shell/HelpTopics.h"

#include "platform/base/Resource.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace {

CString Trimmed(const std::string& s)
{
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return CString();
  size_t b = s.find_last_not_of(" \t\r");
  return CString(s.substr(a, b - a + 1).c_str());
}

}  // namespace

void CHelpTopics::Parse(const std::string& text)
{
  m_topics.clear();
  size_t at = 0;
  // The test is <= so that a last line without a newline is still read; after a final newline this
  // yields one more empty line, which the TrimRight at the end removes.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '@') {
      CHelpTopic topic;
      size_t space = line.find(' ');
      // For "@20102 Hardware" the space is at 6, so the key is the 5 characters "20102". A key of
      // digits alone becomes the context, and another key becomes the name.
      std::string key = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
      if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos)
        topic.dwContext = DWORD(std::strtoul(key.c_str(), nullptr, 10));
      else
        topic.strName = key.c_str();
      if (space != std::string::npos) topic.strTitle = Trimmed(line.substr(space + 1));
      m_topics.push_back(topic);
      continue;
    }
    // Text before the first "@" line belongs to no topic and is dropped.
    if (m_topics.empty()) continue;
    CHelpTopic& topic = m_topics.back();
    if (!line.empty() && line[0] == '=') {
      std::string words = line.substr(1);
      size_t from = 0;
      while (from <= words.size()) {
        size_t comma = words.find(',', from);
        if (comma == std::string::npos) comma = words.size();
        CString word = Trimmed(words.substr(from, comma - from));
        if (!word.IsEmpty()) topic.keywords.push_back(word);
        from = comma + 1;
      }
      continue;
    }
    if (!line.empty() && line[0] == '>') {
      size_t space = line.find(' ');
      CHelpLink link;
      const std::string text(topic.strText);
      // This is the index the paragraph will get when it is appended below, so it must be counted
      // first: empty text gives 0, and "A\r\nB" has one newline and gives 2.
      link.nParagraph = text.empty() ? 0 : 1 + int(std::count(text.begin(), text.end(), '\n'));
      link.strTarget = line.substr(1, space == std::string::npos ? std::string::npos : space - 1).c_str();
      topic.links.push_back(link);
      line = space == std::string::npos ? std::string() : line.substr(space + 1);
    }
    // Empty lines at the start of a topic leave no trace, because the text is still empty here.
    // The link index above counts the same way.
    if (!topic.strText.IsEmpty()) topic.strText += "\r\n";
    topic.strText += Trimmed(line);
  }
  for (CHelpTopic& topic : m_topics) topic.strText.TrimRight();
}

const CHelpTopics& CHelpTopics::GetProgramTopics()
{
  static const CHelpTopics topics = [] {
    CHelpTopics t;
    HRSRC hRes = ::FindResourceA(nullptr, "ORVAHELP", "HELPTOPICS");
    // Without the resource the list is empty and every lookup returns NULL.
    if (!hRes) return t;
    HGLOBAL hData = ::LoadResource(nullptr, hRes);
    const char* p = hData ? static_cast<const char*>(::LockResource(hData)) : nullptr;
    if (p) t.Parse(std::string(p, ::SizeofResource(nullptr, hRes)));
    return t;
  }();
  return topics;
}

const CHelpTopic* CHelpTopics::FindContext(DWORD dwContext) const
{
  // Named topics keep context 0, so the name test stops a request for context 0 from finding one
  // of them.
  for (const CHelpTopic& topic : m_topics)
    if (topic.strName.IsEmpty() && topic.dwContext == dwContext) return &topic;
  return nullptr;
}

const CHelpTopic* CHelpTopics::FindName(LPCSTR lpszName) const
{
  for (const CHelpTopic& topic : m_topics)
    if (!topic.strName.IsEmpty() && topic.strName.CompareNoCase(lpszName) == 0) return &topic;
  return nullptr;
}

const CHelpTopic* CHelpTopics::FindTarget(const CHelpLink& link) const
{
  const std::string target(link.strTarget);
  // The same digit test as in Parse, so a target is looked up by the kind of key its topic was
  // stored under.
  if (!target.empty() && target.find_first_not_of("0123456789") == std::string::npos)
    return FindContext(DWORD(std::strtoul(target.c_str(), nullptr, 10)));
  return FindName(link.strTarget);
}

const CHelpTopic* CHelpTopics::FindKeyword(LPCSTR lpszKeyword) const
{
  for (const CHelpTopic& topic : m_topics)
    for (const CString& word : topic.keywords)
      if (word.CompareNoCase(lpszKeyword) == 0) return &topic;
  return nullptr;
}
