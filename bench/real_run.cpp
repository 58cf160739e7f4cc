#include "real_run.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kStepLimitMs = 30000;  // every wait's generous limit
constexpr double kIdleMs = 20000;
constexpr int kPresses = 20;
// Presses that find the sound card awake, still playing out the last tone's
// end, fall at every phase of its 1 ms blocks.
constexpr double kBlockPhaseStepMs = 0.1;
constexpr int kBusyThreads = 4;
constexpr const char* kSoundThread = "SDLAudio";  // as SDL names the sound card's thread
constexpr int kCells = 1000;
constexpr double kKeyChangeMs = 100;  // the held button moves to the next key this often
constexpr double kSettledMs = 400;    // a screen that shows no new frame this long is finished
// noterama-bare-playback runs this long, measured after it has settled.
constexpr int kBareSeconds = 14;
constexpr double kBareSettleMs = 2000;
constexpr double kBareMeasuredMs = 10000;

struct PcPoint {
  int x;
  int y;
};
// Keys of the lower band, from octave 1 to 3.
constexpr PcPoint kKeys[] = {{30, 400}, {235, 400}, {350, 400}, {435, 400}, {580, 400}, {350, 400}};

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

// Waits until done() holds, polling; throws after kStepLimitMs.
void WaitFor(const std::string& what, const std::function<bool()>& done) {
  const double deadline = NowMs() + kStepLimitMs;
  while (!done()) {
    if (NowMs() > deadline) throw std::runtime_error("waited in vain for " + what);
    SleepMs(2);
  }
}

pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& output,
            const std::vector<std::string>& environment, int keepFd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
  if (pid > 0) return pid;
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keepFd) close(fd);
  }
  execvp(args[0], args.data());
  _exit(127);
}

// Xvfb on a display number that it picks itself.
pid_t StartXServer(const fs::path& dir, std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe");
  const pid_t pid = Spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, {},
      dir / "xvfb.log", {}, fds[1]);
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty())
    throw std::runtime_error("Xvfb did not start (see " + (dir / "xvfb.log").string() + ")");
  display = ":" + number;
  return pid;
}

// What a process's threads (or those whose name starts with threadName) cost
// from the meter's making on: processor time and wake-ups, each time one ran
// after being woken or was taken off a processor, from the kernel's accounts.
class UseMeter {
 public:
  explicit UseMeter(pid_t pid, std::string threadName = "")
      : pid_(pid), threadName_(std::move(threadName)), start_(Read()), startMs_(NowMs()) {}

  double Seconds() const { return (NowMs() - startMs_) / 1000; }
  // Of one core.
  double CpuPercent() const { return 0.1 * (Read().cpuMs - start_.cpuMs) / Seconds(); }
  int WakeUps() const { return Read().switches - start_.switches; }
  double WakeUpsPerSecond() const { return WakeUps() / Seconds(); }

 private:
  struct Use {
    double cpuMs = 0;
    int switches = 0;
  };

  Use Read() const {
    Use use;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name.rfind(threadName_, 0) != 0) continue;
      std::ifstream schedstat(task.path() / "schedstat");
      double runNs = 0;
      if (schedstat >> runNs) use.cpuMs += runNs / 1e6;
      std::ifstream status(task.path() / "status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.find("ctxt_switches:") != std::string::npos)
          use.switches += std::stoi(line.substr(line.find(':') + 1));
      }
    }
    return use;
  }

  pid_t pid_;
  std::string threadName_;
  Use start_;
  double startMs_;
};

// Threads that only burn processor time, as a busy desktop does beside the
// program (a build, a browser's scripts).
class BusyWork {
 public:
  explicit BusyWork(int threads) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this, i] {
        double x = i + 1;
        while (!stop_.load(std::memory_order_relaxed)) {
          for (int k = 0; k < 10000; ++k) x = std::sqrt(x * x + 1.0);
          sink_.store(x, std::memory_order_relaxed);
        }
      });
    }
  }
  ~BusyWork() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  BusyWork(const BusyWork&) = delete;
  BusyWork& operator=(const BusyWork&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> sink_{0};
  std::vector<std::thread> threads_;
};

struct Event {
  double ms;
  std::string name;
  double value;
};

// The program's trace, read as it grows.
class Trace {
 public:
  explicit Trace(fs::path path) : path_(std::move(path)) {}

