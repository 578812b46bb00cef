#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppManager.h"
#include "app/VarList.h"
#include "engine/io/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/io/UserDefault.h"
#include "platform/Bridge.h"
#include "platform/RecordingHost.h"

namespace apptest {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n" +
           body + "</dict></plist>\n";
}

// A fresh process-like world per test: temporary resource root and writable directory, a
// recording host, and every singleton the manager touches torn down afterwards.
class AppEnv : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/carom_app_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        m_res = m_base / "res";
        m_writable = m_base / "data";
        fs::create_directories(m_res);
        fs::create_directories(m_writable);
        engine::FileUtils::getInstance()->setResourceRoot(m_res.string());
        engine::FileUtils::getInstance()->setWritablePath(m_writable.string());
        setHostBridge(&m_host);
    }

    void TearDown() override {
        vantelo::AppManager::resetSharedAppManagerForNewRun();
        vantelo::VarList::purgeSharedVarLIst();
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::end();
        engine::AutoreleasePool::getInstance().clear();
        engine::Director::destroyInstance();
        setHostBridge(nullptr);
        engine::FileUtils::getInstance()->reset();
        std::error_code ec;
        fs::remove_all(m_base, ec);
    }

    // The game's sound catalogue with one file per effect, all present under mfx/.
    void installSounds() {
        std::string body;
        for (const char* name : {"BTN_CLICK", "POP_WARN", "WIN"}) {
            body += std::string("<key>") + name + "</key><string>" + name + ".wav</string>\n";
            writeFile(m_res / "mfx" / (std::string(name) + ".wav"), "RIFF");
        }
        writeFile(m_res / "raw" / "SoundEffects.plist", plist(body));
    }

    std::string settingsPath() const { return (m_writable / "UserDefault.json").string(); }

    fs::path m_base, m_res, m_writable;
    RecordingHost m_host;
};

}  // namespace apptest
