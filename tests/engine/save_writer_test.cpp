// The writer thread of the game's files: the order and the durability of what it writes, the latest
// of one file taking the place of an older one still waiting, callers that never wait for the disk,
// and the settings store on top of it (a damaged file it could not set aside is never written over).
// The atomic writer underneath gives a file it creates the documented mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/io/SaveWriter.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

// Holds the writer at the start of each write until opened; remembers, for each write begun, its
// path and the content every watched file had on disk at that moment.
class Gate {
 public:
  explicit Gate(std::vector<std::string> watched) : m_watched(std::move(watched)) {}

  void hook(const std::string& path) {
    std::map<std::string, std::string> disk;
    for (const std::string& w : m_watched)
      disk[w] = std::filesystem::exists(w) ? caromtest::readFile(w) : std::string("<none>");
    std::unique_lock<std::mutex> lock(m_mutex);
    begun.push_back(path);
    onDisk.push_back(disk);
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_bOpen; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_changed.notify_all();
  }
  bool waitForBegun(size_t n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return begun.size() >= n; });
  }

  std::vector<std::string> begun;
  std::vector<std::map<std::string, std::string>> onDisk;

 private:
  std::vector<std::string> m_watched;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bOpen = false;
};

// Opens the gate when the test leaves its scope, so that a failed check never leaves the writer held.
struct OpenOnExit {
  Gate& gate;
  ~OpenOnExit() { gate.open(); }
};

class SaveWriterTest : public EngineTest {};

TEST_F(SaveWriterTest, WritesLandOneAfterAnotherInTheOrderAskedAndTheLatestOfAFileWins) {
  const std::string a = data("a.sav"), b = data("b.json"), c = data("c.sav");
  Gate gate({a, b, c});
  {
    SaveWriter writer;
    OpenOnExit guard{gate};
    writer.setBeforeWriteHookForTesting([&](const std::string& p) { gate.hook(p); });
    writer.write(a, "a1");
    ASSERT_TRUE(gate.waitForBegun(1));  // a1 is under way, held at the gate
    writer.write(b, "b1");
    writer.write(a, "a2");  // waits behind b1
    writer.write(c, "c1");
    writer.write(a, "a3");  // takes a2's place, after c1
    EXPECT_EQ(writer.pending(), 4u) << "a1 under way; b1, c1, a3 waiting";
    gate.open();
    writer.waitUntilIdle();
    EXPECT_EQ(writer.pending(), 0u);
    EXPECT_EQ(writer.writesBegun(), 4u);
    EXPECT_EQ(writer.failures(), 0u);
  }
  EXPECT_EQ(gate.begun, (std::vector<std::string>{a, b, c, a}));
  ASSERT_EQ(gate.onDisk.size(), 4u);
  // Each write is complete on disk before the next one begins.
  EXPECT_EQ(gate.onDisk[1][a], "a1");
  EXPECT_EQ(gate.onDisk[2][b], "b1");
  EXPECT_EQ(gate.onDisk[3][c], "c1");
  EXPECT_EQ(gate.onDisk[3][a], "a1") << "a2 was never written";
  EXPECT_EQ(caromtest::readFile(a), "a3");
  EXPECT_EQ(caromtest::readFile(b), "b1");
  EXPECT_EQ(caromtest::readFile(c), "c1");
}

TEST_F(SaveWriterTest, ACallerIsNotHeldByAStalledWriterAndTheDestructorWaitsForTheLine) {
  const std::string a = data("a.sav"), b = data("b.json");
  Gate gate({});
  auto writer = std::make_unique<SaveWriter>();
  OpenOnExit guard{gate};
  writer->setBeforeWriteHookForTesting([&](const std::string& p) { gate.hook(p); });
  // Many saves asked for while the disk is stuck: every call returns.
  auto caller = std::async(std::launch::async, [&] {
    for (int i = 0; i < 50; ++i) {
      writer->write(a, "a" + std::to_string(i));
      writer->write(b, "b" + std::to_string(i));
    }
  });
  const bool returned = caller.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "a save waited for the disk";
  ASSERT_TRUE(gate.waitForBegun(1));
  EXPECT_LE(writer->pending(), 3u) << "one write under way, at most one waiting per file";
  // The writer goes while its first write is still held: its destructor waits for all of them.
  auto opener = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.open();
  });
  writer.reset();
  caller.wait();
  EXPECT_EQ(caromtest::readFile(a), "a49");
  EXPECT_EQ(caromtest::readFile(b), "b49");
}

