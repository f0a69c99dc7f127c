// Split, unite and add: whole-file sample loops of the Toolbox behind a progress dialog, with their
// results opened in new windows. None registers a processing history.
#pragma once

class CWaveWnd;

// The source window's stereo file into two mono files.
void DoSplitStereo(CWaveWnd* pSource);
// The source (left) and destination (right) windows' mono files into one stereo file.
void DoUniteStereo(CWaveWnd* pSource);
// The source and destination windows' files summed sample by sample into a new file, clipped to the
// format's range.
void DoAddFiles(CWaveWnd* pSource);

// The sum of two stored samples held to the format's range: 16-bit signed values, or 8-bit values
// around 128.
inline int AddSamples16(int a, int b)
{
  int s = a + b;
  return s > 32767 ? 32767 : (s < -32768 ? -32768 : s);
}
inline int AddSamples8(int a, int b)
{
  int s = a + b - 128;
  return s > 255 ? 255 : (s < 0 ? 0 : s);
}
