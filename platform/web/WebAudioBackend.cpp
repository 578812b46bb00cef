#include "platform/web/WebAudioBackend.h"

// The sounds live in Module.ferrolinAudio: the context, a gain for effects and one for music,
// decoded buffers by path, and the voices playing by id (music is id 0).
// The page's side of these: host_library.js.
extern "C" {
int ferrolin_audio_init();
int ferrolin_audio_load(const char* path);
void ferrolin_audio_unload(const char* path);
int ferrolin_audio_play(unsigned id, const char* path, int loop, int music);
void ferrolin_audio_stop(unsigned id);
void ferrolin_audio_pause(unsigned id);
void ferrolin_audio_resume(unsigned id);
int ferrolin_audio_playing(unsigned id);
void ferrolin_audio_volume(int music, float v);
}

namespace {
// Effects keep the engine's ids; music plays as voice 0, which the engine never gives an effect.
constexpr unsigned kMusicVoice = 0;
}  // namespace

WebAudioBackend::WebAudioBackend() : m_bOk(ferrolin_audio_init() != 0) {}

bool WebAudioBackend::loadEffect(const std::string& path) { return m_bOk && ferrolin_audio_load(path.c_str()); }
void WebAudioBackend::unloadEffect(const std::string& path) { ferrolin_audio_unload(path.c_str()); }
bool WebAudioBackend::playEffect(unsigned id, const std::string& path, bool loop) {
  return m_bOk && id != kMusicVoice && ferrolin_audio_play(id, path.c_str(), loop ? 1 : 0, 0);
}
void WebAudioBackend::stopEffect(unsigned id) { ferrolin_audio_stop(id); }
void WebAudioBackend::pauseEffect(unsigned id) { ferrolin_audio_pause(id); }
void WebAudioBackend::resumeEffect(unsigned id) { ferrolin_audio_resume(id); }
bool WebAudioBackend::isEffectPlaying(unsigned id) const { return ferrolin_audio_playing(id) != 0; }
bool WebAudioBackend::loadMusic(const std::string& path) { return m_bOk && ferrolin_audio_load(path.c_str()); }
bool WebAudioBackend::playMusic(const std::string& path, bool loop) {
  return m_bOk && ferrolin_audio_play(kMusicVoice, path.c_str(), loop ? 1 : 0, 1);
}
void WebAudioBackend::stopMusic() { ferrolin_audio_stop(kMusicVoice); }
void WebAudioBackend::pauseMusic() { ferrolin_audio_pause(kMusicVoice); }
void WebAudioBackend::resumeMusic() { ferrolin_audio_resume(kMusicVoice); }
void WebAudioBackend::setEffectsVolume(float v) { ferrolin_audio_volume(0, v); }
void WebAudioBackend::setMusicVolume(float v) { ferrolin_audio_volume(1, v); }