  const std::vector<Event>& Events() {
    std::ifstream file(path_);
    file.seekg(offset_);
    std::string line;
    while (std::getline(file, line)) {
      if (file.eof()) break;  // a line still being written
      offset_ += static_cast<std::streamoff>(line.size() + 1);
      std::istringstream fields(line);
      Event e;
      if (fields >> e.ms >> e.name >> e.value) events_.push_back(e);
    }
    return events_;
  }

  int Count(const std::string& name, double value, double afterMs) {
    int n = 0;
    for (const Event& e : Events()) n += e.name == name && e.value == value && e.ms > afterMs;
    return n;
  }

  const Event* First(const std::string& name, double afterMs, bool nonZero = false) {
    for (const Event& e : Events()) {
      if (e.name == name && e.ms > afterMs && (!nonZero || e.value != 0)) return &e;
    }
    return nullptr;
  }

  const Event* Last(const std::string& name) {
    const Event* last = nullptr;
    for (const Event& e : Events()) {
      if (e.name == name) last = &e;
    }
    return last;
  }

 private:
  fs::path path_;
  std::streamoff offset_ = 0;
  std::vector<Event> events_;
};

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) throw std::runtime_error("nothing measured");
  Spread s;
  std::sort(values.begin(), values.end());
  for (double v : values) s.mean += v / static_cast<double>(values.size());
  s.values = std::move(values);
  return s;
}

// The lengths of count steps, each from one Delay of delayMs to the next,
// from the first such Delay after afterMs.
Spread StepLengths(Trace& trace, double delayMs, double afterMs, int count) {
  std::vector<double> lengths;
  double previous = -1;
  for (const Event& e : trace.Events()) {
    if (e.ms <= afterMs || e.name != "delay") continue;
    if (e.value != delayMs) {
      previous = -1;
      continue;
    }
    if (previous >= 0) lengths.push_back(e.ms - previous);
    if (static_cast<int>(lengths.size()) == count) break;
    previous = e.ms;
  }
  if (static_cast<int>(lengths.size()) < count) throw std::runtime_error("too few steps in the trace");
  return SpreadOf(lengths);
}

