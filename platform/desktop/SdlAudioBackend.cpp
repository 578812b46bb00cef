/*
 * Plays effects and one music stream through SDL_mixer. Loaded effects are cached by path, and
 * each playing effect's id is mapped to the mixer channel it got, so later stop, pause and resume
 * calls can find it. If the device or mixer does not open, m_bOpen stays false and loading fails,
 * which makes playing fail too.
 */
#include "platform/desktop/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/base/Log.h"

SdlAudioBackend::SdlAudioBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::log("audio: no device (%s); sound is silent", SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::log("audio: cannot open the mixer (%s); sound is silent", Mix_GetError());
    // Undone here because the destructor returns early when m_bOpen is false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(16);
  m_bOpen = true;
}

// Playback is halted before the chunks and music are freed, and both are freed before the mixer
// closes.
SdlAudioBackend::~SdlAudioBackend() {
  if (!m_bOpen) return;
  Mix_HaltChannel(-1);
  stopMusic();
  for (auto& kv : m_chunks) Mix_FreeChunk(kv.second);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::loadEffect(const std::string& path) {
  if (!m_bOpen) return false;
  if (m_chunks.count(path)) return true;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) {
    engine::log("audio: %s: %s", path.c_str(), Mix_GetError());
    return false;
  }
  m_chunks[path] = chunk;
  return true;
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
  auto it = m_chunks.find(path);
  if (it == m_chunks.end()) return;
  // A chunk must not be freed while a channel plays it.
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
    if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
  Mix_FreeChunk(it->second);
  m_chunks.erase(it);
}

bool SdlAudioBackend::playEffect(unsigned id, const std::string& path, bool loop) {
  if (!loadEffect(path)) return false;
  // Loop count -1 repeats forever and 0 plays once. The result is -1 when all 16 channels are
  // busy.
  const int ch = Mix_PlayChannel(-1, m_chunks[path], loop ? -1 : 0);
  if (ch < 0) return false;
  // Drops older ids that point at the reused channel. Otherwise, if effect 1 had ended on channel
  // 0 and effect 2 now plays there, stopEffect(1) would silence effect 2.
  for (auto it = m_channels.begin(); it != m_channels.end();) {
    if (it->second == ch)
      it = m_channels.erase(it);  // that channel was taken over
    else
      ++it;
  }
  m_channels[id] = ch;
  return true;
}

void SdlAudioBackend::stopEffect(unsigned id) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  Mix_HaltChannel(it->second);
  m_channels.erase(it);
}

void SdlAudioBackend::pauseEffect(unsigned id) {
  auto it = m_channels.find(id);
  if (it != m_channels.end()) Mix_Pause(it->second);
}

void SdlAudioBackend::resumeEffect(unsigned id) {
  auto it = m_channels.find(id);
  if (it != m_channels.end()) Mix_Resume(it->second);
}

bool SdlAudioBackend::isEffectPlaying(unsigned id) const {
  auto it = m_channels.find(id);
  return it != m_channels.end() && Mix_Playing(it->second);
}

bool SdlAudioBackend::loadMusic(const std::string& path) {
  if (!m_bOpen) return false;
  if (m_pMusic && m_musicPath == path) return true;
  // The new music is loaded before the old is stopped, so a failed load leaves the current music
  // playing.
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) {
    engine::log("audio: %s: %s", path.c_str(), Mix_GetError());
    return false;
  }
  stopMusic();
  m_pMusic = music;
  m_musicPath = path;
  return true;
}

bool SdlAudioBackend::playMusic(const std::string& path, bool loop) {
  if (!loadMusic(path)) return false;
  // Music counts plays, not repeats, so once is 1 here but 0 for an effect.
  return Mix_PlayMusic(m_pMusic, loop ? -1 : 1) == 0;
}

void SdlAudioBackend::stopMusic() {
  if (!m_pMusic) return;
  Mix_HaltMusic();
  Mix_FreeMusic(m_pMusic);
  m_pMusic = nullptr;
  m_musicPath.clear();
}

void SdlAudioBackend::pauseMusic() { Mix_PauseMusic(); }
void SdlAudioBackend::resumeMusic() { Mix_ResumeMusic(); }
// Scales a 0 to 1 volume to the mixer's 0 to 128, so 0.5 gives 64; channel -1 means all channels.
void SdlAudioBackend::setEffectsVolume(float v) { Mix_Volume(-1, static_cast<int>(v * MIX_MAX_VOLUME)); }
void SdlAudioBackend::setMusicVolume(float v) { Mix_VolumeMusic(static_cast<int>(v * MIX_MAX_VOLUME)); }
