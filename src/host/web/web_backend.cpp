#include "host/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/delay_clock.h"
#include "host/idle_polls.h"
#include "host/key_translation.h"
#include "host/shown_screen.h"
#include "pc/machine.h"
#include "pc/midi_tones.h"

// The page's side (web/backend_library.js): the canvas, its events, the
// sound and the frames. Input handlers call the exports below at once; the
// program sees what they set at its next poll.
extern "C" void web_attach_page(int screenWidth, int screenHeight);

namespace {

// setTimeout wakes late, by a millisecond or two on a quiet machine and more
// on a busy one: a Delay sleeps until that much before its deadline and
// waits out the rest awake. The margin follows the lateness seen, so that
// the page's processor is spent only as far as the machine needs it.
constexpr double kLeastTimerSlackMs = 1.5;
constexpr double kMostTimerSlackMs = 6.0;
constexpr double kTimerSlackAboveLateMs = 1.0;
constexpr double kTimerSlackDecay = 0.98;  // per sleep, once the lateness went
// The last moments are waited out awake, as a turn may take longer.
constexpr double kSpinMs = 1.5;
// A frame is shown only where it cannot hold up the end of a Delay; it comes
// at the next frame instead.
constexpr double kFrameGuardMs = 4.0;
// A loop without Delays gives the page its turn this often, so that its
// events, frames and sound keep coming.
constexpr double kRunSliceMs = 4.0;
constexpr double kIdleWaitMs = 100.0;

struct DomKey {
  std::string_view dom;   // KeyboardEvent.key or .code
  std::string_view name;  // as KeyFromName knows it
};

// Function keys and Esc by their place (code), the same on every layout;
// the other keys without a character by what they are (key).
constexpr std::array<DomKey, 13> kDomCodes{{
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
    {"F11", "F11"},
    {"F12", "F12"},
    {"Escape", "Esc"},
}};

constexpr std::array<DomKey, 13> kDomKeys{{
    {"Enter", "Enter"},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"Home", "Home"},
    {"ArrowUp", "Up"},
    {"PageUp", "PgUp"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"End", "End"},
    {"ArrowDown", "Down"},
    {"PageDown", "PgDn"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
}};

// The keys whose code names their place by the character a US keyboard puts
// there.
constexpr std::array<DomKey, 12> kDomPunctuation{{
    {"Minus", "-"},
    {"Equal", "="},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Semicolon", ";"},
    {"Quote", "'"},
    {"Backquote", "`"},
    {"Backslash", "\\"},
    {"Comma", ","},
    {"Period", "."},
    {"Slash", "/"},
    {"Space", "Space"},
}};

// The scan code of the key's place (KeyboardEvent.code); none for a key the
// PC's keyboard has not.
std::optional<std::uint8_t> ScanCodeOfDomCode(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key") {
    const char letter = static_cast<char>(code[3] - 'A' + 'a');
    return ScanCodeFromName(std::string_view(&letter, 1));
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return ScanCodeFromName(code.substr(5));
  // The keys without a character have codes of the same names as their keys.
  for (const std::span<const DomKey> table :
       {std::span<const DomKey>(kDomCodes), std::span<const DomKey>(kDomKeys),
        std::span<const DomKey>(kDomPunctuation)}) {
    for (const DomKey& k : table) {
      if (k.dom == code) return ScanCodeFromName(k.name);
    }
  }
  return std::nullopt;
}

// Modifier bits as the page passes them.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kAltGr = 8;

// The page's key event as the platform's description of it.
KeyEvent DescribeDomKey(std::string_view key, std::string_view code, int modifiers) {
  KeyEvent event;
  for (const DomKey& k : kDomCodes) {
    if (k.dom == code) event.name = k.name;
  }
  if (event.name.empty()) {
    for (const DomKey& k : kDomKeys) {
      if (k.dom == key) event.name = k.name;
    }
  }
  if (key.size() == 1) {
    event.character = key[0];
    if (key[0] >= 'a' && key[0] <= 'z') event.letter = key[0];
    if (key[0] >= 'A' && key[0] <= 'Z') event.letter = static_cast<char>(key[0] - 'A' + 'a');
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key") event.place = code[3];
  if (code.size() == 6 && code.substr(0, 5) == "Digit") event.place = code[5];
  event.shift = modifiers & kShift;
  event.ctrl = modifiers & kCtrl;
  event.alt = modifiers & kAlt;
  event.altGr = modifiers & kAltGr;
  return event;
}

// The waits: the program's stack set aside until the page's promise resolves.
EM_ASYNC_JS(void, JsSleep, (double ms), { await Module.web.sleep(ms); });
// One turn of the page: its events, frames and sound.
EM_ASYNC_JS(void, JsYield, (), { await Module.web.yieldTurn(); });
// Until an input event, or maxMs at most.
EM_ASYNC_JS(void, JsWaitForInput, (double maxMs), { await Module.web.input(maxMs); });
// What the page shows beside the screen, and the speaker's changes for its
// MIDI output.
EM_JS(void, JsKeysPlayShown, (bool on), { Module.web.keysPlayShown(on); });
EM_JS(void, JsNameAsked, (bool on), { Module.web.nameAsked(on); });
// note: the MIDI note nearest the speaker's tone, 0 for silence.
EM_JS(void, JsSpeakerOut, (int note), { Module.web.speakerOut(note); });
EM_JS(void, JsPlaybackStopped, (), { Module.web.playbackStopped(); });
// Until the page starts the ended program again.
EM_ASYNC_JS(void, JsWaitForRestart, (int exitCode), { await Module.web.ended(exitCode); });
// The speaker changed to hz at ms on the page's clock (performance.now()):
// the audio worklet renders it at its place in time.
EM_JS(void, JsSpeaker, (double ms, int hz), { Module.web.speaker(ms, hz); });

}  // namespace

struct WebBackend::Impl {
  double startMs = emscripten_get_now();
  ShownScreen shown;
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight * 4);
  std::array<std::int32_t, 6> frameInfo{};

