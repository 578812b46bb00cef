#pragma once
// The one thread that writes the game's files (the save file, the settings), so that no frame waits
// for the disk. The engine thread hands over the whole bytes of a file and goes on; the writer
// replaces the files one at a time with writeFileAtomically (AtomicFile.h), each flushed to disk
// before the next begins, in the order they were asked for.
//
// A write asked for a file that already has one waiting (not yet begun) takes its place: the older
// bytes are never written and the newer go to the end of the line, so the writes that do happen
// keep the order they were asked in, and the line never holds more than one write per file.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class SaveWriter {
 public:
  // The process's writer, made on first use. Whatever is still waiting when the process exits
  // normally is written first (an exit handler waits for it).
  static SaveWriter& shared();

  SaveWriter();
  // Waits for every write asked for, then stops the thread.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Queues `bytes` to replace the file at `path` and returns at once. `what` names the file in the
  // log line of a write that fails ("" names it by its path).
  void write(const std::string& path, std::string bytes, std::string what = "");
  // Queues the write and waits until it, or a later write of the same file that took its place, is
  // done. True when it is on disk.
  bool writeAndWait(const std::string& path, std::string bytes, std::string what = "");
  // Waits until every write asked for so far is done; at once when none waits.
  void waitUntilIdle();
  // Writes waiting or under way.
  size_t pending() const;
  // Writes that failed so far (each one is logged).
  size_t failures() const;
  // Writes that began so far (each went to the disk or failed).
  size_t writesBegun() const;

  // Tests: called on the writer's thread with the path before each write begins (null: nothing).
  // A hook that blocks holds the writer there; nothing else waits for it but the callers of
  // writeAndWait and waitUntilIdle.
  void setBeforeWriteHookForTesting(std::function<void(const std::string& path)> hook);

 private:
  struct Waiter {
    bool done = false;
    bool ok = false;
  };
  struct Job {
    std::string path;
    std::string bytes;
    std::string what;
    std::vector<std::shared_ptr<Waiter>> waiters;
  };

  std::shared_ptr<Waiter> queue(const std::string& path, std::string bytes, std::string what, bool wait);
  void run();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;  // a job came, or the writer is to stop
  std::condition_variable m_done;  // a job finished
  std::deque<Job> m_jobs;
  bool m_bBusy = false;
  bool m_bStop = false;
  size_t m_nFailures = 0;
  size_t m_nBegun = 0;
  std::function<void(const std::string&)> m_hook;
  std::thread m_thread;
  long m_nThreadPid = 0;  // the process the thread runs in (a forked child has none)
};

}  // namespace engine
