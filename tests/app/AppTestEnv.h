#pragma once
// The application manager's world: the shared fresh-process fixture with a recording host, the
// game's sound catalogue on demand and property-list text for the data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppManager.h"
#include "app/VarList.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/Bridge.h"
#include "support/CaromTest.h"
#include "support/RecordingHost.h"

namespace apptest {

namespace fs = std::filesystem;

using caromtest::readFile;
using caromtest::writeFile;

inline std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>\n" +
         body + "</dict></plist>\n";
}

// A fresh process-like world per test: temporary resource root and writable directory, a
// recording host, and every singleton torn down around the test.
class AppEnv : public caromtest::CaromTest {
 protected:
  AppEnv() : caromtest::CaromTest("app") {}

  void SetUp() override {
    caromtest::CaromTest::SetUp();
    setHostBridge(&m_host);
  }

  // The game's sound catalogue with one file per effect, all present under mfx/.
  void installSounds() {
    std::string body;
    for (const char* name : {"BTN_CLICK", "POP_WARN", "WIN"}) {
      body += std::string("<key>") + name + "</key><string>" + name + ".wav</string>\n";
      writeRes(std::string("mfx/") + name + ".wav", "RIFF");
    }
    writeRes("raw/SoundEffects.plist", plist(body));
  }

  std::string settingsPath() const { return data("UserDefault.json"); }

  // The names this area's suites use for the shared directories.
  const fs::path& m_base = m_dir;
  const fs::path& m_res = m_resDir;
  const fs::path& m_writable = m_dataDir;
  RecordingHost m_host;
};

}  // namespace apptest
