// A measuring run of the real noterama on a fresh X server (Xvfb), played
// through XTest like a user and timed from its NOTERAMA_TRACE file; its sound
// goes to SDL's disk audio driver.
#pragma once

#include <string>
#include <vector>

// Figures of a sample: its spread and how it sits against a target.
struct Spread {
  std::vector<double> values;  // sorted
  double mean = 0;

  double Min() const { return values.front(); }
  double Max() const { return values.back(); }
  // The value below which the fraction of the sample lies.
  double Quantile(double fraction) const;
  // The fraction of the sample within withinMs of targetMs.
  double Within(double targetMs, double withinMs) const;
};

struct TempoFigures {
  Spread cellMs;  // recorded cells, a key held and moved between keys
  Spread stepMs;  // playback steps of that recording at 23 ms
  double recordingCpuPercent = 0;
  double playbackCpuPercent = 0;
  double playbackSoundCpuPercent = 0;   // of that, the sound card's thread
  double playbackWakeUpsPerSecond = 0;  // the program's threads, all of them
  double playbackSoundWakeUpsPerSecond = 0;
  Spread sleepLateMs;          // meanwhile, how late a plain 20 ms sleep beside the program woke
  double bareWakeUpCpuUs = 0;  // and the processor time each of its wake-ups took
};

struct RealRunFigures {
  double idleCpuPercent = 0;  // of one core over the idle time, the sound thread included
  double idleSeconds = 0;
  int idleWakeUps = 0;           // the program's threads woken in that time
  Spread pressToToneMs;          // mouse press to the tone leaving the tone generator
  Spread pressSleepLateMs;       // meanwhile, how late a plain 20 ms sleep beside the program woke
  TempoFigures quiet;            // nothing else running in the bench
  TempoFigures busy;             // four threads of busy work beside the program
  double startToNoticeMs = 0;    // process start to the notice on the window
  double keyToMainScreenMs = 0;  // the notice's key to the finished main screen on the window
  double peakMemoryMb = 0;       // resident, of the whole run
  // noterama-bare-playback on the same X server: the least a playback costs
  // any SDL program here.
  double bareStartToFrameMs = 0;  // process start to its first frame shown
  double barePlaybackCpuPercent = 0;
  double barePlaybackWakeUpsPerSecond = 0;
};

// Throws std::runtime_error when a step does not happen in time.
RealRunFigures MeasureRealRun(const std::string& noterama, const std::string& barePlayback,
                              const std::string& dataDir);
