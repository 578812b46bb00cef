/*
 * Builds sound effects by summing tones and noise bursts into one sample buffer and encoding the
 * sum as WAV. Parts of an effect may overlap and come in any order, since each is added at its own
 * start time. The final scaling sets the loudness, so amplitudes inside one effect matter only
 * relative to each other. Each catalogue entry becomes a registered job that synthesises its
 * effect and writes it to the tree when run.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "Registry.h"
#include "Tree.h"

namespace assetgen {

Voice::Voice(double seconds, int rate) : m_rate(rate), m_s(size_t(seconds * rate), 0.0) {}

void Voice::tone(double start, double dur, double f0, double f1, double amp, double attack, double decay, int harmonics,
                 bool inharmonic) {
  // Times become whole samples, rounded down: 0.5 s at 22050 Hz is 11025. A tone reaching past the
  // end of the buffer is cut there.
  const size_t a = size_t(start * m_rate), n = size_t(dur * m_rate);
  double phase = 0;
  for (size_t i = 0; i < n && a + i < m_s.size(); ++i) {
    const double t = double(i) / m_rate;
    const double f = f0 + (f1 - f0) * (t / dur);
    // Summing the phase step by step keeps the wave continuous while the pitch glides. It must not
    // be wrapped at 2 pi, because the non-integer overtone ratios below would then jump.
    phase += 2 * M_PI * f / m_rate;
    double env = (attack > 0 && t < attack) ? t / attack : 1.0;
    // The exponent stays zero until the attack is over. With attack 0.005 and decay 0.18 the level
    // falls to 1/e at 0.185 s; a decay of zero means no fading.
    if (decay > 0) env *= std::exp(-(t - std::min(t, attack)) / decay);
    double v = std::sin(phase);
    for (int h = 1; h <= harmonics; ++h) {
      const double ratio = inharmonic ? (h == 1 ? 2.76 : h == 2 ? 5.4 : 8.93) : h + 1.0;
      // Higher overtones start weaker and die sooner: the second starts at 0.45 squared, about
      // 0.2, and fades twice as fast as the first.
      v += std::sin(phase * ratio) * std::pow(0.45, h) * std::exp(-t * h * 6);
    }
    m_s[a + i] += amp * env * v;
  }
}

void Voice::noise(double start, double dur, double amp, double cutoffHz, double decay, uint32_t seed) {
  const size_t a = size_t(start * m_rate), n = size_t(dur * m_rate);
  Rng rng(seed);
  // Share of the distance to the new input that the filter covers per sample: about 0.68 for 4000
  // Hz at 22050 Hz. A lower cut-off gives a smaller share and a duller noise.
  const double k = 1 - std::exp(-2 * M_PI * cutoffHz / m_rate);
  double lp = 0;
  for (size_t i = 0; i < n && a + i < m_s.size(); ++i) {
    const double t = double(i) / m_rate;
    lp += k * ((rng.uniform() * 2 - 1) - lp);
    // Here decay must be above zero, as it is divided by without the test that tone has.
    m_s[a + i] += amp * lp * std::exp(-t / decay);
  }
}

std::vector<uint8_t> Voice::wav(double peak) const {
  std::vector<double> s = m_s;
  double top = 0;
  for (double v : s) top = std::max(top, std::fabs(v));
  // A silent voice skips the scaling, since zero times an infinite factor would give NaN.
  if (top > 0)
    for (double& v : s) v *= peak / top;
  // About 2.5 ms at each end, 56 samples at 22050 Hz, so the sound starts and stops at zero
  // without a click. The quarter limit keeps the two ramps apart in very short sounds. A peak
  // inside a ramp ends up below the requested level.
  const size_t fade = std::min(s.size() / 4, size_t(m_rate / 400) + 1);
  for (size_t i = 0; i < fade; ++i) {
    s[i] *= double(i) / fade;
    s[s.size() - 1 - i] *= double(i) / fade;
  }
  return encodeWav(s, m_rate);
}

std::vector<uint8_t> encodeWav(const std::vector<double>& samples, int rate) {
  std::vector<uint8_t> out;
  // WAV numbers are little-endian; shifting the bytes out one by one makes this independent of the
  // host's byte order.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out the first 8 bytes: 11025 samples make 22050 data bytes and a size of
  // 22086.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(uint32_t(rate));
  // Bytes per second, then bytes per sample frame and bits per sample; these must agree with the
  // mono 16-bit format above.
  put32(uint32_t(rate * 2));
  put16(2);
  put16(16);
  tag("data");
  put32(dataBytes);
  // Clamping first keeps the rounded value inside int16_t; the range used is -32767 to 32767.
  for (double v : samples) put16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
  return out;
}

std::vector<uint8_t> effectSound(const std::string& name) {
  if (name == "BTN_CLICK") {  // a short wooden tick
    Voice v(0.06);
    v.noise(0, 0.02, 0.6, 4000, 0.004, 11);
    v.tone(0, 0.06, 1800, 1500, 0.7, 0.001, 0.012);
    return v.wav(0.7);
  }
  if (name == "POP_WARN") {  // a rising two-step pop for a popup
    Voice v(0.24);
    v.tone(0, 0.1, 520, 700, 0.8, 0.004, 0.05, 2);
    v.tone(0.08, 0.16, 780, 1040, 0.8, 0.004, 0.06, 2);
    return v.wav(0.75);
  }
  if (name == "TIME_WARN") {  // a clock beep
    Voice v(0.16);
    v.tone(0, 0.16, 1320, 1320, 0.8, 0.003, 0.05, 3);
    return v.wav(0.7);
  }
  if (name == "TURN_CHANGE") {  // two soft chime notes
    Voice v(0.5);
    v.tone(0, 0.5, 1046.5, 1046.5, 0.6, 0.005, 0.18, 2, true);
    v.tone(0.12, 0.38, 1568, 1568, 0.55, 0.005, 0.16, 2, true);
    return v.wav(0.7);
  }
  if (name == "WIN") {  // a bright rising arpeggio ending on a held chord
    Voice v(1.3);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    // Note i starts at i * 0.12 s and lasts to the end of the buffer, so the notes pile up into a
    // chord. The last one decays more slowly to hold it.
    for (int i = 0; i < 4; ++i)
      v.tone(i * 0.12, 1.3 - i * 0.12, notes[i], notes[i], 0.5, 0.006, i == 3 ? 0.45 : 0.22, 2);
    v.tone(0.48, 0.8, 1318.5, 1318.5, 0.3, 0.01, 0.35, 1);
    v.tone(0.48, 0.8, 1568, 1568, 0.25, 0.01, 0.35, 1);
    return v.wav(0.8);
  }
  if (name == "BALL_COLLIDE_S") {  // two ivory balls: a sharp, high click
    Voice v(0.09);
    v.noise(0, 0.01, 0.5, 9000, 0.0015, 21);
    v.tone(0, 0.09, 3150, 3100, 0.8, 0.0005, 0.012);
    v.tone(0, 0.09, 5400, 5300, 0.35, 0.0005, 0.007);
    return v.wav(0.85);
  }
  if (name == "CUE_COLLIDE_S") {  // the cue tip on the ball: a softer, duller knock
    Voice v(0.12);
    v.noise(0, 0.04, 0.7, 2500, 0.008, 31);
    v.tone(0, 0.12, 900, 700, 0.6, 0.001, 0.02);
    v.tone(0, 0.12, 2100, 2000, 0.25, 0.001, 0.01);
    return v.wav(0.85);
  }
  if (name == "BLOCK_COLLIDE") {  // collecting a bonus target: a bell ding
    Voice v(0.6);
    v.tone(0, 0.6, 1480, 1480, 0.7, 0.002, 0.2, 3, true);
    v.tone(0.03, 0.5, 2960, 2960, 0.2, 0.002, 0.1);
    return v.wav(0.75);
  }
  if (name == "BLOCK_SUCCESS") {  // a score: quick rising sparkle
    Voice v(0.6);
    const double notes[] = {880, 1108.7, 1318.5, 1760};
    for (int i = 0; i < 4; ++i) v.tone(i * 0.07, 0.6 - i * 0.07, notes[i], notes[i], 0.5, 0.003, 0.12, 2, true);
    return v.wav(0.75);
  }
  if (name == "CUSHION_SOFT" || name == "CUSHION_MEDIUM" || name == "CUSHION_HARD") {
    // A ball on the rubber cushion: a dull thump with a little of the wooden rail in it, the same
    // knock at three loudnesses for the speed the ball meets the cushion at.
    const double peak = name == "CUSHION_SOFT" ? 0.28 : (name == "CUSHION_MEDIUM" ? 0.55 : 0.85);
    Voice v(0.16);
    v.noise(0, 0.05, 0.8, 1400, 0.009, 41);
    v.tone(0, 0.16, 190, 130, 0.9, 0.001, 0.03);
    v.tone(0, 0.1, 640, 560, 0.3, 0.001, 0.012);
    return v.wav(peak);
  }
  if (name == "POWER_CANCEL") {  // a falling whoop
    Voice v(0.26);
    v.tone(0, 0.26, 700, 220, 0.8, 0.01, 0.12, 1);
    return v.wav(0.7);
  }
  Voice v(0.08);
  v.tone(0, 0.08, 1000, 900, 0.7, 0.002, 0.02, 1);
  return v.wav(0.6);
}

void addSounds(Registry& r, const std::vector<std::pair<std::string, std::string>>& catalogue) {
  for (const auto& [name, file] : catalogue) {
    const std::string path = "mfx/" + file;
    // The lambda keeps its own copies because it runs after this loop has ended.
    r.file(path, [name = name, path](Tree& t) { t.write(path, effectSound(name)); });
  }
}

}  // namespace assetgen
