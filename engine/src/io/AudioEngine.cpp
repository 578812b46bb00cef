/*
 * Plays effects and background music through a replaceable backend, starting with a silent one.
 * File names are resolved to full paths through FileUtils, and m_loaded is keyed by those paths.
 * Each started effect gets a numeric id kept in m_active, and the pause, resume and stop calls act
 * only on ids found there. Music is a single track described by two flags, which filter out calls
 * that would change nothing before they reach the backend.
 */
#include "engine/io/AudioEngine.h"

#include <algorithm>

#include "engine/base/Log.h"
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
  // Effects and music are stopped while the engine and its backend still exist. After the delete
  // the pointer is cleared, so the next getInstance() builds a new engine with the silent backend.
  g_audio->stopAllEffects();
  g_audio->stopBackgroundMusic();
  delete g_audio;
  g_audio = nullptr;
}

// Reserving the full limit means push_back in playEffect need not grow the list, since
// makeRoomForEffect brings it below kMaxTrackedEffects first.
AudioEngine::AudioEngine() : m_backend(std::make_unique<SilentAudioBackend>()) { m_active.reserve(kMaxTrackedEffects); }

// The old backend must be told to stop before it is replaced. Both path tables are emptied because
// their entries describe what the old backend had loaded. A null argument selects the silent
// backend, so m_backend can be used without a null check.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  stopAllEffects();
  stopBackgroundMusic();
  m_loaded.clear();
  m_effectPaths.clear();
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

// A sound the game plays again and again (a ball contact) takes neither a lookup on disk nor an
// allocation once it has played.
const std::string* AudioEngine::loadedPath(const std::string& file) {
  // A changed generation means the resource root or search paths were altered, so a cached name
  // might now resolve to another file.
  const unsigned generation = FileUtils::getInstance()->lookupGeneration();
  if (generation != m_nPathGeneration) {
    m_effectPaths.clear();
    m_nPathGeneration = generation;
  }
  auto known = m_effectPaths.find(file);
  // The cached path alone is not enough: unloadEffect removes the path from m_loaded but leaves it
  // here, and such an effect has to be loaded again.
  if (known != m_effectPaths.end() && m_loaded.count(known->second)) return &known->second;
  if (!preloadEffect(file)) return nullptr;
  auto added = m_effectPaths.insert_or_assign(file, resolve(file)).first;
  return &added->second;
}

AudioEngine::ActiveEffect* AudioEngine::findActive(unsigned id) {
  for (ActiveEffect& e : m_active)
    if (e.id == id) return &e;
  return nullptr;
}

const AudioEngine::ActiveEffect* AudioEngine::findActive(unsigned id) const {
  for (const ActiveEffect& e : m_active)
    if (e.id == id) return &e;
  return nullptr;
}

// Leaves at least one free slot. Ended one-shots are dropped first; if that is not enough, the
// oldest effect that is neither looping nor paused is stopped. New effects are appended, so the
// first match is the oldest.
void AudioEngine::makeRoomForEffect() {
  if (m_active.size() < kMaxTrackedEffects) return;
  m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                [this](const ActiveEffect& e) {
                                  // Paused effects are kept whatever the backend reports, because
                                  // resumeEffect must still find them.
                                  return !e.loop && !e.paused && !m_backend->isEffectPlaying(e.id);
                                }),
                 m_active.end());
  if (m_active.size() < kMaxTrackedEffects) return;
  auto oldest =
      std::find_if(m_active.begin(), m_active.end(), [](const ActiveEffect& e) { return !e.loop && !e.paused; });
  // With only looping or paused effects left, the oldest of those gives way.
  if (oldest == m_active.end()) oldest = m_active.begin();
  m_backend->stopEffect(oldest->id);
  m_active.erase(oldest);
}

// Returns the id for later calls, or 0 when the file cannot be loaded or the backend refuses to
// play it.
unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
  const std::string* path = loadedPath(file);
  if (!path) return 0;
  const unsigned id = m_nNextId++;
  // Zero is reserved for failure, so after the largest unsigned value the counter wraps to 0 and
  // is moved on to 1.
  if (m_nNextId == 0) m_nNextId = 1;
  makeRoomForEffect();
  if (!m_backend->playEffect(id, *path, loop)) return 0;
  m_active.push_back(ActiveEffect{id, false, loop});
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  ActiveEffect* e = findActive(id);
  if (!e) return;
  // The pointer's distance from data() gives the index to erase. After this e must not be used,
  // hence the call below takes id.
  m_active.erase(m_active.begin() + (e - m_active.data()));
  m_backend->stopEffect(id);
}

void AudioEngine::unloadEffect(const std::string& file) {
  const std::string path = resolve(file);
  if (path.empty() || !m_loaded.erase(path)) return;
  m_backend->unloadEffect(path);
}

void AudioEngine::pauseEffect(unsigned id) {
  ActiveEffect* e = findActive(id);
  if (!e || e->paused) return;
  e->paused = true;
  m_backend->pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
  ActiveEffect* e = findActive(id);
  if (!e || !e->paused) return;
  e->paused = false;
  m_backend->resumeEffect(id);
}

void AudioEngine::pauseAllEffects() {
  for (ActiveEffect& e : m_active) pauseEffect(e.id);
}

void AudioEngine::resumeAllEffects() {
  for (ActiveEffect& e : m_active) resumeEffect(e.id);
}

void AudioEngine::stopAllEffects() {
  // Calls the backend directly, since stopEffect would erase from the list being walked.
  for (const ActiveEffect& e : m_active) m_backend->stopEffect(e.id);
  m_active.clear();
}

bool AudioEngine::isEffectLoaded(const std::string& file) const {
  const std::string path = resolve(file);
  return !path.empty() && m_loaded.count(path);
}

bool AudioEngine::isEffectPaused(unsigned id) const {
  const ActiveEffect* e = findActive(id);
  return e && e->paused;
}

bool AudioEngine::isEffectActive(unsigned id) const { return findActive(id) != nullptr; }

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
  // On failure the path and flags keep describing the earlier music.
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
