/*
 * Drives many counters from one repeating scheduler job. addProgressTimer appends a record, and
 * each step advances the records, calls the step callback for a changed value and the finish
 * callback at the end, then deletes finished records. init must run before counters can be added;
 * destroy ends the job and gives up the reference that init took.
 */
#include "ui/ProgressTimerProc.h"

#include <cfloat>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace {
const char* const kStepKey = "ProgressTimerProc::step";
const float kStepInterval = 1.0f / 60.0f;
}  // namespace

ProgressTimerProc* ProgressTimerProc::create() { return engine::createRef<ProgressTimerProc>(); }

ProgressTimerProc::ProgressTimerProc() : m_pList(nullptr), m_bDestroyed(false), m_bScheduled(false) {}

ProgressTimerProc::~ProgressTimerProc() {
  if (m_bScheduled) engine::Director::getInstance()->getScheduler()->unschedule(kStepKey, this);
  if (m_pList) {
    for (_ProgressTimerProcData* data : *m_pList) delete data;
    delete m_pList;
    m_pList = nullptr;
  }
}

bool ProgressTimerProc::init() {
  m_pList = new std::list<_ProgressTimerProcData*>();
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { step(dt); }, this, kStepKey,
                                                            kStepInterval, engine::kRepeatForever, 0.0f, false);
  m_bScheduled = true;
  // This is the reference destroy() releases; without it the object could go while counters still
  // run.
  retain();
  return true;
}

void ProgressTimerProc::addProgressTimer(float duration, int64_t from, int64_t to, engine::Node* node,
                                         engine::Ref* finishTarget, SEL_ProgressTimerHandler finishCallback,
                                         engine::Ref* stepTarget, SEL_ProgressTimerHandler stepCallback) {
  if (!m_pList) return;
  _ProgressTimerProcData* data = new _ProgressTimerProcData();
  data->elapsed = 0.0f;
  // A zero duration would divide by zero below; the smallest step finishes it on the first tick.
  data->duration = duration == 0.0f ? FLT_EPSILON : duration;
  data->from = from;
  data->to = to;
  data->current = from;
  // Equal ends count as descending; the value then never changes, so only the finish callback
  // fires, once the time is up.
  data->ascending = from < to;
  data->finishTarget = finishTarget;
  data->finishCallback = finishCallback;
  data->stepTarget = stepTarget;
  data->stepCallback = stepCallback;
  data->node = node;
  m_pList->push_back(data);
}

void ProgressTimerProc::destroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  if (m_bScheduled) {
    engine::Director::getInstance()->getScheduler()->unschedule(kStepKey, this);
    m_bScheduled = false;
  }
  // May delete this object, so it has to stay the last statement.
  release();
}

void ProgressTimerProc::step(float dt) {
  if (!m_pList || m_pList->empty() || m_bDestroyed) return;

  // A callback may call destroy(); stay alive until this pass is over.
  retain();
  std::vector<_ProgressTimerProcData*> finished;
  // Entries added by a callback join the list at its end and run in this same pass.
  for (auto it = m_pList->begin(); it != m_pList->end() && !m_bDestroyed; ++it) {
    _ProgressTimerProcData* data = *it;
    data->elapsed += dt;
    if (data->elapsed < data->duration) {
      const double rate = static_cast<double>(data->to - data->from) / data->duration;
      // The cast drops the fraction: 0 to 100 over 2 seconds has rate 50, so 0.51 seconds gives
      // 25.
      const int64_t v = data->from + static_cast<int64_t>(rate * data->elapsed);
      if (v == data->current) continue;
      data->current = v;
      // False when rounding has already reached the end value; the counter then falls through and
      // finishes early.
      if ((data->ascending && v < data->to) || (!data->ascending && v > data->to)) {
        if (data->stepTarget && data->stepCallback) (data->stepTarget->*data->stepCallback)(data->node, &data->current);
        continue;
      }
    }
    data->current = data->to;
    if (data->finishTarget && data->finishCallback)
      (data->finishTarget->*data->finishCallback)(data->node, &data->current);
    // Deleted after the walk, since removing the record here would invalidate the iterator;
    // getCount() still includes it during callbacks.
    finished.push_back(data);
  }
  for (_ProgressTimerProcData* data : finished) {
    m_pList->remove(data);
    delete data;
  }
  release();
}
