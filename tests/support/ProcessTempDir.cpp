// Every test process gets a temporary folder of its own for ::testing::TempDir(), which is /tmp/ for
// all of them otherwise: test runs side by side on one machine then never share a fixed folder name.
// The folder goes when the process ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class CProcessTempDir {
 public:
  CProcessTempDir()
  {
    if (const char* set = ::getenv("TEST_TMPDIR"); set && *set) return;
    char pattern[] = "/tmp/orva-test-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    m_strPath = pattern;
    m_owner = ::getpid();
    ::setenv("TEST_TMPDIR", pattern, 1);
  }
  ~CProcessTempDir()
  {
    // A forked child that ends normally leaves the folder to its parent.
    if (m_strPath.empty() || ::getpid() != m_owner) return;
    std::error_code error;
    std::filesystem::remove_all(m_strPath, error);
  }
  CProcessTempDir(const CProcessTempDir&) = delete;
  CProcessTempDir& operator=(const CProcessTempDir&) = delete;

 private:
  std::string m_strPath;
  pid_t m_owner = 0;
};

CProcessTempDir g_processTempDir;

}  // namespace
