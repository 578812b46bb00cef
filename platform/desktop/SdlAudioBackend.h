#pragma once
// Real sound on the desktop through SDL2_mixer: effects on mixer channels, one music stream.
#include <map>
#include <string>

#include "engine/io/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

class SdlAudioBackend : public engine::AudioBackend {
 public:
  // Opens the audio device; ok() is false when there is none (the caller keeps the silent backend).
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  bool ok() const { return m_bOpen; }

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
  bool m_bOpen = false;
  std::map<std::string, Mix_Chunk*> m_chunks;
  std::map<unsigned, int> m_channels;  // effect id -> mixer channel
  Mix_Music* m_pMusic = nullptr;
  std::string m_musicPath;
};