// The real user's side: the desktop's pointer, buttons and keys through XTest.
class Desk {
 public:
  explicit Desk(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) throw std::runtime_error("cannot open display " + display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
      throw std::runtime_error("the X server has no XTest");
  }
  ~Desk() { XCloseDisplay(display_); }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  bool FindWindow(const std::string& name) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
    for (unsigned i = 0; i < count && !window_; ++i) {
      XTextProperty title{};
      XWindowAttributes attributes;
      if (XGetWMName(display_, children[i], &title) && title.value &&
          name == reinterpret_cast<const char*>(title.value) &&
          XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable) {
        window_ = children[i];
      }
      if (title.value) XFree(title.value);
    }
    if (children) XFree(children);
    return window_ != 0;
  }

  void Focus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  // To a pixel of the PC screen, through the window's scale; outside the window for (-1, -1).
  void Move(int x, int y) {
    int screenX = 0, screenY = 0;
    if (x >= 0) {
      XWindowAttributes a;
      XGetWindowAttributes(display_, window_, &a);
      const int scale = std::min(a.width / 640, a.height / 480);
      Window child = 0;
      XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), (a.width - 640 * scale) / 2,
                            (a.height - 480 * scale) / 2, &screenX, &screenY, &child);
      screenX += scale * x + scale / 2;
      screenY += scale * y + scale / 2;
    }
    XTestFakeMotionEvent(display_, -1, screenX, screenY, CurrentTime);
    XSync(display_, False);
  }

  void Button(bool down) {
    XTestFakeButtonEvent(display_, 1, down, CurrentTime);
    XSync(display_, False);
  }

  void Key(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

struct Processes {
  pid_t xServer = -1;
  pid_t program = -1;
  ~Processes() {
    for (pid_t pid : {program, xServer}) {
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  }
};

// The machine's own lateness in handing a sleeping thread the processor back,
// and what waking a thread costs it: a thread beside the program sleeps to a
// deadline every 20 ms, as precisely as the program asks to, notes how late
// it wakes, and does nothing else.
class SleepProbe {
 public:
  SleepProbe()
      : thread_([this] {
          prctl(PR_SET_TIMERSLACK, 1000UL);
          const double cpuStartMs = ThreadCpuMs();
          timespec deadline{};
          clock_gettime(CLOCK_MONOTONIC, &deadline);
          while (!stop_) {
            deadline.tv_nsec += 20'000'000;
            if (deadline.tv_nsec >= 1'000'000'000) {
              deadline.tv_nsec -= 1'000'000'000;
              ++deadline.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const double lateMs = static_cast<double>(now.tv_sec - deadline.tv_sec) * 1e3 +
                                  static_cast<double>(now.tv_nsec - deadline.tv_nsec) / 1e6;
            lateMs_.push_back(lateMs);
            if (lateMs > 20) deadline = now;
          }
          cpuUsPerWakeUp_ = 1000 * (ThreadCpuMs() - cpuStartMs) / static_cast<double>(lateMs_.size());
        }) {}
  // Stops the probe; how late each wake-up was.
  std::vector<double> Stop() {
    stop_ = true;
    thread_.join();
    return lateMs_;
  }
  // After Stop: the processor time each of its wake-ups took.
  double CpuUsPerWakeUp() const { return cpuUsPerWakeUp_; }

 private:
  static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }

  std::atomic<bool> stop_{false};
  std::vector<double> lateMs_;
  double cpuUsPerWakeUp_ = 0;
  std::thread thread_;
};

// A recording of kCells cells with the button held, moving from key to key,
// then its playback at 23 ms a step.
TempoFigures MeasureTempo(Desk& desk, Trace& trace, pid_t pid) {
  TempoFigures figures;
  SleepProbe probe;
  SleepMs(200);
  const double recordMs = NowMs();
  desk.Key(XK_F8);
  desk.Button(true);
  std::optional<UseMeter> recording;
  for (std::size_t key = 0; trace.Count("delay", 20, recordMs) < kCells + 10; ++key) {
    desk.Move(kKeys[key % std::size(kKeys)].x, kKeys[key % std::size(kKeys)].y);
    if (key == 5) recording.emplace(pid);
    SleepMs(kKeyChangeMs);
    if (NowMs() - recordMs > 3 * kCells * 20) throw std::runtime_error("the recording does not go on");
  }
  figures.recordingCpuPercent = recording->CpuPercent();
  desk.Button(false);
  desk.Key(XK_F10);
  figures.cellMs = StepLengths(trace, 20, recordMs, kCells);

  SleepMs(300);
  const double playMs = NowMs();
  desk.Key(XK_F5);
  WaitFor("the playback", [&] { return trace.Count("delay", 23, playMs) >= 10; });
  const UseMeter playback(pid);
  const UseMeter playbackSound(pid, kSoundThread);
  WaitFor("the playback's steps", [&] { return trace.Count("delay", 23, playMs) > kCells; });
  figures.playbackCpuPercent = playback.CpuPercent();
  figures.playbackSoundCpuPercent = playbackSound.CpuPercent();
  figures.playbackWakeUpsPerSecond = playback.WakeUpsPerSecond();
  figures.playbackSoundWakeUpsPerSecond = playbackSound.WakeUpsPerSecond();
  figures.stepMs = StepLengths(trace, 23, playMs, kCells);
  WaitFor("the playback's end", [&] {
    const Event* last = trace.Last("delay");
    return last && NowMs() - last->ms > 500;
  });
  figures.sleepLateMs = SpreadOf(probe.Stop());
  figures.bareWakeUpCpuUs = probe.CpuUsPerWakeUp();
  return figures;
}

}  // namespace

RealRunFigures MeasureRealRun(const std::string& noterama, const std::string& barePlayback,
                              const std::string& dataDir) {
  // The trace is written at every step: in memory that costs the program
  // least, and the bench measures the program, not the disk.
  const fs::path temp = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string dirTemplate = (temp / "noterama-bench.XXXXXX").string();
  const fs::path dir = mkdtemp(dirTemplate.data());
  for (const char* file : {"noterama.pal", "pointer.spr", "finger.spr"})
    fs::copy_file(fs::path(dataDir) / file, dir / file);
  Processes processes;
  std::string display;
  processes.xServer = StartXServer(dir, display);
  Desk desk(display);
  desk.Move(-1, -1);

  RealRunFigures figures;
  Trace trace(dir / "trace.txt");
  const double spawnMs = NowMs();
  processes.program = Spawn({fs::absolute(noterama).string()}, dir, dir / "output.txt",
                            {"DISPLAY=" + display, "NOTERAMA_TRACE=" + (dir / "trace.txt").string(),
                             "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
  const pid_t pid = processes.program;
  WaitFor("the notice", [&] { return trace.First("frame-text", 0) != nullptr; });
  figures.startToNoticeMs = trace.First("frame-text", 0)->ms - spawnMs;
  WaitFor("the window", [&] { return desk.FindWindow("Noterama"); });
  desk.Focus();

  const double keyMs = NowMs();
  desk.Key(XK_space);
  WaitFor("the main screen", [&] {
    const Event* last = trace.Last("frame-graphics");
    return last && last->ms > keyMs && NowMs() - last->ms > kSettledMs;
  });
  figures.keyToMainScreenMs = trace.Last("frame-graphics")->ms - keyMs;

  const UseMeter idle(pid);
  SleepMs(kIdleMs);
  figures.idleSeconds = idle.Seconds();
  figures.idleCpuPercent = idle.CpuPercent();
  figures.idleWakeUps = idle.WakeUps();

  desk.Move(kKeys[1].x, kKeys[1].y);
  std::vector<double> latencies;
  SleepProbe pressProbe;
  for (int i = 0; i < kPresses; ++i) {
    // Every other press comes after a rest long enough for the loop to sleep
    // waiting for an event and the sound card to rest; the others while the
    // card still plays out the last tone's end.
    SleepMs(i % 2 == 0 ? 300 : 3 + kBlockPhaseStepMs * i);
    const double pressMs = NowMs();
    desk.Button(true);
    WaitFor("a tone", [&] { return trace.First("tone-out", pressMs, true) != nullptr; });
    latencies.push_back(trace.First("tone-out", pressMs, true)->ms - pressMs);
    SleepMs(60);
    const double releaseMs = NowMs();
    desk.Button(false);
    // A press and a release that fall between two polls are never seen.
    WaitFor("the tone's end", [&] { return trace.First("tone-out", releaseMs) != nullptr; });
  }
  figures.pressToToneMs = SpreadOf(latencies);
  figures.pressSleepLateMs = SpreadOf(pressProbe.Stop());

  figures.quiet = MeasureTempo(desk, trace, pid);
  {
    BusyWork busy(kBusyThreads);
    figures.busy = MeasureTempo(desk, trace, pid);
  }

  desk.Key(XK_F1);
  int status = 0;
  rusage usage{};
  const double quitMs = NowMs();
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (NowMs() - quitMs > kStepLimitMs) throw std::runtime_error("F1 did not end the program");
    SleepMs(10);
  }
  processes.program = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the program failed");
  figures.peakMemoryMb = static_cast<double>(usage.ru_maxrss) / 1024.0;

  // The bare program starts as the instrument did: on a fresh X server with
  // the desk's client on it.
  Processes bare;
  std::string bareDisplay;
  bare.xServer = StartXServer(dir, bareDisplay);
  Desk bareDesk(bareDisplay);
  const double bareSpawnMs = NowMs();
  bare.program = Spawn({barePlayback, std::to_string(kBareSeconds)}, dir, dir / "bare.txt",
                       {"DISPLAY=" + bareDisplay, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
  SleepMs(kBareSettleMs);
  const UseMeter barePlaying(bare.program);
  SleepMs(kBareMeasuredMs);
  figures.barePlaybackCpuPercent = barePlaying.CpuPercent();
  figures.barePlaybackWakeUpsPerSecond = barePlaying.WakeUpsPerSecond();
  if (waitpid(bare.program, &status, 0) != bare.program || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("noterama-bare-playback failed (see " + (dir / "bare.txt").string() + ")");
  bare.program = -1;
  std::ifstream bareOutput(dir / "bare.txt");
  std::string word;
  double shownMs = 0;
  while (bareOutput >> word && word != "first-frame") {
  }
  if (!(bareOutput >> shownMs)) throw std::runtime_error("noterama-bare-playback told no first frame");
  figures.bareStartToFrameMs = shownMs - bareSpawnMs;
  fs::remove_all(dir);
  return figures;
}

double Spread::Quantile(double fraction) const {
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Spread::Within(double targetMs, double withinMs) const {
  const auto near = std::count_if(values.begin(), values.end(),
                                  [&](double v) { return std::abs(v - targetMs) <= withinMs; });
  return static_cast<double>(near) / static_cast<double>(values.size());
}
