// Audio plug-ins of the machine over LADSPA: the libraries on LADSPA_PATH (else /usr/local/lib/ladspa
// and /usr/lib/ladspa) are scanned for plug-ins that transform audio, and a chosen one is instantiated
// at a sampling rate, one instance per channel (one input and one output) or one for both channels of
// a stereo source (two and two), and run over blocks of float samples.
#pragma once

#include <memory>
#include <string>
#include <vector>

// A control input of a plug-in and what its hints say about its values.
struct OrvaPlugInControl {
  unsigned long nPort = 0;  // the port's number in the plug-in
  std::string strName;
  bool bHasLower = false, bHasUpper = false;
  float fLower = 0, fUpper = 0;  // as given (before the sampling-rate scaling)
  bool bSampleRate = false;      // bounds are fractions of the sampling rate
  bool bLogarithmic = false;
  bool bInteger = false;
  bool bToggled = false;
  int nDefault = 0;  // the LADSPA_HINT_DEFAULT_* value, shifted down (0: none)

  // The bounds at a sampling rate (scaled when bSampleRate); a missing bound is derived from the other
  // one or the default so that the range is never empty.
  float LowerAt(double dRate) const;
  float UpperAt(double dRate) const;
  // The default the hints give at a rate; within the bounds, rounded for integer ports, 0/1 for toggles.
  float DefaultAt(double dRate) const;
  // A value brought into the bounds and rounded as the hints ask.
  float Clamp(float fValue, double dRate) const;
};

// One listed plug-in: its library, unique id and name, and its control inputs.
struct OrvaPlugInInfo {
  std::string strLibrary;
  unsigned long nUniqueId = 0;
  unsigned long nIndex = 0;  // the descriptor's index in its library
  std::string strName;
  int nAudioInputs = 0, nAudioOutputs = 0;  // 1/1 or 2/2
  std::vector<OrvaPlugInControl> controls;
};

// The folders scanned: LADSPA_PATH (colon separated; set but empty means none), else the two defaults.
std::vector<std::string> OrvaPlugInFolders();

// The plug-ins a source of nChannels channels can run through, in the order of the folders, their
// files (sorted by name) and the descriptors of each file. A library that does not load is skipped, and
// so are the plug-ins known to write past their own memory.
// Plug-ins with two inputs and two outputs are listed for stereo sources only.
std::vector<OrvaPlugInInfo> OrvaEnumeratePlugIns(int nChannels);

class COrvaPlugInLibrary;

// A plug-in made at a sampling rate for a number of channels, with one value per control input.
class COrvaPlugIn {
 public:
  ~COrvaPlugIn();
  COrvaPlugIn(const COrvaPlugIn&) = delete;
  COrvaPlugIn& operator=(const COrvaPlugIn&) = delete;

  // Null when the library or the descriptor cannot be found again, the plug-in does not fit the channels
  // or is one known to write past its own memory, or an instance cannot be made.
  static std::unique_ptr<COrvaPlugIn> Create(const OrvaPlugInInfo& info, unsigned long nRate, int nChannels);

  const OrvaPlugInInfo& GetInfo() const { return m_info; }
  unsigned long GetRate() const { return m_nRate; }
  int GetChannels() const { return m_nChannels; }

  // Values of the control inputs in the order of GetInfo().controls; set ones are clamped.
  float GetControl(size_t nControl) const;
  void SetControl(size_t nControl, float fValue);

  // Starts a run (the instances' state is reset); ends it.
  void Activate();
  void Deactivate();
  // Runs nFrames frames of each channel's input through the plug-in into the outputs (one array per
  // channel; inputs and outputs may not overlap).
  void Run(const float* const* ppInput, float* const* ppOutput, unsigned long nFrames);
  // The delay the plug-in reports on a control output named "latency" (0 without one), in frames,
  // valid after the first Run.
  unsigned long GetLatency() const;

 private:
  COrvaPlugIn() = default;

  OrvaPlugInInfo m_info;
  unsigned long m_nRate = 0;
  int m_nChannels = 0;
  std::shared_ptr<COrvaPlugInLibrary> m_pLibrary;
  const void* m_pDescriptor = nullptr;
  std::vector<void*> m_instances;
  std::vector<float> m_controls;
  std::vector<float> m_outputs;  // one per control output port of each instance
  int m_nLatencyOutput = -1;     // index into m_outputs of the latency port of the first instance
  bool m_bActive = false;
};
