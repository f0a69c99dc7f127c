/*
 * Gives the streaming tests their signals, files, processor and expected results. WAV files are
 * built and parsed here byte by byte, without the program's own wave classes, so a mistake in
 * those cannot hide itself. A test writes a signal into its folder, starts a processor thread,
 * attaches both ends, posts the start message, waits with WaitFor and compares the output with its
 * source or a reference. The processor's settings are shared between its thread and the caller
 * under m_engineLock, while its static switches are atomic.
 */
#include "StreamTestSupport.h"

#include "core/LockScope.h"

#include <chrono>
#include <thread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

namespace {

// Lowest byte first whatever the host's byte order, as WAV files need: 22050 (0x5622) becomes 22
// 56 00 00.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
  for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x)
{
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
uint32_t Get32(const uint8_t* p)
{
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
  // would be shifted into the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p)
{
  return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

std::vector<int16_t> WavData::Samples() const
{
  std::vector<int16_t> s;
  if (nBits == 8) {
    // 8-bit samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    for (uint8_t b : bytes) s.push_back(int16_t((int(b) - 128) * 256));
  } else {
    // Testing i + 1 keeps the pair inside the data, so an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) s.push_back(int16_t(Get16(&bytes[i])));
  }
  return s;
}

WavData WavData::FromSamples(int nChannels, int nRate, int nBits, const std::vector<int16_t>& samples)
{
  WavData w;
  w.nChannels = nChannels;
  w.nRate = nRate;
  w.nBits = nBits;
  for (int16_t s : samples) {
    // The division truncates towards zero, so values from -255 to 255 all become 128, and -300
    // becomes 127. An 8-bit file therefore does not give back the exact samples; tests compare its
    // stored bytes.
    if (nBits == 8)
      w.bytes.push_back(uint8_t(s / 256 + 128));
    else
      Put16(w.bytes, uint16_t(s));
  }
  return w;
}

void WriteWav(const std::string& path, const WavData& wav)
{
  std::vector<uint8_t> v;
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 leading bytes: 44 of header less 8 is 36. With 120000 data
  // bytes it is 120036.
  Put32(v, uint32_t(36 + wav.bytes.size()));
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(v, 16);
  Put16(v, 1);
  Put16(v, uint16_t(wav.nChannels));
  Put32(v, uint32_t(wav.nRate));
  Put32(v, uint32_t(wav.nRate * wav.BlockAlign()));
  Put16(v, uint16_t(wav.BlockAlign()));
  Put16(v, uint16_t(wav.nBits));
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Put32(v, uint32_t(wav.bytes.size()));
  v.insert(v.end(), wav.bytes.begin(), wav.bytes.end());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
}

WavData ReadWav(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> v((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WavData w;
  EXPECT_GE(v.size(), 44u) << path;
  // EXPECT_GE only records the failure, so this return keeps the fixed offsets below within the
  // buffer. A file that cannot be opened reads as empty and also ends here, with no samples.
  if (v.size() < 44) return w;
  EXPECT_EQ(0, memcmp(v.data(), "RIFF", 4));
  EXPECT_EQ(0, memcmp(v.data() + 36, "data", 4));
  EXPECT_EQ(Get32(&v[4]), v.size() - 8) << "RIFF size of " << path;
  uint32_t nData = Get32(&v[40]);
  EXPECT_EQ(nData, v.size() - 44) << "data size of " << path;
  w.nChannels = Get16(&v[22]);
  w.nRate = int(Get32(&v[24]));
  w.nBits = Get16(&v[34]);
  // Limited to what the file really holds, for a wrong data size has only been reported above, not
  // stopped at.
  w.bytes.assign(v.begin() + 44, v.begin() + 44 + std::min<size_t>(nData, v.size() - 44));
  return w;
}

void StreamTest::SetUp()
{
  static std::atomic<int> s_nCounter{0};
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id separates test programs running at once; the counter separates tests of the
  // same name within one program.
  m_dir = std::filesystem::temp_directory_path() / ("orva-stream-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(s_nCounter++) + "-" + info->name());
  std::filesystem::create_directories(m_dir);
}

void StreamTest::TearDown()
{
  std::error_code ec;
  // With an error code, a folder that cannot be removed does not throw out of the teardown.
  std::filesystem::remove_all(m_dir, ec);
}

bool WaitFor(const std::function<bool()>& pred, int nSeconds)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  while (!pred()) {
    // Asked once more after the deadline, in case the condition came true while this thread slept.
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

BOOL CGainParams::IsEqual(const CProcessParams* pOther) const
{
  // The cast gives null for a null pointer or another record type, which then counts as not equal.
  const CGainParams* p = dynamic_cast<const CGainParams*>(pOther);
  return p && p->m_fGain == m_fGain && p->m_fSmooth == m_fSmooth && p->m_bLinearPhase == m_bLinearPhase;
}

void CGainParams::AdjustForLinearPhase()
{
  // A gain of 0.25 becomes 0.5, and two passes give 0.5 * 0.5 = 0.25 again. The record itself
  // changes, so a second call would take the root again.
  if (m_bLinearPhase) m_fGain = std::sqrt(m_fGain);
}

IMPLEMENT_DYNCREATE(CGainProcessor, CSoundProcessor)

std::atomic<int> CGainProcessor::s_nDestroyed{0};
std::atomic<bool> CGainProcessor::s_bApplyInPlace{true};

std::atomic<bool> CGainProcessor::s_bStartsFromSignal{false};
std::atomic<int> CGainProcessor::s_nBlockMicroseconds{0};

// The runtime class creates the processor without arguments, so its options come from the statics.
// They are copied here: set them before StartGainProcessor, as later changes reach only later
// processors.
CGainProcessor::CGainProcessor() : m_bApplyInPlace(s_bApplyInPlace), m_bStartsFromSignal(s_bStartsFromSignal)
{
}

CGainProcessor::~CGainProcessor()
{
  s_nDestroyed++;
}

// Copies the fields, so the record stays the caller's and may be gone afterwards. A record of
// another type is refused with the settings unchanged.
BOOL CGainProcessor::SetParameters(CProcessParams* pParams)
{
  const CGainParams* p = dynamic_cast<const CGainParams*>(pParams);
  if (!p) return FALSE;
  CCountedLockScope scope(m_engineLock);
  m_params.m_fGain = p->m_fGain;
  m_params.m_fSmooth = p->m_fSmooth;
  m_params.m_bLinearPhase = p->m_bLinearPhase;
  return TRUE;
}

void CGainProcessor::GetParameters(CProcessParams* pParams)
{
  if (CGainParams* p = dynamic_cast<CGainParams*>(pParams)) {
    CCountedLockScope scope(m_engineLock);
    p->m_fGain = m_params.m_fGain;
    p->m_fSmooth = m_params.m_fSmooth;
    p->m_bLinearPhase = m_params.m_bLinearPhase;
  }
}

int CGainProcessor::Process()
{
  const int nBlock = 1024;
  // At least one channel, or the remainder below would divide by zero.
  int nChannels = std::max<int>(m_input.m_format.m_nChannels, 1);
  std::vector<int16_t> in(size_t(nBlock) * nChannels);
  std::vector<int16_t> out(in.size());
  // Every run starts from silence, not from where an earlier run left the smoothing.
  m_state.assign(size_t(nChannels), 0.0f);
  while (!m_bStop) {
    int nRead = Read(in.data(), nBlock);
    if (nRead <= 0) break;
    {
      // Read and Write may wait for the other ends, so they stay outside the lock; otherwise
      // SetParameters would wait with them.
      CCountedLockScope scope(m_engineLock);
      if (IsBypassed()) {
        // Bypassed blocks leave m_state alone. A short block shrinks out, which does no harm
        // because a short block is the last.
        out.assign(in.begin(), in.begin() + size_t(nRead) * nChannels);
      } else {
        for (int i = 0; i < nRead * nChannels; i++) {
          int c = i % nChannels;
          // With a smoothing of 0.5, inputs 1000 and 1000 give 500 and then 750. The state is kept
          // before gain and limiting, so a gain change does not disturb it.
          float y = m_params.m_fSmooth * m_state[c] + (1.0f - m_params.m_fSmooth) * float(in[i]);
          m_state[c] = y;
          // Limited before the conversion, because converting a float outside the 16-bit range is
          // undefined.
          float v = std::clamp(m_params.m_fGain * y, -32768.0f, 32767.0f);
          out[i] = int16_t(v);
        }
      }
    }
    // A short write means the sink takes no more; a short read means the input has ended.
    if (Write(out.data(), nRead) < nRead || nRead < nBlock) break;
    if (s_nBlockMicroseconds) std::this_thread::sleep_for(std::chrono::microseconds(s_nBlockMicroseconds));
  }
  return 0;
}

CSoundProcessor* StartGainProcessor()
{
  return static_cast<CSoundProcessor*>(AfxBeginThread(RUNTIME_CLASS(CGainProcessor), THREAD_PRIORITY_NORMAL));
}

CSoundProcessor* StartGainProcessor(CGainParams* pParams)
{
  CSoundProcessor* pProcessor = StartGainProcessor();
  // The thread may fail to start and give null. Otherwise the settings are in place before the
  // caller posts the start message.
  if (pProcessor) pProcessor->SetParameters(pParams);
  return pProcessor;
}

std::vector<int16_t> GainReference(const std::vector<int16_t>& in, int nChannels, float fGain, float fSmooth)
{
  std::vector<float> state(size_t(nChannels), 0.0f);
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); i++) {
    size_t c = i % nChannels;
    // The same single-precision steps as in Process, so results can be compared exactly; change
    // both together.
    float y = fSmooth * state[c] + (1.0f - fSmooth) * float(in[i]);
    state[c] = y;
    out[i] = int16_t(std::clamp(fGain * y, -32768.0f, 32767.0f));
  }
  return out;
}

// Reverses the order of frames but not the channels within them: L0 R0 L1 R1 becomes L1 R1 L0 R0.
std::vector<int16_t> ReverseFrames(const std::vector<int16_t>& in, int nChannels)
{
  std::vector<int16_t> out(in.size());
  size_t nFrames = in.size() / nChannels;
  for (size_t f = 0; f < nFrames; f++)
    for (int c = 0; c < nChannels; c++) out[f * nChannels + c] = in[(nFrames - 1 - f) * nChannels + c];
  return out;
}

std::vector<int16_t> Ramp(int nSamples, int nStep)
{
  std::vector<int16_t> v(static_cast<size_t>(nSamples));
  std::mt19937 rng(12345);
  // The fixed seed gives the same signal on every call, and its noise makes a shifted or repeated
  // block show. With a positive step the values lie between -30000 and 29999 + 63 = 30062, within
  // 16 bits.
  for (int i = 0; i < nSamples; i++) v[size_t(i)] = int16_t((i * nStep) % 60000 - 30000 + int(rng() % 64));
  return v;
}
