#include "platform/shown_screen.h"

#include <algorithm>

namespace {

ScreenArea ChangedArea(const ScreenImage& now, const std::vector<std::uint32_t>& before) {
  int left = now.width;
  int right = -1;
  int top = now.height;
  int bottom = -1;
  for (int y = 0; y < now.height; ++y) {
    const std::uint32_t* a = now.rgb.data() + y * now.width;
    const std::uint32_t* b = before.data() + y * now.width;
    if (std::equal(a, a + now.width, b)) continue;
    int x1 = 0;
    while (a[x1] == b[x1]) ++x1;
    int x2 = now.width - 1;
    while (a[x2] == b[x2]) --x2;
    left = std::min(left, x1);
    right = std::max(right, x2);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

bool ShownScreen::Due() const { return forgotten_ || TheMachine().screenVersion != shownVersion_; }

ScreenArea ShownScreen::Update() {
  shownVersion_ = TheMachine().screenVersion;
  RenderScreen(image_);
  ScreenArea area{0, 0, image_.width, image_.height};
  if (!forgotten_ && shown_.size() == image_.rgb.size()) {
    area = ChangedArea(image_, shown_);
    for (int y = area.y; y < area.y + area.height; ++y) {
      const int first = y * image_.width + area.x;
      std::copy_n(image_.rgb.begin() + first, area.width, shown_.begin() + first);
    }
  } else {
    shown_ = image_.rgb;
  }
  forgotten_ = false;
  return area;
}
