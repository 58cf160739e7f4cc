#include "platform/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/terminal_keyboard.h"
#include "platform/tone_generator.h"
#include "platform/trace_log.h"

namespace {

constexpr int kAudioRateHz = 48000;
constexpr int kAudioBufferFrames = 256;  // 5.3 ms: input to sound well under 10 ms
// SDL waits for events in whole milliseconds; the rest of a Delay is a plain
// sleep, and its last moments are waited out awake.
constexpr double kEventWaitMarginMs = 2.0;
constexpr double kSpinMs = 0.2;
constexpr double kFallbackRefreshHz = 60;
// Polls in a row that found nothing new before the loop may wait for an event.
constexpr int kIdlePollsBeforeWait = 100;
constexpr int kIdleWaitMs = 100;
constexpr int kPollsBeforeShowing = 8;  // a few ticks
// Polls this soon after a Delay leave showing the screen to the next Delay:
// in a recording or a playback a frame shown between two Delays would
// lengthen the step.
constexpr double kTimedLoopMs = 50;
// Bit 1 left, bit 2 right, as the mouse driver reports them.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

struct NamedKey {
  SDL_Keycode key;
  const char* name;  // as KeyFromName knows it
};

// Xlib's own handler ends the process on any protocol error, such as one
// about a window already gone at shutdown; an unsaved recording must not go
// with it, so the error is only reported.
int ReportXError(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "noterama: X error %d on request %d ignored\n", error->error_code,
               error->request_code);
  return 0;
}

constexpr std::array<NamedKey, 17> kNamedKeys{{
    {SDLK_RETURN, "Enter"},
    {SDLK_KP_ENTER, "Enter"},
    {SDLK_ESCAPE, "Esc"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},
    {SDLK_HOME, "Home"},
    {SDLK_UP, "Up"},
    {SDLK_PAGEUP, "PgUp"},
    {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},
    {SDLK_END, "End"},
    {SDLK_DOWN, "Down"},
    {SDLK_PAGEDOWN, "PgDn"},
    {SDLK_INSERT, "Ins"},
    {SDLK_DELETE, "Del"},
    {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
}};

struct KeypadKey {
  SDL_Scancode scancode;
  const char* name;
};

// The keypad with Num Lock off, as the PC's cursor keys.
constexpr std::array<KeypadKey, 10> kKeypadKeys{{
    {SDL_SCANCODE_KP_7, "Home"},
    {SDL_SCANCODE_KP_8, "Up"},
    {SDL_SCANCODE_KP_9, "PgUp"},
    {SDL_SCANCODE_KP_4, "Left"},
    {SDL_SCANCODE_KP_6, "Right"},
    {SDL_SCANCODE_KP_1, "End"},
    {SDL_SCANCODE_KP_2, "Down"},
    {SDL_SCANCODE_KP_3, "PgDn"},
    {SDL_SCANCODE_KP_0, "Ins"},
    {SDL_SCANCODE_KP_PERIOD, "Del"},
}};

constexpr std::uint8_t kShiftF1 = 84;

// The PC code of a key that gives no text, or a key with Ctrl or Alt.
std::optional<PcKey> PcKeyFor(const SDL_Keysym& keysym) {
  const bool ctrl = (keysym.mod & KMOD_CTRL) && !(keysym.mod & KMOD_ALT);
  const bool alt = (keysym.mod & KMOD_ALT) && !(keysym.mod & KMOD_CTRL) && !(keysym.mod & KMOD_MODE);
  const bool shift = keysym.mod & KMOD_SHIFT;
  if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10) {
    const int n = keysym.sym - SDLK_F1 + 1;
    if (shift && !ctrl && !alt) return PcKey{true, static_cast<std::uint8_t>(kShiftF1 + n - 1)};
    char name[16];
    std::snprintf(name, sizeof name, "%sF%d", ctrl ? "Ctrl+" : alt ? "Alt+" : "", n);
    return KeyFromName(name);
  }
  // Ctrl goes by the letter the layout shows; Alt by the key's place, as the
  // PC's scan codes did.
  if (ctrl && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) {
    return KeyFromName(std::string("Ctrl+") + static_cast<char>(keysym.sym));
  }
  if (alt && keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z) {
    return KeyFromName(std::string("Alt+") + static_cast<char>('A' + keysym.scancode - SDL_SCANCODE_A));
  }
  if (alt && keysym.scancode >= SDL_SCANCODE_1 && keysym.scancode <= SDL_SCANCODE_0) {
    return KeyFromName(std::string("Alt+") + "1234567890"[keysym.scancode - SDL_SCANCODE_1]);
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == keysym.sym) return KeyFromName(named.name);
  }
  if (!(keysym.mod & KMOD_NUM)) {
    for (const KeypadKey& keypad : kKeypadKeys) {
      if (keypad.scancode == keysym.scancode) return KeyFromName(keypad.name);
    }
  }
  return std::nullopt;
}

