#pragma once
// Sound effects and background music. The engine keeps ids and state; a backend makes the sound.
// The default backend is silent (headless runs and tests); the desktop installs a real one.
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Paths are absolute. Each returns false when the file cannot be used.
  virtual bool loadEffect(const std::string& path) = 0;
  virtual void unloadEffect(const std::string& path) = 0;
  virtual bool playEffect(unsigned id, const std::string& path, bool loop) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void pauseEffect(unsigned id) = 0;
  virtual void resumeEffect(unsigned id) = 0;
  virtual bool isEffectPlaying(unsigned id) const = 0;
  virtual bool loadMusic(const std::string& path) = 0;
  virtual bool playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void setEffectsVolume(float v) = 0;
  virtual void setMusicVolume(float v) = 0;
};

// Keeps no sound, only what the engine asked: effects "play" until stopped (looped) or forever.
class SilentAudioBackend : public AudioBackend {
 public:
  bool loadEffect(const std::string&) override { return true; }
  void unloadEffect(const std::string&) override {}
  bool playEffect(unsigned id, const std::string&, bool) override {
    m_playing.insert(id);
    return true;
  }
  void stopEffect(unsigned id) override { m_playing.erase(id); }
  void pauseEffect(unsigned) override {}
  void resumeEffect(unsigned) override {}
  bool isEffectPlaying(unsigned id) const override { return m_playing.count(id) != 0; }
  bool loadMusic(const std::string&) override { return true; }
  bool playMusic(const std::string&, bool) override { return true; }
  void stopMusic() override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void setEffectsVolume(float) override {}
  void setMusicVolume(float) override {}

 private:
  std::set<unsigned> m_playing;
};

class AudioEngine {
 public:
  static AudioEngine* getInstance();
  // end(): stops everything and releases the instance and its backend.
  static void end();

  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* getBackend() const { return m_backend.get(); }

  // Effects; names are resolved through FileUtils. A file that cannot be found plays nothing (id 0).
  bool preloadEffect(const std::string& file);
  unsigned playEffect(const std::string& file, bool loop = false);
  void stopEffect(unsigned id);
  void unloadEffect(const std::string& file);
  void pauseEffect(unsigned id);
  void resumeEffect(unsigned id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  bool isEffectLoaded(const std::string& file) const;
  bool isEffectPaused(unsigned id) const;
  bool isEffectActive(unsigned id) const;  // started, not stopped

  // Background music.
  bool preloadBackgroundMusic(const std::string& file);
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const { return m_bMusicPlaying && !m_bMusicPaused; }
  bool isBackgroundMusicPaused() const { return m_bMusicPaused; }
  const std::string& getBackgroundMusicPath() const { return m_musicPath; }
  // How many times music was resumed from pause; lets tests see that a resume happened once.
  unsigned getMusicResumeCount() const { return m_nMusicResumes; }

  void setEffectsVolume(float v);
  void setBackgroundMusicVolume(float v);

 private:
  AudioEngine();
  std::string resolve(const std::string& file) const;

  std::unique_ptr<AudioBackend> m_backend;
  std::set<std::string> m_loaded;
  std::map<unsigned, bool> m_active;  // id -> paused
  unsigned m_nNextId = 1;
  std::string m_musicPath;
  bool m_bMusicPlaying = false;
  bool m_bMusicPaused = false;
  unsigned m_nMusicResumes = 0;
};

}  // namespace engine
