#pragma once
// A small synthesiser for the game's effects, written out as 16-bit PCM WAV.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class Voice {
 public:
  explicit Voice(double seconds, int rate = 22050);
  int rate() const { return m_rate; }
  // A tone gliding from f0 to f1 Hz, with an attack and an exponential decay (time constant in s).
  // harmonics adds overtones at 2x, 3x ... with falling weight (a bell when inharmonic is set).
  void tone(double start, double dur, double f0, double f1, double amp, double attack, double decay, int harmonics = 0,
            bool inharmonic = false);
  // Band-limited noise burst: a one-pole low-pass with the given cut-off, decaying exponentially.
  void noise(double start, double dur, double amp, double cutoffHz, double decay, uint32_t seed);
  // Scales to the peak, fades the ends and encodes.
  std::vector<uint8_t> wav(double peak = 0.85) const;

 private:
  int m_rate;
  std::vector<double> m_s;
};

// Encodes mono samples in -1..1 as a 16-bit PCM WAV file.
std::vector<uint8_t> encodeWav(const std::vector<double>& samples, int rate);

// The sound for an effect name of the catalogue (a gentle click for names it does not know).
std::vector<uint8_t> effectSound(const std::string& name);

}  // namespace assetgen
