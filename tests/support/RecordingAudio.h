#pragma once
// The silent audio backend, remembering the file name of every effect it was asked to play, so
// that tests can hear which sounds a screen made.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/AudioEngine.h"

namespace caromtest {

class RecordingAudio : public engine::SilentAudioBackend {
 public:
  explicit RecordingAudio(std::vector<std::string>* played) : m_pPlayed(played) {}
  bool playEffect(unsigned id, const std::string& path, bool loop) override {
    m_pPlayed->push_back(std::filesystem::path(path).filename().string());
    return engine::SilentAudioBackend::playEffect(id, path, loop);
  }

 private:
  std::vector<std::string>* m_pPlayed;
};

}  // namespace caromtest
