#include "engine/io/AudioEngine.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {
AudioEngine* g_audio = nullptr;
}

AudioEngine* AudioEngine::getInstance() {
  if (!g_audio) g_audio = new AudioEngine();
  return g_audio;
}

void AudioEngine::end() {
  if (!g_audio) return;
  g_audio->stopAllEffects();
  g_audio->stopBackgroundMusic();
  delete g_audio;
  g_audio = nullptr;
}

AudioEngine::AudioEngine() : m_backend(std::make_unique<SilentAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  stopAllEffects();
  stopBackgroundMusic();
  m_loaded.clear();
  m_backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

std::string AudioEngine::resolve(const std::string& file) const {
  return FileUtils::getInstance()->fullPathForFilename(file);
}

bool AudioEngine::preloadEffect(const std::string& file) {
  const std::string path = resolve(file);
  if (path.empty()) {
    log("AudioEngine: effect %s not found", file.c_str());
    return false;
  }
  if (m_loaded.count(path)) return true;
  if (!m_backend->loadEffect(path)) {
    log("AudioEngine: effect %s cannot be decoded", path.c_str());
    return false;
  }
  m_loaded.insert(path);
  return true;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
  if (!preloadEffect(file)) return 0;
  const unsigned id = m_nNextId++;
  if (m_nNextId == 0) m_nNextId = 1;
  if (!m_backend->playEffect(id, resolve(file), loop)) return 0;
  m_active[id] = false;
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  if (!m_active.erase(id)) return;
  m_backend->stopEffect(id);
}

void AudioEngine::unloadEffect(const std::string& file) {
  const std::string path = resolve(file);
  if (path.empty() || !m_loaded.erase(path)) return;
  m_backend->unloadEffect(path);
}

void AudioEngine::pauseEffect(unsigned id) {
  auto it = m_active.find(id);
  if (it == m_active.end() || it->second) return;
  it->second = true;
  m_backend->pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
  auto it = m_active.find(id);
  if (it == m_active.end() || !it->second) return;
  it->second = false;
  m_backend->resumeEffect(id);
}

void AudioEngine::pauseAllEffects() {
  for (auto& kv : m_active) pauseEffect(kv.first);
}

void AudioEngine::resumeAllEffects() {
  for (auto& kv : m_active) resumeEffect(kv.first);
}

void AudioEngine::stopAllEffects() {
  for (auto& kv : m_active) m_backend->stopEffect(kv.first);
  m_active.clear();
}

bool AudioEngine::isEffectLoaded(const std::string& file) const {
  const std::string path = resolve(file);
  return !path.empty() && m_loaded.count(path);
}

bool AudioEngine::isEffectPaused(unsigned id) const {
  auto it = m_active.find(id);
  return it != m_active.end() && it->second;
}

bool AudioEngine::isEffectActive(unsigned id) const { return m_active.count(id) != 0; }

bool AudioEngine::preloadBackgroundMusic(const std::string& file) {
  const std::string path = resolve(file);
  if (path.empty()) {
    log("AudioEngine: music %s not found", file.c_str());
    return false;
  }
  return m_backend->loadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  const std::string path = resolve(file);
  if (path.empty() || !m_backend->playMusic(path, loop)) {
    log("AudioEngine: cannot play music %s", file.c_str());
    return;
  }
  m_musicPath = path;
  m_bMusicPlaying = true;
  m_bMusicPaused = false;
}

void AudioEngine::stopBackgroundMusic() {
  if (m_bMusicPlaying) m_backend->stopMusic();
  m_bMusicPlaying = false;
  m_bMusicPaused = false;
}

void AudioEngine::pauseBackgroundMusic() {
  if (!m_bMusicPlaying || m_bMusicPaused) return;
  m_bMusicPaused = true;
  m_backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
  if (!m_bMusicPlaying || !m_bMusicPaused) return;
  m_bMusicPaused = false;
  ++m_nMusicResumes;
  m_backend->resumeMusic();
}

void AudioEngine::setEffectsVolume(float v) { m_backend->setEffectsVolume(v); }
void AudioEngine::setBackgroundMusicVolume(float v) { m_backend->setMusicVolume(v); }

}  // namespace engine
