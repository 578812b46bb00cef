#pragma once
// Fitting a one-line label into a box. A text a little too wide is scaled down; one that would
// have to shrink below a legible size breaks onto more lines instead, at the largest size from its
// own down to the legible one at which it fits, and only a text that fits in no way at the legible
// size is scaled down past it.
#include <string>

namespace engine {
class Label;
}  // namespace engine

namespace labelfit {

// The smallest text size (design pixels) a label is shrunk to before it breaks onto lines.
constexpr float kMinLegibleSize = 11.0f;

struct Box {
  float width = 0.0f;   // room across; the label is left as it is when 0 or less
  float height = 0.0f;  // room up and down; no limit when 0 or less
  int maxLines = 2;     // lines a wrapped text may take
  float minSize = kMinLegibleSize;
};

// Fits `label` (its own text, font and size) into `box`: sets its scale, and for a wrapped text
// its font size and its wrap width (centred lines). The label's size at its scale is what shows:
// getFontSize() * getScale().
void fitLabel(engine::Label* label, const Box& box);

// The text size a fitted label shows: its font size times its scale.
float shownSize(const engine::Label* label);

}  // namespace labelfit
