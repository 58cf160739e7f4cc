// noterama-bench: every performance figure of the program beside its aim, in
// one run on this machine.
//
//   noterama-bench NOTERAMA DATA_DIR
//
// The tick costs come from Google Benchmark on a PC that does nothing; the
// rest from the real noterama on a fresh Xvfb, played through XTest and timed
// from its NOTERAMA_TRACE file, with SDL's disk audio driver as sound card.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "real_run.h"
#include "tick_costs.h"

namespace {

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

int missed = 0;

void Row(const char* figure, const std::string& measured, const char* aim, bool met) {
  std::printf("| %-62s | %-32s | %-24s | %-6s |\n", figure, measured.c_str(), aim, met ? "met" : "MISSED");
  missed += !met;
}

void Row(const char* figure, const std::string& measured) {
  std::printf("| %-62s | %-32s | %-24s | %-6s |\n", figure, measured.c_str(), "-", "");
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: noterama-bench NOTERAMA DATA_DIR\n");
    return 2;
  }
  const std::string noterama = std::filesystem::absolute(argv[1]).string();
  const std::string dataDir = std::filesystem::absolute(argv[2]).string();
  try {
    const TickCosts ticks = MeasureTickCosts(dataDir);
    const RealRunFigures real = MeasureRealRun(noterama, dataDir);

    std::printf("\nNoterama's performance on %u processors (%s):\n\n", std::thread::hardware_concurrency(),
                CpuModel().c_str());
    std::printf("| %-62s | %-32s | %-24s | %-6s |\n", "figure", "measured", "aim", "");
    std::printf("|%s|%s|%s|%s|\n", std::string(64, '-').c_str(), std::string(34, '-').c_str(),
                std::string(26, '-').c_str(), std::string(8, '-').c_str());
    Row("one idle tick (pointer update + MainTick, no input)", Format("%.3f us", ticks.idleUs), "under 2 us",
        ticks.idleUs < 2);
    Row("one recording tick with a key held, without its 20 ms wait", Format("%.3f us", ticks.recordingUs),
        "under 10 us", ticks.recordingUs < 10);
    const double cellAimMs = 20 + ticks.recordingUs / 1000;
    Row("recorded cell, 1000 ticks, real backend",
        Format("%.3f ms (%.3f to %.3f)", real.cellMs.mean, real.cellMs.min, real.cellMs.max),
        "20 ms + tick work, 0.5%", real.cellMs.mean >= 20 && real.cellMs.mean <= cellAimMs * 1.005);
    Row("playback step at 23 ms, 1000 steps, real backend",
        Format("%.3f ms (%.3f to %.3f)", real.stepMs.mean, real.stepMs.min, real.stepMs.max),
        "23 ms within 0.5%", real.stepMs.mean >= 23 * 0.995 && real.stepMs.mean <= 23 * 1.005);
    Row("mouse press to sound leaving the tone generator, real backend",
        Format("%.2f ms worst of %.0f (mean %.2f)", real.pressToToneMs.max, real.pressToToneMs.count,
               real.pressToToneMs.mean),
        "under 8 ms", real.pressToToneMs.max < 8);
    Row("processor use while idle in the main loop", Format("%.2f%% of one core", real.idleCpuPercent),
        "under 1% of one core", real.idleCpuPercent < 1);
    Row("processor use during a playback", Format("%.2f%% of one core", real.playbackCpuPercent));
    Row("processor use during a recording", Format("%.2f%% of one core", real.recordingCpuPercent));
    const double firstFrameMs = real.startToNoticeMs + real.keyToMainScreenMs;
    Row("start to first graphics frame (notice, then its key to main)",
        Format("%.1f ms (%.1f + %.1f)", firstFrameMs, real.startToNoticeMs, real.keyToMainScreenMs),
        "under 150 ms", firstFrameMs < 150);
    Row("peak memory of a run", Format("%.1f MB", real.peakMemoryMb), "under 30 MB", real.peakMemoryMb < 30);
    std::printf("\n%s\n", missed ? "Some aims are missed." : "Every aim is met.");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "noterama-bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
