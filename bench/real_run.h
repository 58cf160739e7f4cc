// A measuring run of the real noterama on a fresh X server (Xvfb), played
// through XTest like a user and timed from its NOTERAMA_TRACE file; its sound
// goes to SDL's disk audio driver.
#pragma once

#include <string>

struct Spread {
  double mean = 0;
  double min = 0;
  double max = 0;
  int count = 0;
};

struct RealRunFigures {
  Spread cellMs;              // recorded cells, a key held and moved between keys
  Spread stepMs;              // playback steps of that recording at 23 ms
  Spread pressToToneMs;       // mouse press to the tone leaving the tone generator
  double idleCpuPercent = 0;  // of one core, the sound thread included
  double recordingCpuPercent = 0;
  double playbackCpuPercent = 0;
  double startToNoticeMs = 0;    // process start to the notice on the window
  double keyToMainScreenMs = 0;  // the notice's key to the finished main screen on the window
  double peakMemoryMb = 0;       // resident, of the whole run
};

// Throws std::runtime_error when a step does not happen in time.
RealRunFigures MeasureRealRun(const std::string& noterama, const std::string& dataDir);
