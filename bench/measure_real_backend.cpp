// A measuring run of the real PC's clock and idle loop (run it where a display
// is, e.g. under Xvfb): how exactly Delay keeps its milliseconds, and how much
// processor an idle polling loop takes.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/machine.h"
#include "platform/sdl_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

void MeasureDelay(SdlBackend& backend, std::uint16_t ms, int count) {
  const double cpuStart = ProcessCpuMs();
  std::vector<double> lengths;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    backend.Delay(ms);
    lengths.push_back(Ms(Clock::now() - start));
  }
  double sum = 0;
  for (double l : lengths) sum += l;
  const double mean = sum / count;
  double squares = 0;
  for (double l : lengths) squares += (l - mean) * (l - mean);
  std::sort(lengths.begin(), lengths.end());
  std::printf(
      "Delay(%u) x %d: mean %.4f ms (%+.3f%%), sd %.4f ms, min %.4f, 99%% %.4f, max %.4f ms; "
      "processor %.1f%%\n",
      ms, count, mean, 100 * (mean - ms) / ms, std::sqrt(squares / count), lengths.front(),
      lengths[static_cast<std::size_t>(count * 0.99)], lengths.back(),
      100 * (ProcessCpuMs() - cpuStart) / sum);
}

// The main loop without input: two polls a tick, as TrackPointer and KeyPressed do.
void MeasureIdle(SdlBackend& backend, double seconds) {
  const double cpuStart = ProcessCpuMs();
  const auto start = Clock::now();
  long polls = 0;
  while (Ms(Clock::now() - start) < seconds * 1000) {
    backend.Poll();
    backend.Poll();
    polls += 2;
  }
  const double wallMs = Ms(Clock::now() - start);
  std::printf("idle loop for %.0f s: %ld polls, processor %.2f%% of one core (the sound thread included)\n",
              seconds, polls, 100 * (ProcessCpuMs() - cpuStart) / wallMs);
}

}  // namespace

int main() {
  SdlBackend backend;
  SetBackend(&backend);
  ResetMachine();
  std::printf("window: %s\n", backend.HasGraphics() ? "yes" : "no (terminal only)");
  backend.Delay(200);  // let the window settle
  MeasureDelay(backend, 20, 1000);
  MeasureDelay(backend, 23, 1000);
  MeasureIdle(backend, 10);
}
