#pragma once
// Sound effects and background music. The engine keeps ids and state; a backend makes the sound.
// The default backend is silent (headless runs and tests); the desktop installs a real one.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// Keeps no sound, only what the engine asked: effects "play" until stopped, as if they never ended
// (the engine forgets, and stops, the oldest of them when it keeps too many).
class SilentAudioBackend : public AudioBackend {
 public:
  SilentAudioBackend() { m_playing.reserve(64); }
  bool loadEffect(const std::string&) override { return true; }
  void unloadEffect(const std::string&) override {}
  bool playEffect(unsigned id, const std::string&, bool) override {
    if (!isEffectPlaying(id)) m_playing.push_back(id);
    return true;
  }
  void stopEffect(unsigned id) override {
    auto it = std::find(m_playing.begin(), m_playing.end(), id);
    if (it != m_playing.end()) m_playing.erase(it);
  }
  void pauseEffect(unsigned) override {}
  void resumeEffect(unsigned) override {}
  bool isEffectPlaying(unsigned id) const override {
    return std::find(m_playing.begin(), m_playing.end(), id) != m_playing.end();
  }
  bool loadMusic(const std::string&) override { return true; }
  bool playMusic(const std::string&, bool) override { return true; }
  void stopMusic() override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void setEffectsVolume(float) override {}
  void setMusicVolume(float) override {}

 private:
  std::vector<unsigned> m_playing;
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
  bool isEffectActive(unsigned id) const;  // started, not stopped, not yet forgotten

  // The effects the engine keeps track of at most. Past that, a new effect first drops those the
  // backend reports ended, then forgets (and stops) the oldest one that is neither looped nor paused.
  static constexpr size_t kMaxTrackedEffects = 64;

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
  struct ActiveEffect {
    unsigned id;
    bool paused;
    bool loop;
  };
  std::string resolve(const std::string& file) const;
  // The loaded effect's path for a name, resolved once per lookup generation of FileUtils.
  const std::string* loadedPath(const std::string& file);
  ActiveEffect* findActive(unsigned id);
  const ActiveEffect* findActive(unsigned id) const;
  void makeRoomForEffect();

  std::unique_ptr<AudioBackend> m_backend;
  std::set<std::string> m_loaded;
  std::map<std::string, std::string, std::less<>> m_effectPaths;  // name -> loaded path
  unsigned m_nPathGeneration = 0;
  std::vector<ActiveEffect> m_active;  // oldest first, at most kMaxTrackedEffects
  unsigned m_nNextId = 1;
  std::string m_musicPath;
  bool m_bMusicPlaying = false;
  bool m_bMusicPaused = false;
  unsigned m_nMusicResumes = 0;
};

}  // namespace engine
