// Linked into a copy of the runner (ferrolin_frame_allocations): counts the C++ heap allocations
// (operator new: the game, the engine and the C++ libraries; not the C libraries under them, SDL,
// Mesa, Pango) that the engine thread makes in each frame, by the phase the play scene's match was in
// at the frame's start, and where the allocations of the scatter and the aiming frames come from.
// The report goes to standard error when the runner exits.
//
//   xvfb-run -a -s "-screen 0 600x900x24" build/ferrolin_frame_allocations --resources build/res
//       --writable /tmp/fa --frame 480x800 --frames 3600 --demo --demo-games t4,s3 --seed 1
//
// The first 10 frames of each phase are left out (a phase's first frames make what it shows).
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
constexpr int kDepth = 14;
constexpr size_t kMaxSamples = 50000;

struct Sample {
  void* frames[kDepth];
  int depth;
  unsigned frame;  // the director's frame it was made in
  Phase phase;
};

// Fixed storage: the hook must not allocate.
Sample g_samples[kMaxSamples];
size_t g_nSamples = 0;
std::thread::id g_engineThread;
Phase g_phase = kOther;
int g_phaseFrames = 0;
unsigned long long g_lastCount = 0;
bool g_started = false;
std::vector<unsigned long long>* g_perFrame[3];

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
    s.frame = d ? d->getTotalFrames() : 0;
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
  if (g_started) {
    // The frame that just ended, in the phase it began in.
    if (g_phaseFrames >= kWarmupFrames) g_perFrame[g_phase]->push_back(now - g_lastCount);
  }
  g_started = true;
  const Phase p = phaseNow();
  ++g_nProbes;
  ++g_nPhase[p];
  g_phaseFrames = p == g_phase ? g_phaseFrames + 1 : 0;
  g_phase = p;
  // Counted after the probe's own work, so that its allocations stay out of the figures.
  engine::Director::runOnNextFrame(probe);
  g_lastCount = benchsupport::threadAllocations();
  t_inHook = false;
}

// The first frame of our own code in a sample, and the one that called it; "driver: ..." when the
// allocation was made inside the GL driver's compiler (LLVM, under a draw call).
std::string site(const Sample& s) {
  char** names = backtrace_symbols(s.frames, s.depth);
  if (!names) return "?";
  for (int i = 2; i < s.depth; ++i) {
    if (std::strstr(names[i], "llvm") || std::strstr(names[i], "gallivm") || std::strstr(names[i], "swrast")) {
      std::free(names);
      return "driver: the GL driver's shader compiler";
    }
  }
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

unsigned g_nProbes = 0, g_nPosts = 0, g_nPhase[3] = {0, 0, 0};

void report() {
  benchsupport::setAllocationHook(nullptr);
  std::fprintf(stderr, "probe: %u runs, %u starts, frames by phase %u/%u/%u\n", g_nProbes, g_nPosts, g_nPhase[0],
               g_nPhase[1], g_nPhase[2]);
  const char* names[3] = {"other", "scatter", "aiming"};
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
  // The game's own: allocations outside the driver, per frame of each phase.
  std::map<std::string, int> sites;
  std::map<unsigned, int> ownByFrame[3];
  for (size_t i = 0; i < g_nSamples; ++i) {
    const std::string where = site(g_samples[i]);
    ++sites[where];
    if (where.rfind("driver:", 0) != 0) ++ownByFrame[g_samples[i].phase][g_samples[i].frame];
  }
  for (int p = 1; p < 3; ++p) {
    int most = 0, total = 0;
    for (const auto& f : ownByFrame[p]) {
      most = std::max(most, f.second);
      total += f.second;
    }
    const size_t frames = g_perFrame[p]->size();
    std::fprintf(stderr,
                 "the game's own (outside the GL driver), %s: %d in %zu frames (%zu frames with none), "
                 "at most %d in a frame\n",
                 names[p], total, frames, frames - ownByFrame[p].size(), most);
  }
  std::vector<std::pair<int, std::string>> byCount;
  for (const auto& s : sites) byCount.emplace_back(s.second, s.first);
  std::sort(byCount.rbegin(), byCount.rend());
  for (size_t i = 0; i < byCount.size() && i < 15; ++i)
    std::fprintf(stderr, "  %6d  %s\n", byCount[i].first, byCount[i].second.c_str());
}

struct Install {
  Install() {
    for (auto& v : g_perFrame) v = new std::vector<unsigned long long>();
    for (auto* v : g_perFrame) v->reserve(1 << 16);
    g_engineThread = std::this_thread::get_id();
    benchsupport::setAllocationHook(onAllocation);
    std::atexit(report);
  }
} g_install;

}  // namespace
