// Kills a process that saves the statistics and the settings in a loop, again and again at random
// moments: after every kill both files must load whole, each with a value at least as new as the
// one seen before, and the temporary files that killed writes leave must not pile up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/SaveData.h"
#include "engine/base/Log.h"
#include "engine/base/ReadFile.h"
#include "engine/io/UserDefault.h"

namespace fs = std::filesystem;

namespace {

struct Seen {
  int win3 = 0;
  int plcnt = 0;
};

size_t tempFiles(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if ((name.rfind("qdgames.sav.", 0) == 0 || name.rfind("UserDefault.json.", 0) == 0) &&
        name.find("corrupt") == std::string::npos)
      ++n;
  }
  return n;
}

// Starts the child and waits until it has launched and saved once (it prints "ready"), so each kill
// lands in the loop of saves rather than in the start-up.
pid_t startChild(const fs::path& res, const fs::path& data) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], STDOUT_FILENO);
    close(pipefd[0]);
    close(pipefd[1]);
    execl(SAVE_LOOP_CHILD, SAVE_LOOP_CHILD, res.c_str(), data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  char buf[8] = {};
  const ssize_t got = read(pipefd[0], buf, sizeof buf - 1);
  close(pipefd[0]);
  return got > 0 ? pid : -1;
}

TEST(KillTest, TwoHundredKillsMidSaveLoseNothing) {
  char tmpl[] = "/tmp/carom_kill_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path base = tmpl, res = base / "res", data = base / "data";
  fs::create_directories(res);
  fs::create_directories(data);
  engine::LogCapture quiet;
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int> delayUs(2000, 15000);
  Seen seen;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    const pid_t pid = startChild(res, data);
    ASSERT_GT(pid, 0) << "the child did not get through its launch and first save";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

    std::string bytes;
    ASSERT_EQ(engine::readWholeFile((data / "qdgames.sav").string(), bytes, 1 << 20), engine::ReadFileResult::Ok);
    vantelo::maskSaveBytes(bytes);
    vantelo::SaveData record;
    ASSERT_TRUE(record.setFromSaveFile(bytes)) << "the save file is torn";
    engine::UserDefault settings((data / "UserDefault.json").string());
    ASSERT_FALSE(settings.wasCorrupt()) << "the settings file is torn";
    EXPECT_FALSE(fs::exists(data / "qdgames.sav.corrupt"));

    const Seen now{record.getWin3(), settings.getIntegerForKey("plcnt", 0)};
    EXPECT_GE(now.win3, seen.win3);
    EXPECT_GE(now.plcnt, seen.plcnt);
    seen = now;
    // Each launch removes what the kill before it left: at most the last kill's files remain.
    EXPECT_LE(tempFiles(data), 2u);
  }
  std::printf("after 200 kills: %d saves made in all\n", seen.win3);
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
