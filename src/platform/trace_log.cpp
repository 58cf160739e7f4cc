#include "platform/trace_log.h"

#include <chrono>
#include <cstdlib>

void TraceLog::OpenFromEnvironment() {
  const char* path = std::getenv("NOTERAMA_TRACE");
  if (path && *path) file_ = std::fopen(path, "w");
}

TraceLog::~TraceLog() {
  if (file_) std::fclose(file_);
}

void TraceLog::Note(const char* event, double value) {
  if (!file_) return;
  const double nowMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::lock_guard lock(mutex_);
  std::fprintf(file_, "%.3f %s %.10g\n", nowMs, event, value);
  std::fflush(file_);
}
