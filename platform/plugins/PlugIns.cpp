/*
 * Finds LADSPA plug-ins that suit a channel count, turns their port hints into usable control
 * ranges, and runs a chosen one over buffers of floats. A scan yields descriptions made of plain
 * data; making an instance looks the library and descriptor up again from such a description and
 * checks that they still match. Both paths share loaded libraries through one process-wide map
 * under a lock. An instance owns the floats its control ports are connected to, so those arrays
 * must not be resized once the plug-in holds pointers into them. Activation comes before
 * processing, and deactivation before cleanup.
 */
#include "platform/plugins/PlugIns.h"

#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

// A loaded plug-in library. Libraries stay loaded for the rest of the run (their handles are never
// closed): some do not survive being unloaded and loaded again, and the list is scanned more than once.
class COrvaPlugInLibrary {
 public:
  explicit COrvaPlugInLibrary(LADSPA_Descriptor_Function pfn) : m_pfn(pfn) {}

  // The descriptor belongs to the library, which stays loaded, so callers may keep the pointer. An
  // index past the last descriptor gives null, which is what ends the scan's loop.
  const LADSPA_Descriptor* Descriptor(unsigned long nIndex) const { return m_pfn(nIndex); }

 private:
  LADSPA_Descriptor_Function m_pfn;
};

namespace {

// Guards g_libraries and stays held across dlopen, so two threads asking for one path cannot both
// load it.
std::mutex g_libraryLock;
// Keyed by the path exactly as given. A null value records a load that failed.
std::map<std::string, std::shared_ptr<COrvaPlugInLibrary>> g_libraries;

// The library of a path, loaded once; null when it does not load or has no descriptor function.
std::shared_ptr<COrvaPlugInLibrary> LoadLibrary(const std::string& strPath)
{
  std::lock_guard<std::mutex> lock(g_libraryLock);
  auto it = g_libraries.find(strPath);
  if (it != g_libraries.end()) return it->second;
  std::shared_ptr<COrvaPlugInLibrary> pLibrary;
  // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of a run.
  // RTLD_LOCAL keeps its symbols out of the global scope, which matters as LADSPA libraries all
  // export the same entry point name.
  if (void* h = dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    auto pfn = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(h, "ladspa_descriptor"));
    if (pfn)
      pLibrary = std::make_shared<COrvaPlugInLibrary>(pfn);
    else
      dlclose(h);
  }
  // Failures are stored as well, so a later scan passes over the file without another dlopen; a
  // path that failed once stays failed for the rest of the run.
  g_libraries[strPath] = pLibrary;
  return pLibrary;
}

// Control ports are left out of the counts. The caller must have made sure that PortDescriptors is
// not null.
void CountAudioPorts(const LADSPA_Descriptor* pDesc, int& nIn, int& nOut)
{
  nIn = nOut = 0;
  for (unsigned long i = 0; i < pDesc->PortCount; i++) {
    LADSPA_PortDescriptor d = pDesc->PortDescriptors[i];
    if (!LADSPA_IS_PORT_AUDIO(d)) continue;
    if (LADSPA_IS_PORT_INPUT(d)) nIn++;
    if (LADSPA_IS_PORT_OUTPUT(d)) nOut++;
  }
}

// A one-in, one-out plug-in suits any channel count because Create makes an instance per channel.
// Generators (0 in), analysers (0 out) and uneven layouts such as 1 in and 2 out fit nothing.
bool Fits(int nIn, int nOut, int nChannels)
{
  return (nIn == 1 && nOut == 1 && nChannels >= 1) || (nIn == 2 && nOut == 2 && nChannels == 2);
}