  MouseReading mouse;
  std::uint64_t inputCount = 0;  // events taken in
  std::uint64_t inputCountAtPoll = 0;
  IdlePolls idle;
  double lastYieldMs = 0;
  DelayClock delays;
  double timerSlackMs = kMostTimerSlackMs;
  double delayDeadlineMs = -1e9;  // of the Delay under way

  bool keysPlayShown = false;
  void (*nameAskedWatch)(bool on) = nullptr;

  double NowMs() const { return emscripten_get_now() - startMs; }
  void Yield() {
    JsYield();
    lastYieldMs = NowMs();
  }
};

namespace {

WebBackend::Impl* page = nullptr;

}  // namespace

WebBackend::WebBackend() : impl_(std::make_unique<Impl>()) {
  page = impl_.get();
  web_attach_page(kScreenWidth, kScreenHeight);
}

WebBackend::~WebBackend() { page = nullptr; }

double WebBackend::NowMs() { return impl_->NowMs(); }

void WebBackend::Delay(std::uint16_t ms) {
  Impl& s = *impl_;
  // Chained deadlines keep a timed loop's tempo (delay_clock.h).
  const double deadlineMs = s.delays.Start(s.NowMs(), ms);
  s.delayDeadlineMs = deadlineMs;
  for (;;) {
    const double remainingMs = deadlineMs - s.NowMs();
    if (remainingMs <= 0) break;
    if (remainingMs > s.timerSlackMs) {
      const double wakeMs = deadlineMs - s.timerSlackMs;
      JsSleep(wakeMs - s.NowMs());
      s.lastYieldMs = s.NowMs();
      const double lateMs = s.lastYieldMs - wakeMs;
      s.timerSlackMs =
          std::clamp(std::max(lateMs + kTimerSlackAboveLateMs, s.timerSlackMs * kTimerSlackDecay),
                     kLeastTimerSlackMs, kMostTimerSlackMs);
    } else if (remainingMs > kSpinMs) {
      // The page's turns (events, frames) meanwhile; sleeping, not spinning,
      // keeps the scheduler of a busy machine on the page's side.
      s.Yield();
    } else {
      while (s.NowMs() < deadlineMs) {
      }
    }
  }
  s.delayDeadlineMs = -1e9;
  s.delays.End(s.NowMs());
  s.idle.NoteDelay();
}

void WebBackend::Poll() {
  Impl& s = *impl_;
  if (s.NowMs() - s.lastYieldMs >= kRunSliceMs) s.Yield();
  if (s.idle.MayWait(s.inputCount != s.inputCountAtPoll, TheMachine().screenVersion)) {
    // Nothing happens without an event: an idle loop sleeps until one comes.
    JsWaitForInput(kIdleWaitMs);
    s.lastYieldMs = s.NowMs();
    s.idle.Woken();
  }
  s.inputCountAtPoll = s.inputCount;
}

void WebBackend::WaitForKey() {
  Impl& s = *impl_;
  if (TheMachine().keys.empty()) JsWaitForInput(kIdleWaitMs);
  s.lastYieldMs = s.NowMs();
}

MouseReading WebBackend::Mouse() { return impl_->mouse; }

bool WebBackend::HasGraphics() { return true; }

std::string WebBackend::DataFolder() { return NOTERAMA_PAGE_DATA_FOLDER; }

void WebBackend::SpeakerChanged(std::uint16_t hz) {
  JsSpeaker(emscripten_get_now(), hz);
  // As the window's MIDI output hears it.
  JsSpeakerOut(hz == 0 ? 0 : MidiNoteOfTone(hz));
}

void WebBackend::SpeakerSetBy(SpeakerSource source) {
  // The page's blocks are the same for a hand and a playback; a synth on the
  // page's MIDI output hears that a playback stopped.
  if (source == SpeakerSource::Hand) JsPlaybackStopped();
}

void WebBackend::KeysPlayShown(bool on) {
  impl_->keysPlayShown = on;
  JsKeysPlayShown(on);
}

