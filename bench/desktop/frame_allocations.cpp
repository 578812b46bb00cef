// Linked into a copy of the runner (ferrolin_frame_allocations): counts the C++ heap allocations
// (operator new: the game, the engine and the C++ libraries; not the C libraries under them, SDL,
// Mesa, Pango) that the engine thread makes in each frame, by the phase the play scene's match was in
// at the frame's start, and where the allocations of the scatter and the aiming frames come from.
// An allocation made inside a system library (the GL driver's shader compiler, the window system)
// is counted apart, by library; the rest are the game's own. The report goes to standard error when the runner exits.
//
//   xvfb-run -a -s "-screen 0 600x900x24" build/ferrolin_frame_allocations --resources build/res
//       --writable /tmp/fa --frame 480x800 --frames 3600 --demo --demo-games t4,s3 --seed 1
//
// The first 10 frames of each phase are left out (a phase's first frames make what it shows), and
// the frame that ends a phase (the shot that ends the aiming, the end of the scatter with the start
// announcement) is counted apart: it makes what the next phase shows.
// FERROLIN_ALLOCATION_STACKS=N prints the N commonest whole stacks of each kind of allocation too,
// with names demangled (addr2line on the offsets gives the lines).
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "match/Ball3GameManager.h"
#include "scene/Ball3PlayScene.h"

namespace {

enum Phase { kOther = 0, kScatter = 1, kAim = 2 };
constexpr int kWarmupFrames = 10;
constexpr int kDepth = 24;
constexpr size_t kMaxSamples = 50000;

struct Sample {
  void* frames[kDepth];
  int depth;
  unsigned frame;  // the probe's count of frames when it was made
  Phase phase;
};
constexpr size_t kMaxEndings = 4096;

// Fixed storage: the hook must not allocate.
Sample g_samples[kMaxSamples];
size_t g_nSamples = 0;
std::thread::id g_engineThread;
Phase g_phase = kOther;
int g_phaseFrames = 0;
unsigned long long g_lastCount = 0;
bool g_started = false;
std::vector<unsigned long long>* g_perFrame[3];
// The frames that ended their phase, by the probe's count, and their allocations.
unsigned g_endings[kMaxEndings];
size_t g_nEndings = 0;
std::vector<unsigned long long>* g_perEnding[3];

void probe();
extern unsigned g_nProbes, g_nPosts, g_nPhase[3];
unsigned g_probedFrame = 0;
thread_local bool t_inHook = false;

void onAllocation(std::size_t) {
  if (std::this_thread::get_id() != g_engineThread || t_inHook) return;
  t_inHook = true;
  // The probe runs at the start of every frame; a director made (or remade) without it gets it.
  const engine::Director* d = engine::Director::current();
  if (d && d->getTotalFrames() > g_probedFrame + 2) {
    g_probedFrame = d->getTotalFrames();
    g_started = false;
    ++g_nPosts;
    engine::Director::runOnNextFrame(probe);
  }
  if (g_phase != kOther && g_phaseFrames >= kWarmupFrames && g_nSamples < kMaxSamples) {
    Sample& s = g_samples[g_nSamples++];
    s.depth = backtrace(s.frames, kDepth);
    s.frame = g_nProbes;
    s.phase = g_phase;
  }
  t_inHook = false;
}

Phase phaseNow() {
  engine::Director* d = engine::Director::current();
  engine::Scene* scene = d ? d->getRunningScene() : nullptr;
  if (!scene) return kOther;
  for (engine::Node* child : scene->getChildren()) {
    auto* play = dynamic_cast<vantelo::Ball3PlayScene*>(child);
    if (!play || !play->getGameManager()) continue;
    const vantelo::GameSt st = play->getGameManager()->getState();
    if (st == vantelo::GAMEST_OPENING) return kScatter;
    if (st == vantelo::GAMEST_AIM) return kAim;
  }
  return kOther;
}

void probe() {
  t_inHook = true;
  if (const engine::Director* d = engine::Director::current()) g_probedFrame = d->getTotalFrames();
  const unsigned long long now = benchsupport::threadAllocations();
  const Phase p = phaseNow();
  if (g_started && g_phaseFrames >= kWarmupFrames) {
    // The frame that just ended, in the phase it began in; apart if the phase ended with it.
    const bool ending = p != g_phase;
    (ending ? g_perEnding : g_perFrame)[g_phase]->push_back(now - g_lastCount);
    if (ending && g_nEndings < kMaxEndings) g_endings[g_nEndings++] = g_nProbes;
  }
  g_started = true;
  ++g_nProbes;
  ++g_nPhase[p];
  g_phaseFrames = p == g_phase ? g_phaseFrames + 1 : 0;
  g_phase = p;
  // Counted after the probe's own work, so that its allocations stay out of the figures.
  engine::Director::runOnNextFrame(probe);
  g_lastCount = benchsupport::threadAllocations();
  t_inHook = false;
}

// The system libraries whose own work may allocate under a call of ours: the GL driver (its shader
// compiler is C++), the window system, text shaping. Their allocations are not the game's.
constexpr const char* kSystemLibraries[] = {"libGL",       "libEGL",   "libgallium", "_dri.so",     "libLLVM",
                                            "libglapi",    "libSDL2",  "libpango",   "libharfbuzz", "libfontconfig",
                                            "libfreetype", "libX11",   "libxcb",     "libasound",   "libpulse",
                                            "libdrm",      "libvulkan"};

// The system library a sample's allocation was made in (the first such frame above operator new),
// or empty when the game made it.
std::string systemLibraryOf(const Sample& s) {
  for (int i = 2; i < s.depth; ++i) {
    Dl_info info{};
    if (!dladdr(static_cast<char*>(s.frames[i]) - 1, &info) || !info.dli_fname) return "code outside any library";
    for (const char* lib : kSystemLibraries)
      if (std::strstr(info.dli_fname, lib)) {
        const char* slash = std::strrchr(info.dli_fname, '/');
        return slash ? slash + 1 : info.dli_fname;
      }
  }
  return std::string();
}

// The first frame of our own code in a sample, and the one that called it; "system: ..." when the
// allocation was made inside a system library.
std::string site(const Sample& s) {
  if (const std::string lib = systemLibraryOf(s); !lib.empty()) return "system: " + lib;
  char** names = backtrace_symbols(s.frames, s.depth);
  if (!names) return "?";
  std::string out;
  int own = 0;
  for (int i = 2; i < s.depth && own < 2; ++i) {  // past the hook and operator new
    const std::string n = names[i];
    const bool ours = n.find("vantelo") != std::string::npos || n.find("6engine") != std::string::npos ||
                      n.find("Desktop") != std::string::npos || n.find("HostOverlay") != std::string::npos ||
                      n.find("Native") != std::string::npos || n.find("QdLayer") != std::string::npos ||
                      n.find("CCPop") != std::string::npos || n.find("CCTouch") != std::string::npos;
    if (!ours) continue;
    const size_t open = n.find('('), plus = n.find('+', open);
    out += (own ? " <- " : "") + n.substr(open + 1, plus - open - 1);
    ++own;
  }
  std::free(names);
  return out.empty() ? "(outside our code)" : out;
}

// A return address as "name+0x12 (library)", demangled; "library+0x1234" when the library does not
// say which function it lies in (addr2line -e on the library and the offset does).
std::string frameName(void* pc) {
  Dl_info info{};
  if (!dladdr(static_cast<char*>(pc) - 1, &info) || !info.dli_fname) {
    char out[32];
    std::snprintf(out, sizeof out, "%p (no library)", pc);
    return out;
  }
  const char* slash = std::strrchr(info.dli_fname, '/');
  const std::string file = slash ? slash + 1 : info.dli_fname;
  char offset[32];
  if (!info.dli_sname) {
    std::snprintf(offset, sizeof offset, "+0x%tx", static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase));
    return file + offset;
  }
  int status = 0;
  char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string out = name && status == 0 ? name : info.dli_sname;
  std::free(name);
  // Template-heavy names say little past their first part.
  if (out.size() > 160) out = out.substr(0, 157) + "...";
  std::snprintf(offset, sizeof offset, "+0x%tx", static_cast<char*>(pc) - static_cast<char*>(info.dli_saddr));
  return out + offset + " (" + file + ")";
}

