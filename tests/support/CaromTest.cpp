#include "support/CaromTest.h"

#include <system_error>
#include <utility>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace caromtest {

namespace fs = std::filesystem;

namespace {
bool g_resetAroundEachTest = false;
}

bool resetAroundEachTest() { return g_resetAroundEachTest; }
void noteResetAroundEachTest() { g_resetAroundEachTest = true; }

void CaromTest::SetUp() {
  // Without the listener (a program built without it) the reset comes here, after the fixture's
  // constructor.
  if (!resetAroundEachTest()) resetSingletons();
  m_dir = makeTempDir(m_tag);
  ASSERT_FALSE(m_dir.empty()) << "no temporary directory";
  m_resDir = m_dir / "res";
  m_dataDir = m_dir / "data";
  fs::create_directories(m_resDir);
  fs::create_directories(m_dataDir);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(m_resDir.string());
  files->setWritablePath(m_dataDir.string());
}

void CaromTest::TearDown() {
  // Singletons first: settings and saves still write into data/ as they go.
  resetSingletons();
  if (m_dir.empty()) return;  // skipped before SetUp made it
  std::error_code ec;
  fs::remove_all(m_dir, ec);
  EXPECT_FALSE(ec) << "cannot remove " << m_dir << ": " << ec.message();
}

void CaromTest::endProcess() {
  engine::LogSink sink = engine::setLogSink(nullptr);
  resetSingletons();
  engine::setLogSink(std::move(sink));
}

}  // namespace caromtest
