// WAV files built in tests: canonical PCM files from a sample function, a file's bytes and its data.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Quiet noise with spikes of varied height at scattered frames: a column whose extremes came from
// the wrong frames is drawn at another height.
inline int SpikyNoise(int frame, int channel)
{
  uint32_t h = uint32_t(frame) * 2654435761u ^ uint32_t(channel) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  if ((h & 0xFFF) == 0) return int(h >> 16) - 32768;
  return int(h >> 27) - 16;
}

// A canonical PCM file; sample(frame, channel) gives the value (16-bit signed or 8-bit unsigned).
inline void WriteWav(const std::string& path, int channels, int bits, int rate, int frames,
                     const std::function<int(int, int)>& sample)
{
  std::vector<uint8_t> data;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) PutLe(data, uint32_t(sample(f, c)), bits / 8);
  std::vector<uint8_t> out;
  int align = channels * bits / 8;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, uint32_t(36 + data.size()), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * align, 4);
  PutLe(out, align, 2);
  PutLe(out, bits, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  std::ofstream(path, std::ios::binary)
    .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The data chunk of a canonical file (as WriteWav and the file audio device write it).
inline std::vector<uint8_t> DataOf(const std::string& path)
{
  std::vector<uint8_t> bytes = ReadBytes(path);
  return bytes.size() < 44 ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
}

// The 16-bit samples of a canonical file's data chunk.
inline std::vector<int16_t> SamplesOf(const std::string& path)
{
  const std::vector<uint8_t> data = DataOf(path);
  std::vector<int16_t> s(data.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), data.data(), 2 * s.size());
  return s;
}
