#pragma once

#include <cstdint>
#include <list>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

// Called with the caller's node and the value (step: each new value before the end; finish: the end).
typedef void (engine::Ref::*SEL_ProgressTimerHandler)(engine::Node* node, int64_t* value);
#define progresstimer_selector(_SELECTOR) static_cast<SEL_ProgressTimerHandler>(&_SELECTOR)

// One counting value.
struct _ProgressTimerProcData {
  float elapsed;
  float duration;
  int64_t from;
  int64_t to;
  int64_t current;  // the value last reported
  bool ascending;
  engine::Ref* finishTarget;
  SEL_ProgressTimerHandler finishCallback;
  engine::Ref* stepTarget;
  SEL_ProgressTimerHandler stepCallback;
  engine::Node* node;  // handed to both callbacks, not owned
};

// Counts 64-bit values from a start to an end over a time, on the engine's scheduler at 60 Hz.
// It keeps itself alive from create() until destroy().
class ProgressTimerProc : public engine::Ref {
 public:
  static ProgressTimerProc* create();

  ProgressTimerProc();
  ~ProgressTimerProc() override;
  bool init();

  void addProgressTimer(float duration, int64_t from, int64_t to, engine::Node* node, engine::Ref* finishTarget,
                        SEL_ProgressTimerHandler finishCallback, engine::Ref* stepTarget,
                        SEL_ProgressTimerHandler stepCallback);
  void destroy();

  virtual void step(float dt);

  size_t getCount() const { return m_pList ? m_pList->size() : 0; }

 private:
  std::list<_ProgressTimerProcData*>* m_pList;
  bool m_bDestroyed;
  bool m_bScheduled;
};
