#pragma once
// The fixture every suite builds on: each test starts and ends with every singleton reset, in a
// temporary directory of its own holding res/ (the resource root) and data/ (the writable
// directory), with the file system pointed at them. Area fixtures derive from it and add what only
// they need; their own SetUp runs after this one's, their TearDown before.
//
// The reset before a test happens before its fixture is made (see FreshEachTest.cpp), so objects
// a fixture's constructor or member initialisers create survive into the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/Helpers.h"
#include "support/Reset.h"

namespace caromtest {

// True once the listener that resets around every test is installed in this program.
bool resetAroundEachTest();
void noteResetAroundEachTest();

class CaromTest : public ::testing::Test {
 protected:
  // `tag` names the temporary directory, so a leftover one tells which suite made it.
  explicit CaromTest(std::string tag = "test") : m_tag(std::move(tag)) {}

  void SetUp() override;
  void TearDown() override;

  // Full paths of a file under res/ and under data/.
  std::string res(const std::string& name) const { return (m_resDir / name).string(); }
  std::string data(const std::string& name) const { return (m_dataDir / name).string(); }
  // A resource file, its folders made on the way.
  void writeRes(const std::string& name, const std::string& bytes) const { writeFile(m_resDir / name, bytes); }

  static void frames(int n = 1, float dt = kFrameTime) { runFrames(n, dt); }

  // A process end inside a test that runs several: every singleton reset, except that a log
  // capture the test installed stays installed.
  static void endProcess();

  std::filesystem::path m_dir;      // the test's own directory (empty before SetUp)
  std::filesystem::path m_resDir;   // m_dir/res
  std::filesystem::path m_dataDir;  // m_dir/data

 private:
  std::string m_tag;
};

}  // namespace caromtest