void WebBackend::NameAsked(bool on) {
  if (impl_->nameAskedWatch) impl_->nameAskedWatch(on);
  JsNameAsked(on);
}

void WebBackend::WatchNameAsked(void (*watch)(bool on)) { impl_->nameAskedWatch = watch; }

void WebBackend::WaitForRestart(int exitCode) {
  impl_->mouse.buttons = 0;
  impl_->keysPlayShown = false;  // the program starts again with it off
  TheMachine().keys.clear();
  JsWaitForRestart(exitCode);
}

// The page's events and the test hooks, called from the page's script.
extern "C" {

// A key going down, or its auto-repeat (repeat 1): its code for the key
// reader, its place for keys play, where a repeat is never a press (not even
// of a key held since before the page lost the focus). 1 when the program
// takes it from the browser.
EMSCRIPTEN_KEEPALIVE int web_key(const char* key, const char* code, int modifiers, int repeat) {
  if (!page) return 0;
  const std::optional<PcKey> pc = TranslateKey(DescribeDomKey(key, code, modifiers));
  const std::optional<std::uint8_t> place = ScanCodeOfDomCode(code);
  if (place && !repeat) PushKeyDown(*place);
  if (pc) PushKey(*pc);
  if (!pc && !place) return 0;
  ++page->inputCount;
  // A key that gives the key reader nothing (é, a dead key) is kept from the
  // browser only while keys play is on.
  return pc || page->keysPlayShown ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_key_up(const char* code) {
  if (!page) return;
  if (const std::optional<std::uint8_t> place = ScanCodeOfDomCode(code)) PushKeyUp(*place);
  ++page->inputCount;
}

// The page lost the keyboard: no key and no button is held any more.
EMSCRIPTEN_KEEPALIVE void web_focus_lost() {
  if (!page) return;
  PushFocusLost();
  page->mouse.buttons = 0;
  ++page->inputCount;
}

EMSCRIPTEN_KEEPALIVE void web_mouse(int x, int y, int buttons) {
  if (!page) return;
  page->mouse.x = x;
  page->mouse.y = y;
  page->mouse.buttons = buttons & (kLeftButton | kRightButton);
  ++page->inputCount;
}

EMSCRIPTEN_KEEPALIVE void web_release_buttons() {
  if (!page) return;
  page->mouse.buttons = 0;
  ++page->inputCount;
}

// A message from a MIDI keyboard: status byte and two data bytes.
EMSCRIPTEN_KEEPALIVE void web_midi_message(int status, int data1, int data2) {
  if (!page) return;
  PushMidiMessage({static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                   static_cast<std::uint8_t>(data2)});
  ++page->inputCount;
}

// What the canvas must show: {height, x, y, width, height of the changed
// area, address of the 640-wide RGBA picture}; 0 when nothing changed.
EMSCRIPTEN_KEEPALIVE std::int32_t* web_frame() {
  if (!page || !page->shown.Due()) return nullptr;
  if (page->delayDeadlineMs - page->NowMs() < kFrameGuardMs && page->delayDeadlineMs > page->NowMs())
    return nullptr;
  const ScreenArea area = page->shown.Update();
  const ScreenImage& image = page->shown.Image();
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * kScreenWidth + x);
      const std::uint32_t rgb = image.rgb[at];
      std::uint8_t* out = page->rgba.data() + at * 4;
      out[0] = static_cast<std::uint8_t>(rgb >> 16);
      out[1] = static_cast<std::uint8_t>(rgb >> 8);
      out[2] = static_cast<std::uint8_t>(rgb);
      out[3] = 255;
    }
  }
  page->frameInfo = {
      image.height, area.x,
      area.y,       area.width,
      area.height,  static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(page->rgba.data()))};
  return page->frameInfo.data();
}

#ifdef NOTERAMA_PAGE_TEST_HOOKS
// The test page's only (web/test_hooks.js): the page's clock, the speaker
// log, the framebuffer's colour indices and the palette's colours.
EMSCRIPTEN_KEEPALIVE double web_now_ms() { return page ? page->NowMs() : 0; }
EMSCRIPTEN_KEEPALIVE int web_speaker_log_size() { return static_cast<int>(TheMachine().speakerLog.size()); }
EMSCRIPTEN_KEEPALIVE double web_speaker_log_ms(std::size_t i) { return TheMachine().speakerLog[i].timeMs; }
EMSCRIPTEN_KEEPALIVE int web_speaker_log_hz(std::size_t i) { return TheMachine().speakerLog[i].hz; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_pixels() { return TheMachine().pixels.data(); }
EMSCRIPTEN_KEEPALIVE int web_graphics_shown() { return TheMachine().graphicsShown ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double web_screen_version() { return static_cast<double>(TheMachine().screenVersion); }
EMSCRIPTEN_KEEPALIVE int web_color(int index) {
  const Machine& m = TheMachine();
  const auto& levels = m.registers[m.paletteMap[index & 15] & 15];
  return (levels[0] & 63) << 12 | (levels[1] & 63) << 6 | (levels[2] & 63);
}
#endif
}