// Needs nPort below PortCount and a non-null PortRangeHints, both of which the scan establishes.
// The names array and its entries may be null, which gives an empty name.
OrvaPlugInControl MakeControl(const LADSPA_Descriptor* pDesc, unsigned long nPort)
{
  OrvaPlugInControl c;
  c.nPort = nPort;
  c.strName = pDesc->PortNames && pDesc->PortNames[nPort] ? pDesc->PortNames[nPort] : "";
  const LADSPA_PortRangeHint& h = pDesc->PortRangeHints[nPort];
  LADSPA_PortRangeHintDescriptor d = h.HintDescriptor;
  c.bHasLower = LADSPA_IS_HINT_BOUNDED_BELOW(d);
  c.bHasUpper = LADSPA_IS_HINT_BOUNDED_ABOVE(d);
  // An infinite or NaN bound becomes 0, so the later scaling and clamping work with finite
  // numbers.
  c.fLower = std::isfinite(h.LowerBound) ? h.LowerBound : 0;
  c.fUpper = std::isfinite(h.UpperBound) ? h.UpperBound : 0;
  // Bounds given the wrong way round are exchanged, as std::clamp requires the lower one first.
  if (c.bHasLower && c.bHasUpper && c.fUpper < c.fLower) std::swap(c.fLower, c.fUpper);
  c.bSampleRate = LADSPA_IS_HINT_SAMPLE_RATE(d);
  c.bLogarithmic = LADSPA_IS_HINT_LOGARITHMIC(d);
  c.bInteger = LADSPA_IS_HINT_INTEGER(d);
  c.bToggled = LADSPA_IS_HINT_TOGGLED(d);
  // The masked bits stay in place, unshifted, so they compare directly with the
  // LADSPA_HINT_DEFAULT_ constants in FixedDefault and DefaultAt.
  c.nDefault = int(d & LADSPA_HINT_DEFAULT_MASK);
  return c;
}

// A fixed default of the hints, or NAN when the default depends on the bounds (or there is none).
float FixedDefault(int nDefault)
{
  switch (nDefault) {
    case LADSPA_HINT_DEFAULT_0:
      return 0;
    case LADSPA_HINT_DEFAULT_1:
      return 1;
    case LADSPA_HINT_DEFAULT_100:
      return 100;
    case LADSPA_HINT_DEFAULT_440:
      return 440;
    default:
      return NAN;
  }
}

// Plug-ins that write past the memory they allocate, by library file name and unique id: they are
// not offered, as nothing the host does keeps them from overwriting its own heap. cmt's feedback delay
// lines keep four port pointers and are given five (the fifth, Feedback, lands after the array).
struct FaultyPlugIn {
  const char* pszLibrary;
  unsigned long nFirstId, nLastId;
};
// Both ends of an id range are included.
const FaultyPlugIn kFaultyPlugIns[] = {{"cmt.so", 1058, 1062}};

