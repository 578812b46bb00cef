#include "ui/LabelFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Label.h"

namespace labelfit {

namespace {

// The words of a text split at spaces; none for a text without spaces (Thai, Chinese, Japanese:
// the shaper finds their breaks itself).
std::vector<std::string> spacedWords(const std::string& text) {
  std::vector<std::string> words;
  if (text.find(' ') == std::string::npos) return words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find(' ', at);
    const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

// The widest word of `words` on one line at `size`.
float widestWord(const std::vector<std::string>& words, const std::string& font, float size) {
  float widest = 0.0f;
  for (const std::string& w : words) {
    engine::Label* probe = engine::Label::create(w, font, size);
    if (probe) widest = std::max(widest, probe->getContentSize().width);
  }
  return widest;
}

bool fitsHeight(const engine::Label* label, const Box& box) {
  return box.height <= 0.0f || label->getContentSize().height <= box.height + 0.5f;
}

}  // namespace

float shownSize(const engine::Label* label) { return label ? label->getFontSize() * label->getScale() : 0.0f; }

void fitLabel(engine::Label* label, const Box& box) {
  if (!label || box.width <= 0.0f) return;
  const float size = label->getFontSize();
  label->setScale(1.0f);
  label->setDimensions(engine::Size());
  const engine::Size one = label->getContentSize();
  if (one.width <= box.width && fitsHeight(label, box)) return;

  // A little too wide: scaled down, as long as it stays legible.
  const float across = one.width > 0.0f ? box.width / one.width : 1.0f;
  const float upDown = box.height > 0.0f && one.height > 0.0f ? box.height / one.height : 1.0f;
  const float scale = std::min(across, upDown);
  if (size * scale >= box.minSize || box.maxLines < 2) {
    label->setScale(scale);
    return;
  }

  // Onto lines: the largest size from the label's own down to the legible one at which every
  // line fits across, no word is cut, and the lines fit up and down.
  const std::vector<std::string> words = spacedWords(label->getString());
  const float lowest = std::min(size, box.minSize);
  for (float s = size; s >= lowest - 0.01f; s -= 0.5f) {
    const float tried = std::max(s, lowest);
    if (!words.empty() && widestWord(words, label->getFontName(), tried) > box.width) continue;
    label->setFontSize(tried);
    label->setDimensions(engine::Size(box.width, 0.0f));
    if (label->getLineCount() <= box.maxLines && fitsHeight(label, box)) return;
  }

  // Nothing fits at the legible size: the text there with its words whole, scaled down to the box.
  label->setFontSize(lowest);
  const float widest = words.empty() ? 0.0f : widestWord(words, label->getFontName(), lowest);
  float k = widest > box.width ? box.width / widest : 1.0f;
  label->setDimensions(engine::Size(box.width / k, 0.0f));
  const float high = label->getContentSize().height * k;
  if (box.height > 0.0f && high > box.height) k *= box.height / high;
  label->setScale(k);
}

}  // namespace labelfit