// The largest rectangle of the picture's shape that fits, centred.
SDL_Rect Fit(int windowWidth, int windowHeight, int width, int height) {
  const double scale =
      std::min(static_cast<double>(windowWidth) / width, static_cast<double>(windowHeight) / height);
  SDL_Rect r;
  r.w = std::max(1, static_cast<int>(std::lround(width * scale)));
  r.h = std::max(1, static_cast<int>(std::lround(height * scale)));
  r.x = (windowWidth - r.w) / 2;
  r.y = (windowHeight - r.h) / 2;
  return r;
}

// The smallest rectangle holding every pixel that differs; empty when none does.
SDL_Rect ChangedArea(const ScreenImage& now, const std::vector<std::uint32_t>& before) {
  int left = now.width;
  int right = -1;
  int top = now.height;
  int bottom = -1;
  for (int y = 0; y < now.height; ++y) {
    const std::uint32_t* a = now.rgb.data() + static_cast<std::size_t>(y) * now.width;
    const std::uint32_t* b = before.data() + static_cast<std::size_t>(y) * now.width;
    if (std::memcmp(a, b, sizeof *a * now.width) == 0) continue;
    int x1 = 0;
    while (a[x1] == b[x1]) ++x1;
    int x2 = now.width - 1;
    while (a[x2] == b[x2]) --x2;
    left = std::min(left, x1);
    right = std::max(right, x2);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

struct SdlBackend::Impl {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  SDL_Window* window = nullptr;
  std::optional<TerminalKeyboard> terminal;  // only without a window
  ScreenImage image;
  std::vector<std::uint32_t> shownRgb;  // what the window shows now, as image.rgb
  SDL_Surface* frame = nullptr;         // wraps image's pixels
  SDL_Rect shownRect{0, 0, 0, 0};
  std::uint64_t shownVersion = 0;
  bool mustShow = true;  // the window lost its picture (new, resized, exposed)
  double lastShownMs = -1e9;
  double lastDelayEndMs = -1e9;
  double showCostMs = 0;  // how long the last frame took to show
  double refreshMs = 1000.0 / kFallbackRefreshHz;

  int windowedWidth = 0;  // the window's size before fullscreen
  int windowedHeight = 0;

  MouseReading mouse;
  bool textFromKeyTaken = false;  // the key just pressed was taken as a PC key

  int idlePolls = 0;
  int pollsSinceInput = 0;
  bool delayedSincePoll = false;
  std::uint64_t versionAtPoll = 0;

  SDL_AudioDeviceID audio = 0;
  double audioBufferMs = 0;
  std::mutex speakerMutex;
  std::vector<SpeakerChange> queued;  // guarded by speakerMutex
  double lastSpeakerChangeMs = -1e9;
  TraceLog trace;
  std::optional<ToneGenerator> tone;          // the audio thread's
  std::vector<SpeakerChange> rendering;       // the audio thread's
  std::vector<ToneChange> renderingAtFrames;  // the audio thread's

  double NowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  void OpenWindow();
  void OpenAudio();
  static void AudioCallback(void* self, Uint8* stream, int bytes);
  void RenderAudio(float* out, std::size_t frames);

  bool TakeEvents();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleText(const char* utf8);
  void ToggleFullscreen();
  void MoveMouse(int windowX, int windowY);
  bool ScreenDue() const;
  void ShowIfDue();
  void Show();
  bool WaitForEvent(double maxMs);
};

void SdlBackend::Impl::OpenWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  // SDL falls back on drivers that draw into memory only: no display for the user.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_Rect usable;
  int scale = 1;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kScreenWidth &&
      usable.h >= 2 * kScreenHeight) {
    scale = 2;
  }
  window = SDL_CreateWindow("Noterama", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kScreenWidth,
                            scale * kScreenHeight, SDL_WINDOW_RESIZABLE);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
    refreshMs = 1000.0 / mode.refresh_rate;
  SDL_SysWMinfo system;
  SDL_VERSION(&system.version);
  if (SDL_GetWindowWMInfo(window, &system) && system.subsystem == SDL_SYSWM_X11)
    XSetErrorHandler(ReportXError);
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  SDL_StartTextInput();
}

