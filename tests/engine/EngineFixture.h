#pragma once
// Fresh engine singletons per test, with resources and settings in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/input/GLView.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"
#include "engine/io/UserDefault.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    m_dir = fs::temp_directory_path() /
            ("ferrolin-engine-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "res");
    fs::create_directories(m_dir / "data");
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->reset();
    fu->setResourceRoot((m_dir / "res").string());
    fu->setWritablePath((m_dir / "data").string());
  }
  void TearDown() override {
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    engine::UserDefault::destroyInstance();
    engine::AudioEngine::end();
    engine::NotificationCenter::destroyInstance();
    engine::FileUtils::getInstance()->reset();
    std::filesystem::remove_all(m_dir);
  }
  std::string res(const std::string& name) const { return (m_dir / "res" / name).string(); }
  std::string data(const std::string& name) const { return (m_dir / "data" / name).string(); }
  void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
  }

  std::filesystem::path m_dir;
};
