// Placeholder until the font data is generated: every glyph is blank.
#include "platform/fonts.h"

namespace {
const std::uint8_t kBlank[16] = {};
}

void TriplexStrokes(int, int, std::string_view, int, const UserCharSize&,
                    const std::function<void(int, int, int, int)>&) {}
const std::uint8_t* Glyph8x8(std::uint8_t) { return kBlank; }
const std::uint8_t* Glyph8x16(std::uint8_t) { return kBlank; }
