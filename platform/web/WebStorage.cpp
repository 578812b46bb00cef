/*
 * Compares the save writer's count of begun writes with the last one seen, so a burst of writes
 * ends in one sync.
 */
#include "platform/web/WebStorage.h"

#include <cstddef>

#include "engine/io/SaveWriter.h"

// The page's side of these: host_library.js.
extern "C" {
void ferrolin_storage_sync();
}

namespace webstorage {

namespace {
size_t g_writesSeen = 0;
}

void sync() { ferrolin_storage_sync(); }

void tick() {
  engine::SaveWriter& writer = engine::SaveWriter::shared();
  // Read before pending(): a write begun in between still differs from g_writesSeen next tick.
  const size_t begun = writer.writesBegun();
  if (begun != g_writesSeen && writer.pending() == 0) {
    g_writesSeen = begun;
    sync();
  }
}

}  // namespace webstorage
