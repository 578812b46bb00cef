// How long a frame waits for the saves it asks for while the disk is busy. A bounded writer fills
// the file system of the save file with large files (each flushed to disk, the same few names
// written over again), while a loop of 60 frames a second saves the statistics and a setting every
// few frames, as the game does at the end of a turn. Reports the time the save calls took within
// their frame: through the writer thread (the game's way), or with --sync written on the frame
// itself (the way before), for comparison.
//
//   save_stall_bench [--dir DIR] [--seconds S] [--busy-mb N] [--busy-files K] [--every F] [--sync]
//
// DIR (default: a new folder under the working directory) is the writable directory; the busy
// files go beside the save file and are removed at the end. Exit status 1 when a frame waited more
// than 50 ms for a save.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SaveWriter.h"
#include "engine/io/UserDefault.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Writes `files` files of `mb` megabytes in turn, each flushed to disk, until told to stop.
void busyDisk(const std::string& dir, int mb, int files, const std::atomic<bool>& stop, long long& written) {
  std::vector<char> chunk(1 << 20, 'x');
  for (int n = 0; !stop; ++n) {
    const std::string path = dir + "/busy-" + std::to_string(n % files) + ".bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (int i = 0; i < mb && !stop; ++i) {
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
      written += static_cast<long long>(chunk.size());
      if (i % 16 == 15) ::fdatasync(fd);
    }
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  double seconds = 20.0;
  int busyMb = 256, busyFiles = 3, every = 6;
  bool sync = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--dir")
      dir = next();
    else if (a == "--seconds")
      seconds = std::atof(next());
    else if (a == "--busy-mb")
      busyMb = std::atoi(next());
    else if (a == "--busy-files")
      busyFiles = std::atoi(next());
    else if (a == "--every")
      every = std::max(1, std::atoi(next()));
    else if (a == "--sync")
      sync = true;
    else {
      std::fprintf(stderr,
                   "usage: save_stall_bench [--dir DIR] [--seconds S] [--busy-mb N] [--busy-files K] "
                   "[--every F] [--sync]\n");
      return 2;
    }
  }
  bool own = false;
  if (dir.empty()) {
    dir = (std::filesystem::current_path() / ("save-stall-" + std::to_string(::getpid()))).string();
    own = true;
  }
  std::filesystem::create_directories(dir);
  engine::setLogSink([](const std::string&) {});
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setResourceRoot(dir);
  files->setWritablePath(dir);
  vantelo::AppManager* app = vantelo::AppManager::sharedAppManager();
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  const std::string savePath = dir + "/qdgames.sav";

  std::atomic<bool> stop{false};
  long long busyBytes = 0;
  std::thread busy(busyDisk, dir, busyMb, busyFiles, std::cref(stop), std::ref(busyBytes));
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the disk is busy before the first save

  std::vector<double> waits;
  const int frames = static_cast<int>(seconds * 60.0);
  const Clock::time_point start = Clock::now();
  int n = 0;
  for (int f = 0; f < frames; ++f) {
    if (f % every == 0) {
      ++n;
      const Clock::time_point t = Clock::now();
      app->getSaveData()->setWin3(n);
      settings->setIntegerForKey("plcnt", n);
      if (sync) {
        // The frame writes both files itself, as before the writer thread.
        std::string bytes = app->getSaveData()->toJsonStr();
        vantelo::maskSaveBytes(bytes);
        if (!engine::writeFileAtomically(savePath, bytes)) std::fprintf(stderr, "save failed\n");
        if (!settings->flush()) std::fprintf(stderr, "settings failed\n");
      } else {
        app->saveSaveData();
        app->setPlayCnt(n);
      }
      waits.push_back(msSince(t));
    }
    // The rest of the frame: 60 frames a second.
    const Clock::time_point due = start + std::chrono::microseconds(static_cast<long long>((f + 1) * 1e6 / 60.0));
    std::this_thread::sleep_until(due);
  }
  const double flushStart = msSince(start);
  engine::SaveWriter::shared().waitUntilIdle();
  const double flushMs = msSince(start) - flushStart;
  stop = true;
  busy.join();

  vantelo::AppManager::purgeSharedAppManager();
  vantelo::AppManager::resetSharedAppManagerForNewRun();
  const int onDisk = vantelo::AppManager::sharedAppManager()->getSaveData()->getWin3();
  const int settingOnDisk = engine::UserDefault(dir + "/UserDefault.json").getIntegerForKey("plcnt");
  vantelo::AppManager::purgeSharedAppManager();

  std::sort(waits.begin(), waits.end());
  const double worst = waits.empty() ? 0 : waits.back();
  const double p99 = waits.empty() ? 0 : waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
  const double median = waits.empty() ? 0 : waits[waits.size() / 2];
  const long over = std::count_if(waits.begin(), waits.end(), [](double w) { return w > 50.0; });
  std::printf("saves: %zu (%s), every %d frames over %.0f s; busy writer: %.0f MB in %d files of %d MB\n", waits.size(),
              sync ? "written on the frame" : "through the writer thread", every, seconds,
              static_cast<double>(busyBytes) / (1 << 20), busyFiles, busyMb);
  std::printf("time in the frame for a save: median %.3f ms, p99 %.3f ms, max %.3f ms; over 50 ms: %ld\n", median, p99,
              worst, over);
  std::printf("writer: %zu writes begun, %zu failed; queue drained %.1f ms after the last frame\n",
              engine::SaveWriter::shared().writesBegun(), engine::SaveWriter::shared().failures(), flushMs);
  std::printf("on disk at the next start: win3 %d, plcnt %d (last asked: %d)\n", onDisk, settingOnDisk, n);
  for (int k = 0; k < busyFiles; ++k) std::filesystem::remove(dir + "/busy-" + std::to_string(k) + ".bin");
  if (own) std::filesystem::remove_all(dir);
  return over > 0 || onDisk != n || settingOnDisk != n ? 1 : 0;
}
