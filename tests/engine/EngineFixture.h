#pragma once
// Fresh engine singletons per test, with resources and settings in a temporary directory: the shared
// fixture under the name the engine's suites use, plus writing a file by its full path.
#include <filesystem>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Ref.h"
#include "engine/input/GLView.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "support/CaromTest.h"

class EngineTest : public caromtest::CaromTest {
 protected:
  EngineTest() : caromtest::CaromTest("engine") {}

  void write(const std::string& path, const std::string& text) { caromtest::writeFile(path, text); }
};
