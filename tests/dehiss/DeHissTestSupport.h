// Signals and measurements for the DeHiss/DeNoise tests.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/WinTypes.h"
#include "restoration/NoisePrintManager.h"

namespace dehisstest {

constexpr double kPi = 3.141592653589793;

// Seeded Gaussian noise.
class CGauss {
 public:
  explicit CGauss(uint64_t seed) : m_state(seed * 2654435761ULL + 1) {}
  double Next()
  {
    const double u1 = Uniform(), u2 = Uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * kPi * u2);
  }

 private:
  double Uniform()
  {
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double((m_state >> 11) & ((1ULL << 53) - 1)) + 0.5) / double(1ULL << 53);
  }
  uint64_t m_state;
};

inline std::vector<double> WhiteNoise(int n, double sigma, uint64_t seed)
{
  CGauss g(seed);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = sigma * g.Next();
  return v;
}

// Coloured noise: white noise through a two-pole resonance at dFreq (radius 0.9), scaled to sigma.
inline std::vector<double> ColouredNoise(int n, double sigma, double dFreq, double dRate, uint64_t seed)
{
  std::vector<double> w = WhiteNoise(n, 1.0, seed), v(static_cast<size_t>(n));
  const double r = 0.9, c = 2 * r * std::cos(2 * kPi * dFreq / dRate);
  double y1 = 0, y2 = 0, e = 0;
  for (int i = 0; i < n; ++i) {
    const double y = w[size_t(i)] + c * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    v[size_t(i)] = y;
    e += y * y;
  }
  const double k = sigma / std::sqrt(e / n);
  for (double& x : v) x *= k;
  return v;
}

inline std::vector<SHORT> ToShort(const std::vector<double>& v)
{
  std::vector<SHORT> s(v.size());
  for (size_t i = 0; i < v.size(); ++i) s[i] = SHORT(std::lround(std::clamp(v[i], -32768.0, 32767.0)));
  return s;
}

template <typename T>
double Rms(const std::vector<T>& x, size_t first, size_t count, size_t stride = 1, size_t offset = 0)
{
  double e = 0;
  for (size_t i = 0; i < count; ++i) {
    const double v = double(x[(first + i) * stride + offset]);
    e += v * v;
  }
  return std::sqrt(e / double(count));
}

inline double Db(double ratio)
{
  return 20.0 * std::log10(ratio);
}

// Amplitude of the component at dFreq over a stretch, by projection.
template <typename T>
double ToneAmplitude(const std::vector<T>& x, double dFreq, double dRate, size_t first, size_t count)
{
  double a = 0, b = 0;
  for (size_t i = 0; i < count; ++i) {
    const double v = double(x[first + i]);
    const double ph = 2 * kPi * dFreq * double(first + i) / dRate;
    a += v * std::cos(ph);
    b += v * std::sin(ph);
  }
  return 2.0 * std::sqrt(a * a + b * b) / double(count);
}

// A program folder of its own for a test; the previous one comes back afterwards.
class CProgramFolder {
 public:
  explicit CProgramFolder(const char* pszName = "test")
  {
    if (const char* old = std::getenv("ORVA_HOME")) m_old = old;
    // A folder of its own, so that runs at the same time never share one.
    std::string tmpl = (std::filesystem::temp_directory_path() / "orva-dehiss-XXXXXX").string();
    m_root = ::mkdtemp(tmpl.data());
    m_path = m_root / pszName;
    std::filesystem::create_directories(m_path);
    setenv("ORVA_HOME", m_path.c_str(), 1);
    GetNoisePrintLibraryState() = CNoisePrintLibraryState();
  }
  ~CProgramFolder()
  {
    // The library state would delete its working sample at exit, making the folder again.
    GetNoisePrintLibraryState() = CNoisePrintLibraryState();
    std::filesystem::remove_all(m_root);
    if (!m_old.empty()) setenv("ORVA_HOME", m_old.c_str(), 1);
  }
  std::string File(const char* name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_root, m_path;
  std::string m_old;
};

// A print as its stream stores it.
inline std::vector<BYTE> StreamBytes(CNoisePrint& print)
{
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(print.Write(ar));
    ar.Close();
  }
  const size_t n = size_t(file.GetLength());
  std::vector<BYTE> bytes(n);
  file.SeekToBegin();
  file.Read(bytes.data(), UINT(n));
  return bytes;
}

inline std::vector<BYTE> FileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace dehisstest
