// What a display shows of the PC's screen, so that a backend sends it only
// the part that changed since it was last shown.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class ShownScreen {
 public:
  // Whether the screen changed since it was last shown, or the display lost
  // its picture.
  bool Due() const;
  // The display lost its picture (new, resized, exposed): all of it is due.
  void Forget() { forgotten_ = true; }
  // Renders the screen and returns the smallest area holding every pixel that
  // differs from what was shown last (all of it after Forget or a change
  // between graphics and text; empty when nothing differs). The area counts
  // as shown from then on.
  ScreenArea Update();
  // The screen as last rendered, as RenderScreen gives it.
  const ScreenImage& Image() const { return image_; }

 private:
  ScreenImage image_;
  std::vector<std::uint32_t> shown_;  // what the display shows, as image_.rgb
  std::uint64_t shownVersion_ = 0;
  bool forgotten_ = true;
};