void SdlBackend::Impl::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = kAudioRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kAudioBufferFrames;
  wanted.callback = AudioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // SDL converts to whatever the card takes.
  audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (audio == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audioBufferMs = 1000.0 * obtained.samples / kAudioRateHz;
  tone.emplace(kAudioRateHz);
  SDL_PauseAudioDevice(audio, 0);
}

void SdlBackend::Impl::AudioCallback(void* self, Uint8* stream, int bytes) {
  static_cast<Impl*>(self)->RenderAudio(reinterpret_cast<float*>(stream),
                                        static_cast<std::size_t>(bytes) / sizeof(float));
}

// A block stands for the last buffer's length of program time: each change
// keeps its place in it, so notes keep their rhythm, one buffer late.
void SdlBackend::Impl::RenderAudio(float* out, std::size_t frames) {
  const double blockStartMs = NowMs() - audioBufferMs;
  rendering.clear();
  {
    std::lock_guard lock(speakerMutex);
    rendering.swap(queued);
  }
  renderingAtFrames.clear();
  for (const SpeakerChange& change : rendering) {
    const double frame = std::round((change.timeMs - blockStartMs) * kAudioRateHz / 1000.0);
    const double last = static_cast<double>(frames - 1);
    renderingAtFrames.push_back({static_cast<std::size_t>(std::clamp(frame, 0.0, last)), change.hz});
  }
  tone->Render({out, frames}, renderingAtFrames);
  for (const ToneChange& change : renderingAtFrames) trace.Note("tone-out", change.hz);
}

bool SdlBackend::Impl::TakeEvents() {
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Handle(event);
    any = true;
  }
  if (terminal) any = terminal->ReadKeys() || any;
  return any;
}

void SdlBackend::Impl::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      TheMachine().closeRequested = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          TheMachine().closeRequested = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // No tone may stick: a button goes on counting only once pressed here again.
          mouse.buttons = 0;
          break;
        case SDL_WINDOWEVENT_ENTER: {
          // A release that happened outside and was never reported.
          const Uint32 held = SDL_GetGlobalMouseState(nullptr, nullptr);
          if (!(held & SDL_BUTTON_LMASK)) mouse.buttons &= ~kLeftButton;
          if (!(held & SDL_BUTTON_RMASK)) mouse.buttons &= ~kRightButton;
          break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          mustShow = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      MoveMouse(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MoveMouse(event.button.x, event.button.y);
      const int bit = event.button.button == SDL_BUTTON_LEFT    ? kLeftButton
                      : event.button.button == SDL_BUTTON_RIGHT ? kRightButton
                                                                : 0;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouse.buttons |= bit;
        trace.Note("mouse-down", bit);
      } else {
        mouse.buttons &= ~bit;
      }
      break;
    }
    default:
      break;
  }
}

void SdlBackend::Impl::HandleKey(const SDL_KeyboardEvent& key) {
  textFromKeyTaken = false;
  const SDL_Keysym& keysym = key.keysym;
  const bool alt = (keysym.mod & KMOD_ALT) && !(keysym.mod & KMOD_CTRL);
  if (alt && (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER)) {
    // The window's own key: fullscreen on and off, never the program's.
    if (!key.repeat) ToggleFullscreen();
    textFromKeyTaken = true;
    return;
  }
  if (const std::optional<PcKey> pc = PcKeyFor(keysym)) {
    PushKey(*pc);
    textFromKeyTaken = true;
  }
}