bool IsFaulty(const std::string& strLibrary, unsigned long nUniqueId)
{
  // Matching goes by file name without the folder, so the entry applies wherever the library is
  // installed.
  const std::string strFile = std::filesystem::path(strLibrary).filename().string();
  for (const FaultyPlugIn& f : kFaultyPlugIns)
    if (strFile == f.pszLibrary && nUniqueId >= f.nFirstId && nUniqueId <= f.nLastId) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- control hints

float OrvaPlugInControl::LowerAt(double dRate) const
{
  if (bToggled) return 0;
  // Rate-relative bounds are fractions: an upper bound of 0.5 at 44100 Hz becomes 22050.
  const float fScale = bSampleRate ? float(dRate) : 1.0f;
  if (bHasLower) return fLower * fScale;
  float f = 0;
  // Without a lower bound the range starts at 0, or at the upper bound when that is negative: an
  // upper bound of -6 gives -6.
  if (bHasUpper) f = std::min(f, fUpper * fScale);
  float fFixed = FixedDefault(nDefault);
  if (std::isfinite(fFixed)) f = std::min(f, fFixed);
  return f;
}

float OrvaPlugInControl::UpperAt(double dRate) const
{
  if (bToggled) return 1;
  const float fScale = bSampleRate ? float(dRate) : 1.0f;
  // Never below LowerAt, which keeps the pair valid for std::clamp.
  if (bHasUpper) return std::max(fUpper * fScale, LowerAt(dRate));
  const float fLow = LowerAt(dRate);
  // An invented upper bound leaves room above the lower one: 20 gives 200, 0 gives 1, and -3 gives
  // 1. A fixed default beyond that, such as 440, then stretches the range to include it.
  float f = std::max(1.0f, fLow > 0 ? fLow * 10 : fLow + 1);
  float fFixed = FixedDefault(nDefault);
  if (std::isfinite(fFixed)) f = std::max(f, fFixed);
  return f;
}

float OrvaPlugInControl::DefaultAt(double dRate) const
{
  const float fLow = LowerAt(dRate), fHigh = UpperAt(dRate);
  float f = FixedDefault(nDefault);
  if (!std::isfinite(f)) {
    // A negative weight means that the hints name no default at all.
    double dWeight = -1;  // the weight of the upper bound
    switch (nDefault) {
      case LADSPA_HINT_DEFAULT_MINIMUM:
        dWeight = 0;
        break;
      case LADSPA_HINT_DEFAULT_LOW:
        dWeight = 0.25;
        break;
      case LADSPA_HINT_DEFAULT_MIDDLE:
        dWeight = 0.5;
        break;
      case LADSPA_HINT_DEFAULT_HIGH:
        dWeight = 0.75;
        break;
      case LADSPA_HINT_DEFAULT_MAXIMUM:
        dWeight = 1;
        break;
      default:
        break;
    }
    if (dWeight < 0)
      f = fLow > 0 ? fLow : std::min(0.0f, fHigh);  // no default: the lower bound, else 0 when allowed
    else if (bLogarithmic && fLow > 0 && fHigh > 0)
      f = float(std::exp(std::log(fLow) * (1 - dWeight) + std::log(fHigh) * dWeight));
    else
      f = float(fLow * (1 - dWeight) + fHigh * dWeight);
  }
  // Clamping also applies the toggle and integer rules, so a default obeys the same limits as a
  // value that was set.
  return Clamp(f, dRate);
}

float OrvaPlugInControl::Clamp(float fValue, double dRate) const
{
  // NaN would pass through std::clamp unchanged, so non-finite input is replaced by the lower
  // bound first.
  if (!std::isfinite(fValue)) fValue = LowerAt(dRate);
  if (bToggled) return fValue > 0 ? 1.0f : 0.0f;
  fValue = std::clamp(fValue, LowerAt(dRate), UpperAt(dRate));
  if (bInteger) fValue = std::round(fValue);
  return fValue;
}

// ---------------------------------------------------------------- the scan

std::vector<std::string> OrvaPlugInFolders()
{
  std::vector<std::string> folders;
  if (const char* pszPath = std::getenv("LADSPA_PATH")) {
    std::string s = pszPath;
    size_t nStart = 0;
    // The test is <= so that an empty string or a trailing colon still ends properly: the last
    // piece sets nEnd to the size and nStart one past it. "a::b" gives a and b, the empty piece
    // being dropped.
    while (nStart <= s.size()) {
      size_t nEnd = s.find(':', nStart);
      if (nEnd == std::string::npos) nEnd = s.size();
      if (nEnd > nStart) folders.push_back(s.substr(nStart, nEnd - nStart));
      nStart = nEnd + 1;
    }
    return folders;
  }
  return {"/usr/local/lib/ladspa", "/usr/lib/ladspa"};
}

std::vector<OrvaPlugInInfo> OrvaEnumeratePlugIns(int nChannels)
{
  std::vector<OrvaPlugInInfo> list;
  for (const std::string& strFolder : OrvaPlugInFolders()) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code overloads do not throw. A missing or unreadable folder leaves ec set, and the
    // loop ends without entries.
    for (std::filesystem::directory_iterator it(strFolder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::filesystem::path& path = it->path();
      // The extension is the part after the last dot, so "x.so.1" is not taken. An error from
      // is_regular_file costs that entry alone, as the increment sets ec anew.
      if (path.extension() == ".so" && it->is_regular_file(ec)) files.push_back(path.string());
    }
    // Directory order is unspecified; sorting makes the list the same from scan to scan.
    std::sort(files.begin(), files.end());
    for (const std::string& strFile : files) {
      std::shared_ptr<COrvaPlugInLibrary> pLibrary = LoadLibrary(strFile);
      if (!pLibrary) continue;
      for (unsigned long nIndex = 0;; nIndex++) {
        const LADSPA_Descriptor* pDesc = pLibrary->Descriptor(nIndex);
        if (!pDesc) break;
        // These members are used without further checks later on. The activate, deactivate and
        // cleanup pointers are optional and are tested where they are called.
        if (!pDesc->PortDescriptors || !pDesc->PortRangeHints || !pDesc->instantiate ||
            !pDesc->connect_port || !pDesc->run || IsFaulty(strFile, pDesc->UniqueID))
          continue;
        int nIn, nOut;
        CountAudioPorts(pDesc, nIn, nOut);
        if (!Fits(nIn, nOut, nChannels)) continue;
        OrvaPlugInInfo info;
        info.strLibrary = strFile;
        info.nUniqueId = pDesc->UniqueID;
        info.nIndex = nIndex;
        info.strName = pDesc->Name ? pDesc->Name : (pDesc->Label ? pDesc->Label : "");
        info.nAudioInputs = nIn;
        info.nAudioOutputs = nOut;
        for (unsigned long nPort = 0; nPort < pDesc->PortCount; nPort++) {
          LADSPA_PortDescriptor d = pDesc->PortDescriptors[nPort];
          if (LADSPA_IS_PORT_CONTROL(d) && LADSPA_IS_PORT_INPUT(d))
            info.controls.push_back(MakeControl(pDesc, nPort));
        }
        list.push_back(std::move(info));
      }
    }
  }
  return list;
}

// ---------------------------------------------------------------- instances

std::unique_ptr<COrvaPlugIn> COrvaPlugIn::Create(const OrvaPlugInInfo& info, unsigned long nRate,
                                                 int nChannels)
{
  // Repeats the scan's tests, since info may be paired with a different channel count from the one
  // it was listed for.
  if (nRate == 0 || !Fits(info.nAudioInputs, info.nAudioOutputs, nChannels) ||
      IsFaulty(info.strLibrary, info.nUniqueId))
    return nullptr;
  std::shared_ptr<COrvaPlugInLibrary> pLibrary = LoadLibrary(info.strLibrary);
  if (!pLibrary) return nullptr;
  const LADSPA_Descriptor* pDesc = pLibrary->Descriptor(info.nIndex);
  // The index alone could point at another plug-in if the library's contents changed since the
  // scan; the unique id confirms it.
  if (!pDesc || pDesc->UniqueID != info.nUniqueId) return nullptr;
  int nIn, nOut;
  CountAudioPorts(pDesc, nIn, nOut);
  if (nIn != info.nAudioInputs || nOut != info.nAudioOutputs) return nullptr;

  std::unique_ptr<COrvaPlugIn> p(new COrvaPlugIn);
  p->m_info = info;
  p->m_nRate = nRate;
  p->m_nChannels = nChannels;
  p->m_pLibrary = pLibrary;
  p->m_pDescriptor = pDesc;
  // Filled completely before any address is taken below: connect_port hands out pointers into this
  // vector, and growth would leave them dangling.
  for (const OrvaPlugInControl& c : info.controls) p->m_controls.push_back(c.DefaultAt(nRate));

  // A one-in, one-out plug-in on a stereo source gets two instances. They share the control values
  // but have their own control outputs.
  const int nInstances = nIn == 1 ? nChannels : 1;
  unsigned long nOutputPorts = 0;
  for (unsigned long i = 0; i < pDesc->PortCount; i++) {
    LADSPA_PortDescriptor d = pDesc->PortDescriptors[i];
    if (LADSPA_IS_PORT_CONTROL(d) && LADSPA_IS_PORT_OUTPUT(d)) nOutputPorts++;
  }
  p->m_outputs.assign(nOutputPorts * nInstances, 0.0f);
  for (int n = 0; n < nInstances; n++) {
    LADSPA_Handle h = pDesc->instantiate(pDesc, nRate);
    if (!h) return nullptr;  // the destructor cleans up the ones made
    p->m_instances.push_back(h);
    // Instance n writes to its own stretch of m_outputs: with 2 control outputs, the second
    // instance starts at index 2.
    unsigned long nOutput = nOutputPorts * n;
    for (unsigned long nPort = 0; nPort < pDesc->PortCount; nPort++) {
      LADSPA_PortDescriptor d = pDesc->PortDescriptors[nPort];
      if (!LADSPA_IS_PORT_CONTROL(d)) continue;
      if (LADSPA_IS_PORT_INPUT(d)) {
        for (size_t c = 0; c < info.controls.size(); c++)
          if (info.controls[c].nPort == nPort) pDesc->connect_port(h, nPort, &p->m_controls[c]);
      } else {
        const char* pszName = pDesc->PortNames ? pDesc->PortNames[nPort] : nullptr;
        // Only the first instance is asked for its latency.
        if (n == 0 && pszName && strcasecmp(pszName, "latency") == 0) p->m_nLatencyOutput = int(nOutput);
        pDesc->connect_port(h, nPort, &p->m_outputs[nOutput++]);
      }
    }
  }
  return p;
}

// Active instances are deactivated before cleanup, the order LADSPA demands. Create also relies on
// this after a failed instantiate, when fewer instances exist than planned.
COrvaPlugIn::~COrvaPlugIn()
{
  auto* pDesc = static_cast<const LADSPA_Descriptor*>(m_pDescriptor);
  if (!pDesc) return;
  if (m_bActive) Deactivate();
  for (void* h : m_instances)
    if (pDesc->cleanup) pDesc->cleanup(h);
}

float COrvaPlugIn::GetControl(size_t nControl) const
{
  return nControl < m_controls.size() ? m_controls[nControl] : 0.0f;
}

void COrvaPlugIn::SetControl(size_t nControl, float fValue)
{
  // The instances hold pointers to this float, so the new value reaches them without reconnecting.
  // An index out of range is ignored.
  if (nControl < m_controls.size()) m_controls[nControl] = m_info.controls[nControl].Clamp(fValue, m_nRate);
}

void COrvaPlugIn::Activate()
{
  auto* pDesc = static_cast<const LADSPA_Descriptor*>(m_pDescriptor);
  // Ending the current run first lets a second call act as a restart, since LADSPA does not allow
  // activate twice in a row.
  if (m_bActive) Deactivate();
  if (pDesc->activate)
    for (void* h : m_instances) pDesc->activate(h);
  m_bActive = true;
}

void COrvaPlugIn::Deactivate()
{
  auto* pDesc = static_cast<const LADSPA_Descriptor*>(m_pDescriptor);
  if (m_bActive && pDesc->deactivate)
    for (void* h : m_instances) pDesc->deactivate(h);
  m_bActive = false;
}

// Audio ports are connected again on each call because the caller's buffers may differ; control
// ports keep the connections made in Create. The first call activates the instances if nobody has.
void COrvaPlugIn::Run(const float* const* ppInput, float* const* ppOutput, unsigned long nFrames)
{
  auto* pDesc = static_cast<const LADSPA_Descriptor*>(m_pDescriptor);
  if (!m_bActive) Activate();
  for (size_t n = 0; n < m_instances.size(); n++) {
    // These count the ports already connected on this instance. Instance n of a mono plug-in uses
    // channel n + 0; a lone stereo instance uses channels 0 and 1.
    int nIn = 0, nOut = 0;
    for (unsigned long nPort = 0; nPort < pDesc->PortCount; nPort++) {
      LADSPA_PortDescriptor d = pDesc->PortDescriptors[nPort];
      if (!LADSPA_IS_PORT_AUDIO(d)) continue;
      // One instance per channel takes that channel; one instance takes them all in order.
      if (LADSPA_IS_PORT_INPUT(d))
        pDesc->connect_port(m_instances[n], nPort, const_cast<float*>(ppInput[n + nIn++]));
      else
        pDesc->connect_port(m_instances[n], nPort, ppOutput[n + nOut++]);
    }
    pDesc->run(m_instances[n], nFrames);
  }
}

unsigned long COrvaPlugIn::GetLatency() const
{
  if (m_nLatencyOutput < 0) return 0;
  float f = m_outputs[m_nLatencyOutput];
  // The upper limit keeps the conversion to an integer in range. A reported 63.6 becomes 64, while
  // a negative or non-finite value counts as no delay.
  return std::isfinite(f) && f > 0 && f < 1e9f ? (unsigned long)std::lround(f) : 0;
}
