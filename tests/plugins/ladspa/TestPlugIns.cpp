// A LADSPA library of plug-ins that provoke what packaged ones do not: a gain, a delay that reports its
// latency, one that cannot be instantiated, a slow one (to cancel), and two plug-ins of one name.
#include <ladspa.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Both the length of the delay line and the latency RunDelay reports, so the two cannot drift
// apart.
enum { kLatency = 300 };

// State of one plug-in between Instantiate, which allocates it, and Cleanup, which frees it. Only
// RunDelay uses the delay line and its position.
struct Instance {
  const LADSPA_Descriptor* pDesc;
  // Indexed by port number. The descriptors declare at most three ports, so a declared index fits.
  LADSPA_Data* ports[4] = {};
  std::vector<float> delay;
  size_t nPos = 0;
};

LADSPA_Handle Instantiate(const LADSPA_Descriptor* pDesc, unsigned long)
{
  auto* p = new Instance;
  p->pDesc = pDesc;
  return p;
}

LADSPA_Handle InstantiateFails(const LADSPA_Descriptor*, unsigned long)
{
  return nullptr;
}

void Connect(LADSPA_Handle h, unsigned long nPort, LADSPA_Data* pData)
{
  // Only the address is kept. The run functions read through it on each call, so the host may
  // change the data between runs.
  static_cast<Instance*>(h)->ports[nPort] = pData;
}

void Activate(LADSPA_Handle h)
{
  auto* p = static_cast<Instance*>(h);
  // The line is empty until this runs, so activation has to come before RunDelay. Activating again
  // silences and rewinds it.
  p->delay.assign(kLatency, 0.0f);
  p->nPos = 0;
}

void Cleanup(LADSPA_Handle h)
{
  delete static_cast<Instance*>(h);
}

// Ports of the gain-like plug-ins: 0 in, 1 out, 2 gain.
void RunGain(LADSPA_Handle h, unsigned long n)
{
  auto* p = static_cast<Instance*>(h);
  // The gain port is a single value, not a buffer, so one gain applies to the whole block.
  for (unsigned long i = 0; i < n; i++) p->ports[1][i] = p->ports[0][i] * *p->ports[2];
}

void RunSlow(LADSPA_Handle h, unsigned long n)
{
  // The pause is per call, whatever n is: 50 blocks take at least a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RunGain(h, n);
}

void RunTwice(LADSPA_Handle h, unsigned long n)
{
  auto* p = static_cast<Instance*>(h);
  for (unsigned long i = 0; i < n; i++) p->ports[1][i] = p->ports[0][i] * 2;
}

void RunThrice(LADSPA_Handle h, unsigned long n)
{
  auto* p = static_cast<Instance*>(h);
  for (unsigned long i = 0; i < n; i++) p->ports[1][i] = p->ports[0][i] * 3;
}

// Ports of the delay: 0 in, 1 out, 2 latency (output).
void RunDelay(LADSPA_Handle h, unsigned long n)
{
  auto* p = static_cast<Instance*>(h);
  for (unsigned long i = 0; i < n; i++) {
    // Saved before the output is written, so input and output may be one buffer.
    float f = p->ports[0][i];
    p->ports[1][i] = p->delay[p->nPos];
    p->delay[p->nPos] = f;
    // After slot 299 comes 0. A slot is read just before it is overwritten, so each frame comes
    // out 300 frames later.
    p->nPos = (p->nPos + 1) % kLatency;
  }
  *p->ports[2] = kLatency;
}

const LADSPA_PortDescriptor kGainPorts[] = {LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,
                                            LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
                                            LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL};
const char* const kGainNames[] = {"Input", "Output", "Gain"};
const LADSPA_PortRangeHint kGainHints[] = {
  {0, 0, 0},
  {0, 0, 0},
  {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE | LADSPA_HINT_DEFAULT_1, 0, 4}};

const LADSPA_PortDescriptor kDelayPorts[] = {LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO,
                                             LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO,
                                             LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL};
// By convention, hosts take an output control port of this name as the latency in frames.
const char* const kDelayNames[] = {"Input", "Output", "latency"};
const LADSPA_PortRangeHint kDelayHints[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

LADSPA_Descriptor Make(unsigned long nId, const char* pszLabel, const char* pszName, unsigned long nPorts,
                       void (*pfnRun)(LADSPA_Handle, unsigned long))
{
  LADSPA_Descriptor d;
  // Callbacks not set below stay null, which LADSPA allows for the optional ones.
  std::memset(&d, 0, sizeof d);
  d.UniqueID = nId;
  d.Label = pszLabel;
  d.Name = pszName;
  d.Maker = "test";
  d.Copyright = "None";
  d.PortCount = nPorts;
  // The two-port twins share the gain arrays too. With a PortCount of 2, the host does not look at
  // the third entry.
  d.PortDescriptors = nPorts == 3 && pfnRun == RunDelay ? kDelayPorts : kGainPorts;
  d.PortNames = pfnRun == RunDelay ? kDelayNames : kGainNames;
  d.PortRangeHints = pfnRun == RunDelay ? kDelayHints : kGainHints;
  d.instantiate = Instantiate;
  d.connect_port = Connect;
  d.activate = Activate;
  d.run = pfnRun;
  d.cleanup = Cleanup;
  return d;
}

const LADSPA_Descriptor kDescriptors[] = {
  Make(9901, "test_gain", "Test Gain", 3, RunGain),
  Make(9902, "test_delay", "Test Delay", 3, RunDelay),
  [] {
    LADSPA_Descriptor d = Make(9903, "test_fails", "Test Fails", 3, RunGain);
    // The rest of the descriptor stays valid, so the plug-in is listed and fails only when
    // instantiated.
    d.instantiate = InstantiateFails;
    return d;
  }(),
  Make(9904, "test_slow", "Test Slow", 3, RunSlow),
  Make(9905, "test_twin_a", "Test Twin", 2, RunTwice),
  Make(9906, "test_twin_b", "Test Twin", 2, RunThrice),
};

}  // namespace

// C linkage and default visibility let a host find this entry point by its plain name.
extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(
  unsigned long nIndex)
{
  // Hosts count up from 0 until they get null, here at index 6.
  return nIndex < sizeof kDescriptors / sizeof kDescriptors[0] ? &kDescriptors[nIndex] : nullptr;
}
