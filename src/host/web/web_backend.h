// The PC in a browser tab: the page's canvas shows the screen, its key,
// mouse and touch events are the keyboard and the mouse (its key row and name
// field for touch too), Web MIDI's notes come in beside them and the
// speaker's changes go out to it, an audio worklet plays the speaker and the
// page's clock times the delays, woken by a worker's timers, which a hidden
// tab keeps at their pace. Built by emscripten with ASYNCIFY: the program's
// waits give the tab its turn and come back. It cannot sound before the first
// key or click on the page (browsers allow sound only after one), cannot take
// the keys that the browser keeps for itself (Ctrl+W, Ctrl+T, ...), and has
// no characters beyond ASCII.
#pragma once

#include <memory>

#include "pc/backend.h"

class WebBackend final : public Backend {
 public:
  // Attaches to the page's canvas (id "screen") and to the page's events.
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  double NowMs() override;
  void Delay(std::uint16_t ms) override;
  void Poll() override;
  void WaitForKey() override;
  MouseReading Mouse() override;
  bool HasGraphics() override;
  // The data files built into the page.
  std::string DataFolder() override;
  void SpeakerChanged(std::uint16_t hz) override;
  void SpeakerSetBy(SpeakerSource source) override;
  // Shown beside the screen.
  void KeysPlayShown(bool on) override;
  // A touch device's own keyboard offered meanwhile.
  void NameAsked(bool on) override;
  // watch is told first, as the program starts and ends asking for a name.
  void WatchNameAsked(void (*watch)(bool on));

  // The program ended with exitCode: the text screen stays on the canvas,
  // the page offers to start again, and this returns when the user does.
  void WaitForRestart(int exitCode);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
