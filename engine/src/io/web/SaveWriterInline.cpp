// The save writer of a page that runs on one thread (the web build without shared memory): there
// is no thread to hand the bytes to, so each write is done when it is asked for, on the caller's
// thread, with writeFileAtomically as the writer thread does it. The order of the writes, the count
// of those begun and failed, the hook and the log line are the threaded writer's.
#include <utility>

#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
// The writer thread's own fields (its stop flag, its process) have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "engine/io/SaveWriter.h"

namespace engine {

SaveWriter& SaveWriter::shared() {
  static SaveWriter* writer = new SaveWriter();
  return *writer;
}

SaveWriter::SaveWriter() = default;
SaveWriter::~SaveWriter() = default;

std::shared_ptr<SaveWriter::Waiter> SaveWriter::queue(const std::string& path, std::string bytes, std::string what,
                                                      bool wait) {
  std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(Job{path, std::move(bytes), std::move(what), {waiter}});
  }
  run();
  return wait ? waiter : nullptr;
}

void SaveWriter::write(const std::string& path, std::string bytes, std::string what) {
  queue(path, std::move(bytes), std::move(what), false);
}

bool SaveWriter::writeAndWait(const std::string& path, std::string bytes, std::string what) {
  return queue(path, std::move(bytes), std::move(what), true)->ok;
}

void SaveWriter::waitUntilIdle() {}

size_t SaveWriter::pending() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_jobs.size() + (m_bBusy ? 1 : 0);
}

size_t SaveWriter::failures() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nFailures;
}

size_t SaveWriter::writesBegun() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nBegun;
}

void SaveWriter::setBeforeWriteHookForTesting(std::function<void(const std::string& path)> hook) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hook = std::move(hook);
}

// Writes what was queued, oldest first (a write asked for from inside the hook goes after it).
void SaveWriter::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_bBusy) return;
  while (!m_jobs.empty()) {
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_bBusy = true;
    ++m_nBegun;
    std::function<void(const std::string&)> hook = m_hook;
    lock.unlock();
    if (hook) hook(job.path);
    const bool ok = writeFileAtomically(job.path, job.bytes);
    if (!ok) log("SaveWriter: %s could not be written", job.what.empty() ? job.path.c_str() : job.what.c_str());
    lock.lock();
    if (!ok) ++m_nFailures;
    for (const std::shared_ptr<Waiter>& w : job.waiters) {
      w->done = true;
      w->ok = ok;
    }
    m_bBusy = false;
  }
}

}  // namespace engine
