// Watches a folder for files made and deleted (inotify) and gives, per name, the order of what
// happened: 'c' made (or moved in), 'd' deleted (or moved out). A temporary name that reads "cd" was
// made once and kept until it was deleted; "cdcd" was given up between, for anyone to take.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class CTempNameWatch {
 public:
  explicit CTempNameWatch(const std::string& folder)
  {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0 &&
        inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~CTempNameWatch()
  {
    if (m_fd >= 0) close(m_fd);
  }
  CTempNameWatch(const CTempNameWatch&) = delete;
  CTempNameWatch& operator=(const CTempNameWatch&) = delete;

  bool IsWatching() const { return m_fd >= 0; }
  // What happened so far to the names that start with the prefix.
  std::map<std::string, std::string> History(const std::string& prefix)
  {
    std::vector<char> buffer(65536);
    for (ssize_t n; m_fd >= 0 && (n = read(m_fd, buffer.data(), buffer.size())) > 0;)
      for (char* p = buffer.data(); p < buffer.data() + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->len) m_history[e->name] += (e->mask & (IN_CREATE | IN_MOVED_TO)) ? 'c' : 'd';
        p += sizeof(inotify_event) + e->len;
      }
    std::map<std::string, std::string> out;
    for (const auto& [name, events] : m_history)
      if (name.rfind(prefix, 0) == 0) out[name] = events;
    return out;
  }

 private:
  int m_fd = -1;
  std::map<std::string, std::string> m_history;
};
