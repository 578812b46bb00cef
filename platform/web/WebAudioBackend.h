#pragma once
// Sound in a page: the engine's audio backend over the Web Audio API. Files are read from the
// page's file system and decoded by the browser once (loading is asynchronous: an effect played
// before its decoding is done plays as soon as it is ready, unless stopped first). The audio
// context starts suspended and the page resumes it on the first touch or key, as browsers ask.
#include <set>
#include <string>

#include "engine/io/AudioEngine.h"

class WebAudioBackend : public engine::AudioBackend {
 public:
  WebAudioBackend();
  // False when the browser has no Web Audio.
  bool ok() const { return m_bOk; }

  bool loadEffect(const std::string& path) override;
  void unloadEffect(const std::string& path) override;
  bool playEffect(unsigned id, const std::string& path, bool loop) override;
  void stopEffect(unsigned id) override;
  void pauseEffect(unsigned id) override;
  void resumeEffect(unsigned id) override;
  bool isEffectPlaying(unsigned id) const override;
  bool loadMusic(const std::string& path) override;
  bool playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setEffectsVolume(float v) override;
  void setMusicVolume(float v) override;

 private:
  bool m_bOk = false;
};