TEST_F(SaveWriterTest, WriteAndWaitGivesTheResultAndFailuresAreCountedAndLogged) {
  LogCapture log;
  SaveWriter writer;
  EXPECT_TRUE(writer.writeAndWait(data("ok.sav"), "x"));
  EXPECT_EQ(caromtest::readFile(data("ok.sav")), "x");
  EXPECT_FALSE(writer.writeAndWait(data("missing-dir/no.sav"), "x", "the test file"));
  writer.write(data("missing-dir/no2.sav"), "y");
  writer.waitUntilIdle();
  EXPECT_EQ(writer.failures(), 2u);
  EXPECT_TRUE(log.contains("the test file could not be written"));
  EXPECT_FALSE(std::filesystem::exists(data("missing-dir")));
}

TEST_F(SaveWriterTest, AWaitedWriteThatALaterOneReplacesReportsTheLaterOne) {
  const std::string a = data("a.sav");
  Gate gate({});
  SaveWriter writer;
  OpenOnExit guard{gate};
  writer.setBeforeWriteHookForTesting([&](const std::string& p) { gate.hook(p); });
  writer.write(data("first.sav"), "held");
  ASSERT_TRUE(gate.waitForBegun(1));
  auto waited = std::async(std::launch::async, [&] { return writer.writeAndWait(a, "old"); });
  // The waiter's write is queued before the next one takes its place.
  while (writer.pending() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  writer.write(a, "new");
  gate.open();
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(caromtest::readFile(a), "new");
  EXPECT_EQ(writer.writesBegun(), 2u);
}

// A settings file that is damaged and cannot be set aside ("<file>.corrupt" is a directory that is
// not empty) is the only copy of what it held: no flush, waited for or not, writes over it.
TEST_F(SaveWriterTest, SettingsThatCouldNotBeSetAsideAreNeverWrittenOver) {
  LogCapture quiet;
  const std::string path = data("UserDefault.json");
  write(path, "{\"plcnt\": 4");
  write(path + ".corrupt/inside", "in the way");
  {
    UserDefault ud(path);
    EXPECT_TRUE(ud.wasCorrupt());
    EXPECT_TRUE(ud.isWriteBlocked());
    ud.setIntegerForKey("plcnt", 9);
    EXPECT_FALSE(ud.flush());
    EXPECT_FALSE(ud.flushInBackground());
    SaveWriter::shared().waitUntilIdle();
    EXPECT_EQ(caromtest::readFile(path), "{\"plcnt\": 4");
    EXPECT_EQ(ud.getIntegerForKey("plcnt"), 9) << "the game goes on with the value in memory";
  }
  // Once the way is clear, the next start sets it aside and writes again.
  std::filesystem::remove_all(path + ".corrupt");
  UserDefault again(path);
  EXPECT_FALSE(again.isWriteBlocked());
  again.setIntegerForKey("plcnt", 5);
  EXPECT_TRUE(again.flush());
  EXPECT_EQ(caromtest::readFile(path + ".corrupt"), "{\"plcnt\": 4");
  EXPECT_EQ(UserDefault(path).getIntegerForKey("plcnt"), 5);
}

TEST_F(SaveWriterTest, SettingsFlushedInTheBackgroundAreReadBackAfterTheWriter) {
  const std::string path = data("UserDefault.json");
  UserDefault ud(path);
  for (int i = 1; i <= 20; ++i) {
    ud.setIntegerForKey("plcnt", i);
    EXPECT_TRUE(ud.flushInBackground());
  }
  // A reader made now waits for the writes already asked for.
  EXPECT_EQ(UserDefault(path).getIntegerForKey("plcnt"), 20);
}

TEST_F(SaveWriterTest, AFileTheAtomicWriterCreatesIsReadableByAllAndWritableByItsOwner) {
  const mode_t old = ::umask(077);  // the mode is the writer's own, not the umask's
  const std::string path = data("new.sav");
  const bool ok = writeFileAtomically(path, std::string("x"));
  ::umask(old);
  ASSERT_TRUE(ok);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