unsigned g_nProbes = 0, g_nPosts = 0, g_nPhase[3] = {0, 0, 0};

bool isEnding(unsigned frame) { return std::find(g_endings, g_endings + g_nEndings, frame) != g_endings + g_nEndings; }

// What a sample is: the game's own or a system library's, on a frame within its phase or on the
// frame that ended the phase.
enum Kind { kOwnWithin = 0, kOwnEnding = 1, kSystemWithin = 2, kSystemEnding = 3 };
constexpr int kKinds = 4;
const char* const kKindNames[kKinds] = {
    "the game's own, within the phase", "the game's own, on the frame that ends the phase",
    "inside a system library, within the phase", "inside a system library, on the frame that ends the phase"};

// The commonest whole stacks of each kind of allocation on the frames counted.
void printStacks(const std::vector<Kind>& kinds, int most) {
  for (int k = 0; k < kKinds; ++k) {
    std::map<std::vector<void*>, std::pair<int, int>> stacks;  // by phase: scatter, aiming
    for (size_t i = 0; i < g_nSamples; ++i) {
      const Sample& s = g_samples[i];
      if (kinds[i] != k) continue;
      std::pair<int, int>& n = stacks[std::vector<void*>(s.frames + 2, s.frames + s.depth)];
      ++(s.phase == kScatter ? n.first : n.second);
    }
    if (stacks.empty()) continue;
    std::fprintf(stderr, "stacks of the allocations %s:\n", kKindNames[k]);
    std::vector<std::pair<int, const std::pair<const std::vector<void*>, std::pair<int, int>>*>> order;
    for (const auto& s : stacks) order.emplace_back(s.second.first + s.second.second, &s);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < order.size() && static_cast<int>(i) < most; ++i) {
      const auto& [frames, counts] = *order[i].second;
      std::fprintf(stderr, "stack %zu: %d scatter, %d aiming\n", i + 1, counts.first, counts.second);
      for (void* pc : frames) std::fprintf(stderr, "    %s\n", frameName(pc).c_str());
    }
  }
}

