// What a label pays to show new text: Pango's shaping, line breaking and drawing into coverage, and
// a label's whole re-render (coverage to texture pixels). CPU only; no GL context is needed.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "render/FontCache.h"

using namespace engine;

namespace {

TextStyle popupStyle(const char* language) {
  TextStyle st;
  st.pixelSize = 20;
  st.boxWidth = 358;  // the message popup's box: its 400-wide panel less the margins
  st.hAlign = TextHAlignment::Center;
  st.language = language;
  return st;
}

// A short Latin text such as a score or the cue's power.
void BM_RenderShortText(benchmark::State& state) {
  TextStyle st;
  st.pixelSize = 16;
  TextBitmap out;
  int n = 0;
  for (auto _ : state) {
    FontCache::getInstance()->render("Score " + std::to_string(n++ % 100000), st, out);
    benchmark::DoNotOptimize(out.alpha.data());
  }
}
BENCHMARK(BM_RenderShortText)->Unit(benchmark::kMicrosecond);

// A popup message wrapped in the popup's box, in English, Korean, Thai and Hindi.
void BM_RenderPopupMessage(benchmark::State& state) {
  static const char* const kTexts[][2] = {
      {"en", "Your opponent has left the game. The match ends here and counts as a win for you."},
      {"ko", "상대방이 게임을 나갔습니다. 이 경기는 여기서 끝나며 당신의 승리로 기록됩니다."},
      {"th", "คู่แข่งของคุณออกจากเกมแล้ว การแข่งขันจบลงที่นี่และนับเป็นชัยชนะของคุณ"},
      {"hi", "आपका प्रतिद्वंद्वी खेल छोड़ चुका है। मैच यहीं समाप्त होता है और आपकी जीत गिना जाता है।"},
  };
  const auto& text = kTexts[state.range(0)];
  const TextStyle st = popupStyle(text[0]);
  TextBitmap out;
  for (auto _ : state) {
    FontCache::getInstance()->render(text[1], st, out);
    benchmark::DoNotOptimize(out.alpha.data());
  }
  state.SetLabel(text[0]);
}
BENCHMARK(BM_RenderPopupMessage)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A label given a new text each time, as the cue's power label is while the player pulls.
void BM_LabelSetString(benchmark::State& state) {
  Label* label = Label::create("0", kDefaultFontName, 12.0f);
  label->retain();
  int n = 0;
  for (auto _ : state) label->setString(std::to_string(n++ % 1000));
  label->release();
  Director::destroyInstance();
}
BENCHMARK(BM_LabelSetString)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
