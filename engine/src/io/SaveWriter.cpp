#include "engine/io/SaveWriter.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"

namespace engine {

SaveWriter& SaveWriter::shared() {
  // Never destroyed: a late caller (a static destructor, a host thread) still finds it. The exit
  // handler writes what waits before the process goes.
  static SaveWriter* writer = [] {
    auto* w = new SaveWriter();
    std::atexit([] { SaveWriter::shared().waitUntilIdle(); });
    return w;
  }();
  return *writer;
}

SaveWriter::SaveWriter() = default;

SaveWriter::~SaveWriter() {
  waitUntilIdle();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) {
    if (m_nThreadPid == static_cast<long>(::getpid()))
      m_thread.join();
    else
      m_thread.detach();  // made before a fork: it runs in the parent only
  }
}

std::shared_ptr<SaveWriter::Waiter> SaveWriter::queue(const std::string& path, std::string bytes, std::string what,
                                                      bool wait) {
  std::shared_ptr<Waiter> waiter = wait ? std::make_shared<Waiter>() : nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const long pid = static_cast<long>(::getpid());
    if (m_thread.joinable() && m_nThreadPid != pid) {
      // A forked child: the thread stayed in the parent, with whatever it was writing.
      m_thread.detach();
      m_bBusy = false;
    }
    if (!m_thread.joinable()) {
      m_nThreadPid = pid;
      m_thread = std::thread([this] { run(); });
    }
    Job job{path, std::move(bytes), std::move(what), {}};
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
      if (it->path != path) continue;
      // Not begun yet: the new bytes take its place, and whoever waits for it waits for them.
      job.waiters = std::move(it->waiters);
      m_jobs.erase(it);
      break;
    }
    if (waiter) job.waiters.push_back(waiter);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
  return waiter;
}

void SaveWriter::write(const std::string& path, std::string bytes, std::string what) {
  queue(path, std::move(bytes), std::move(what), false);
}

bool SaveWriter::writeAndWait(const std::string& path, std::string bytes, std::string what) {
  std::shared_ptr<Waiter> waiter = queue(path, std::move(bytes), std::move(what), true);
  std::unique_lock<std::mutex> lock(m_mutex);
  m_done.wait(lock, [&] { return waiter->done; });
  return waiter->ok;
}

void SaveWriter::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_thread.joinable() && m_nThreadPid != static_cast<long>(::getpid())) return;  // nobody writes here
  m_done.wait(lock, [&] { return m_jobs.empty() && !m_bBusy; });
}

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

void SaveWriter::run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_bStop || !m_jobs.empty(); });
    if (m_jobs.empty()) return;  // stopping, and nothing waits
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
    m_done.notify_all();
  }
}

}  // namespace engine