void report() {
  benchsupport::setAllocationHook(nullptr);
  std::fprintf(stderr, "probe: %u runs, %u starts, frames by phase %u/%u/%u\n", g_nProbes, g_nPosts, g_nPhase[0],
               g_nPhase[1], g_nPhase[2]);
  const char* names[3] = {"other", "scatter", "aiming"};
  const char* endings[3] = {"", "the end of the scatter, with the start announcement", "the shot"};
  for (int p = 1; p < 3; ++p) {
    std::vector<unsigned long long>& v = *g_perFrame[p];
    if (v.empty()) {
      std::fprintf(stderr, "allocations per frame, %s: no frames\n", names[p]);
      continue;
    }
    std::sort(v.begin(), v.end());
    unsigned long long total = 0;
    for (unsigned long long n : v) total += n;
    std::fprintf(stderr, "allocations per frame, %s: %zu frames, median %llu, max %llu, mean %.2f\n", names[p],
                 v.size(), v[v.size() / 2], v.back(), static_cast<double>(total) / static_cast<double>(v.size()));
  }
  // Those made after the last frame the probe closed are the runner's shutdown, not a frame's.
  const size_t taken = g_nSamples;
  g_nSamples = static_cast<size_t>(
      std::remove_if(g_samples, g_samples + g_nSamples, [](const Sample& s) { return s.frame == g_nProbes; }) -
      g_samples);
  if (taken != g_nSamples)
    std::fprintf(stderr, "left out: %zu allocations after the last frame (the runner's shutdown)\n",
                 taken - g_nSamples);
  std::map<std::string, int> sites;
  std::vector<Kind> kinds(g_nSamples);
  std::map<unsigned, int> byFrame[3][kKinds];  // by phase and kind: allocations of each frame with some
  std::map<std::string, int> byLibrary[3][2];  // by phase, within it or on its end
  for (size_t i = 0; i < g_nSamples; ++i) {
    const Sample& s = g_samples[i];
    const std::string where = site(s);
    ++sites[where];
    const bool system = where.rfind("system:", 0) == 0;
    const bool ending = isEnding(s.frame);
    kinds[i] = static_cast<Kind>((system ? 2 : 0) + (ending ? 1 : 0));
    ++byFrame[s.phase][kinds[i]][s.frame];
    if (system) ++byLibrary[s.phase][ending][where.substr(8)];
  }
  auto sum = [](const std::map<unsigned, int>& frames, int& most) {
    int total = 0;
    most = 0;
    for (const auto& f : frames) {
      most = std::max(most, f.second);
      total += f.second;
    }
    return total;
  };
  for (int p = 1; p < 3; ++p) {
    int most = 0;
    const size_t frames = g_perFrame[p]->size();
    int total = sum(byFrame[p][kOwnWithin], most);
    std::fprintf(stderr, "the game's own, %s: %d in %zu frames (%zu frames with none), at most %d in a frame\n",
                 names[p], total, frames, frames - byFrame[p][kOwnWithin].size(), most);
    const size_t ends = g_perEnding[p]->size();
    total = sum(byFrame[p][kOwnEnding], most);
    std::fprintf(stderr, "  on the %zu frames that end it (%s): %d, at most %d in a frame\n", ends, endings[p], total,
                 most);
    for (int ending = 0; ending < 2; ++ending) {
      std::string libs;
      for (const auto& l : byLibrary[p][ending])
        libs += (libs.empty() ? "" : ", ") + l.first + " " + std::to_string(l.second);
      const std::map<unsigned, int>& sys = byFrame[p][ending ? kSystemEnding : kSystemWithin];
      total = sum(sys, most);
      std::fprintf(stderr, "  inside system libraries, %s: %d in %zu frames, at most %d in a frame%s%s\n",
                   ending ? "on the frames that end it" : "within it", total, sys.size(), most,
                   libs.empty() ? "" : ": ", libs.c_str());
    }
  }
  std::vector<std::pair<int, std::string>> byCount;
  for (const auto& s : sites) byCount.emplace_back(s.second, s.first);
  std::sort(byCount.rbegin(), byCount.rend());
  for (size_t i = 0; i < byCount.size() && i < 15; ++i)
    std::fprintf(stderr, "  %6d  %s\n", byCount[i].first, byCount[i].second.c_str());
  if (const char* env = std::getenv("FERROLIN_ALLOCATION_STACKS")) printStacks(kinds, std::atoi(env));
}

struct Install {
  Install() {
    for (auto& v : g_perFrame) v = new std::vector<unsigned long long>();
    for (auto* v : g_perFrame) v->reserve(1 << 16);
    for (auto& v : g_perEnding) v = new std::vector<unsigned long long>();
    for (auto* v : g_perEnding) v->reserve(kMaxEndings);
    g_engineThread = std::this_thread::get_id();
    benchsupport::setAllocationHook(onAllocation);
    std::atexit(report);
  }
} g_install;

}  // namespace