void SdlBackend::Impl::ToggleFullscreen() {
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window, 0);
    // Without a window manager that keeps it, the window would stay screen-sized.
    SDL_SetWindowSize(window, windowedWidth, windowedHeight);
  } else {
    SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

// Characters come as text, so that Shift and the keyboard layout give the
// character the user sees on the key.
void SdlBackend::Impl::HandleText(const char* utf8) {
  if (textFromKeyTaken) {
    textFromKeyTaken = false;
    return;
  }
  for (const char* c = utf8; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    // Characters beyond ASCII have no PC code here.
    if (byte >= 32 && byte < 127) PushKeyCode(byte);
  }
}

void SdlBackend::Impl::MoveMouse(int windowX, int windowY) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const SDL_Rect r = Fit(width, height, kScreenWidth, kScreenHeight);
  mouse.x = std::clamp((windowX - r.x) * kScreenWidth / r.w, 0, kScreenWidth - 1);
  mouse.y = std::clamp((windowY - r.y) * kScreenHeight / r.h, 0, kScreenHeight - 1);
}

bool SdlBackend::Impl::ScreenDue() const {
  return window && (mustShow || TheMachine().screenVersion != shownVersion) &&
         NowMs() - lastShownMs >= refreshMs;
}

void SdlBackend::Impl::ShowIfDue() {
  if (!ScreenDue()) return;
  const double startMs = NowMs();
  Show();
  showCostMs = NowMs() - startMs;
}

void SdlBackend::Impl::Show() {
  shownVersion = TheMachine().screenVersion;
  lastShownMs = NowMs();
  RenderScreen(image);
  if (!frame || frame->pixels != image.rgb.data() || frame->h != image.height) {
    SDL_FreeSurface(frame);
    frame = SDL_CreateRGBSurfaceWithFormatFrom(image.rgb.data(), image.width, image.height, 32,
                                               image.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!frame) return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  // The text screen fills the same 4:3 area as graphics, as on the PC's monitor.
  const SDL_Rect r = Fit(surface->w, surface->h, kScreenWidth, kScreenHeight);
  const int scale = r.w / image.width;
  // Only what changed is scaled and sent to the display, so that a pointer
  // or finger moving costs little; at a scale that is not whole, and after
  // the window lost its picture, the whole screen is.
  const bool whole = mustShow || !SameRect(r, shownRect) || shownRgb.size() != image.rgb.size() ||
                     r.w != scale * image.width || r.h != scale * image.height;
  SDL_Rect source{0, 0, image.width, image.height};
  if (!whole) source = ChangedArea(image, shownRgb);
  if (whole) {
    SDL_FillRect(surface, nullptr, 0);  // the bars
    SDL_Rect target = r;
    SDL_BlitScaled(frame, nullptr, surface, &target);
    SDL_UpdateWindowSurface(window);
    shownRgb = image.rgb;
  } else if (source.w > 0) {
    SDL_Rect target{r.x + scale * source.x, r.y + scale * source.y, scale * source.w, scale * source.h};
    SDL_BlitScaled(frame, &source, surface, &target);
    SDL_UpdateWindowSurfaceRects(window, &target, 1);
    for (int y = source.y; y < source.y + source.h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * image.width + source.x;
      std::copy_n(image.rgb.begin() + row, source.w, shownRgb.begin() + row);
    }
  }
  trace.Note(TheMachine().graphicsShown ? "frame-graphics" : "frame-text", static_cast<double>(shownVersion));
  shownRect = r;
  mustShow = false;
}

// Sleeps until an event comes (true), maxMs pass, or the screen is due to be
// shown.
bool SdlBackend::Impl::WaitForEvent(double maxMs) {
  const bool screenWaiting = window && (mustShow || TheMachine().screenVersion != shownVersion);
  if (screenWaiting) maxMs = std::min(maxMs, std::max(0.0, lastShownMs + refreshMs - NowMs()));
  const int timeoutMs = std::max(1, static_cast<int>(maxMs));
  if (window) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, timeoutMs)) return false;
    Handle(event);
    return true;
  }
  terminal->WaitForInput(timeoutMs);
  return terminal->ReadKeys();
}

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {
  impl_->trace.OpenFromEnvironment();
  impl_->trace.Note("start", 0);
  // Ctrl+C in the terminal ends the program at once, not through the window's close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface in plain memory: a GPU renderer behind it costs tens of
  // megabytes for a 640 x 480 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Init(0);
  impl_->OpenWindow();
  if (!impl_->window) impl_->terminal.emplace();
  impl_->mouse.present = impl_->window != nullptr;
  impl_->OpenAudio();
}

