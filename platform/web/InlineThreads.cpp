// Threads of a page that runs on one thread (the web build without shared memory): a thread the
// game starts runs to its end at once, on the page's thread, before pthread_create returns, and
// joining it hands back its result. The game's only such threads are the computer's search (its
// hand then finds the search done at its next frame, so the decision takes its time within one
// frame and its shot is the one the threaded page finds for the same seed: the search's choice
// does not depend on its thread count) and the search's workers, of which a one-core page makes
// none. A thread that waits for another could not work this way; none of the game's does.
#include <pthread.h>

#include <cerrno>
#include <cstdlib>

namespace {
struct InlineThread {
  void* result = nullptr;
  bool detached = false;
};
}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*), void* arg) {
  auto* t = new InlineThread();
  t->result = start(arg);
  *thread = reinterpret_cast<pthread_t>(t);
  return 0;
}

int pthread_join(pthread_t thread, void** result) {
  auto* t = reinterpret_cast<InlineThread*>(thread);
  if (!t || t->detached) return EINVAL;
  if (result) *result = t->result;
  delete t;
  return 0;
}

int pthread_detach(pthread_t thread) {
  auto* t = reinterpret_cast<InlineThread*>(thread);
  if (!t) return EINVAL;
  delete t;
  return 0;
}

}  // extern "C"
