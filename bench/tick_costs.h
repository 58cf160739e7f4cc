// The cost of one tick of the main loop, measured with Google Benchmark on a
// PC that does nothing, so that only the program's own work counts.
#pragma once

#include <string>

struct TickCosts {
  double idleUs;       // pointer update and MainTick, no input
  double recordingUs;  // the same while recording with a key held, without the 20 ms wait
};

// Reads the data files from dataDir, which becomes the current directory.
TickCosts MeasureTickCosts(const std::string& dataDir);
