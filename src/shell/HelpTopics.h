// CHelpTopics: the help file's topics, read from the program's compiled-in topic text (resource
// "ORVAHELP" of type HELPTOPICS). The text is lines:
//   # comment
//   @<context> <title>      starts a topic; <context> is a number or "contents" or "usinghelp"
//   =<keyword>[, <keyword>] keywords of the topic (HELP_KEY finds a topic by one)
//   ><target> <text>        a paragraph that links to the topic <target> (a context or a name)
//   anything else           a paragraph of the topic's text (an empty line keeps an empty line)
#pragma once

#include "platform/afx/String.h"

#include <string>
#include <vector>

// A paragraph of a topic that opens another topic.
struct CHelpLink {
  int nParagraph = 0;  // index of the paragraph in the topic's text
  CString strTarget;   // a context number or a topic name
};

struct CHelpTopic {
  DWORD dwContext = 0;  // 0 for the named topics
  CString strName;      // "contents", "usinghelp" or empty
  CString strTitle;
  std::vector<CString> keywords;
  CString strText;  // paragraphs separated by "\r\n"
  std::vector<CHelpLink> links;
};

class CHelpTopics {
 public:
  // Parses a topic text; lines it does not understand are kept as text.
  void Parse(const std::string& text);
  // The program's own topics (parsed once).
  static const CHelpTopics& GetProgramTopics();

  const CHelpTopic* FindContext(DWORD dwContext) const;
  const CHelpTopic* FindName(LPCSTR lpszName) const;
  // The topic a link leads to, or NULL.
  const CHelpTopic* FindTarget(const CHelpLink& link) const;
  // The first topic with the keyword (compared without case).
  const CHelpTopic* FindKeyword(LPCSTR lpszKeyword) const;
  const std::vector<CHelpTopic>& GetTopics() const { return m_topics; }

 private:
  std::vector<CHelpTopic> m_topics;
};