SdlBackend::~SdlBackend() {
  if (impl_->audio) {
    // Let the last change's soft edge reach the card before it stops.
    const double settledMs = impl_->lastSpeakerChangeMs + 3 * impl_->audioBufferMs + 2;
    const double waitMs = settledMs - impl_->NowMs();
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(waitMs));
    SDL_CloseAudioDevice(impl_->audio);
  }
  SDL_FreeSurface(impl_->frame);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->terminal.reset();
  SDL_Quit();
}

double SdlBackend::NowMs() { return impl_->NowMs(); }

void SdlBackend::Delay(std::uint16_t ms) {
  Impl& s = *impl_;
  const double deadlineMs = s.NowMs() + ms;
  s.delayedSincePoll = true;
  for (;;) {
    s.TakeEvents();
    // A frame is shown only where it is done before the deadline.
    if (deadlineMs - s.NowMs() > s.showCostMs + kEventWaitMarginMs) s.ShowIfDue();
    const double remainingMs = deadlineMs - s.NowMs();
    if (remainingMs < kEventWaitMarginMs + 1) break;
    s.WaitForEvent(remainingMs - kEventWaitMarginMs);
  }
  const double sleepMs = deadlineMs - s.NowMs() - kSpinMs;
  if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(sleepMs));
  while (s.NowMs() < deadlineMs) {
  }
  s.lastDelayEndMs = s.NowMs();
  s.trace.Note("delay", ms);
}

void SdlBackend::Poll() {
  Impl& s = *impl_;
  const bool any = s.TakeEvents();
  s.pollsSinceInput = any ? 0 : s.pollsSinceInput + 1;
  // New input first reaches the program's tick, and its tone the speaker;
  // the screen is shown a few polls later.
  if (s.pollsSinceInput >= kPollsBeforeShowing && s.NowMs() - s.lastDelayEndMs > kTimedLoopMs) s.ShowIfDue();
  const std::uint64_t version = TheMachine().screenVersion;
  if (any || s.delayedSincePoll || version != s.versionAtPoll) {
    s.idlePolls = 0;
  } else if (++s.idlePolls >= kIdlePollsBeforeWait) {
    // Nothing happens without an event: an idle loop sleeps until one comes,
    // then runs awake again until the program has taken it in.
    if (s.WaitForEvent(kIdleWaitMs)) {
      s.TakeEvents();
      s.idlePolls = 0;
      s.pollsSinceInput = 0;
    } else {
      s.ShowIfDue();
    }
  }
  s.delayedSincePoll = false;
  s.versionAtPoll = version;
}

void SdlBackend::WaitForKey() {
  Impl& s = *impl_;
  s.TakeEvents();
  s.ShowIfDue();
  if (TheMachine().keys.empty()) s.WaitForEvent(kIdleWaitMs);
}

MouseReading SdlBackend::Mouse() { return impl_->mouse; }

bool SdlBackend::HasGraphics() { return impl_->window != nullptr; }

void SdlBackend::SpeakerChanged(std::uint16_t hz) {
  Impl& s = *impl_;
  s.trace.Note("sound", hz);
  if (!s.audio) return;
  const double nowMs = s.NowMs();
  s.lastSpeakerChangeMs = nowMs;
  std::lock_guard lock(s.speakerMutex);
  s.queued.push_back({nowMs, hz});
}

void SdlBackend::ScreenChanged() {}
