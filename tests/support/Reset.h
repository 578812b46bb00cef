#pragma once
// Every singleton of the engine and the game back to the state a new process finds: no application,
// director, managers, caches, host or hooks, the files pointing at their defaults and the log at
// standard error. Tests run many "processes" in one; the fixture calls this around each test and
// benchmarks around their runs. Whether a GL context is current stays with whoever owns the context
// (an offscreen surface, a window): a reset never takes it away from under a drawing test.

namespace caromtest {

void resetSingletons();

}  // namespace caromtest
