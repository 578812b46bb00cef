#pragma once
// A fixed sequence of shots whose outcome is written out bit for bit, so that runs in one
// process, in separate processes and with or without a listener can be compared.
#include <string>

namespace pooltest {

// Plays a full-power break with spin through a bonus target, then two more shots, and returns
// the hex bit patterns of every ball position and velocity, the hit lists and the results.
std::string replayShots(bool withListener);

}  // namespace pooltest
