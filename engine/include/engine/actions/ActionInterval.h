#pragma once
// Actions that run over a duration of virtual time. Each step adds the frame's dt to the elapsed
// time; an action is done once its whole duration has passed (within a microsecond, so that N frames
// of 1/N s end a 1 s action on the Nth frame) and its last update is exactly t = 1, which puts the
// target exactly on the end value.
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"

namespace engine {

// Slack when comparing accumulated frame times with durations.
constexpr double kActionTimeEpsilon = 1e-6;

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return m_fDuration; }
  void setDuration(float d) { m_fDuration = d; }

 protected:
  float m_fDuration = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  void startWithTarget(Node* target) override;
  bool isDone() const override;
  void step(float dt) override;
  double getElapsed() const { return m_dElapsed; }

 protected:
  double m_dElapsed = 0;
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 m_delta;
  Vec2 m_start;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Vec2 m_end;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float m_fStartX = 1, m_fStartY = 1;
  float m_fEndX = 1, m_fEndY = 1;
};

class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float scale);
  static ScaleBy* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;

 private:
  float m_fFactorX = 1, m_fFactorY = 1;
};

class RotateTo : public ActionInterval {
 public:
  // Turns the short way round to `degrees` (clockwise positive).
  static RotateTo* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float m_fDest = 0, m_fStart = 0, m_fDiff = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float m_fAngle = 0, m_fStart = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t m_from = 255, m_to = 255;
};

// From fully transparent to opaque.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  void startWithTarget(Node* target) override;
};

// From opaque to fully transparent.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  void startWithTarget(Node* target) override;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Color3B m_from, m_to;
};

class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  int16_t m_dr = 0, m_dg = 0, m_db = 0;
  Color3B m_from;
};

// Hides and shows the target `times` times; its visibility is restored when the action ends.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, unsigned times);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;

 private:
  unsigned m_nTimes = 1;
  bool m_bOriginalVisible = true;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  void update(float) override {}
};

// Runs its actions one after another.
class Sequence : public ActionInterval {
 public:
  static Sequence* createWithArray(const std::vector<FiniteTimeAction*>& actions);
  // Null arguments are skipped, so a list may end with nullptr.
  template <class... A>
  static Sequence* create(A... actions) {
    return createWithArray(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return createWithArray({a, b}); }
  ~Sequence() override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;

 private:
  std::vector<FiniteTimeAction*> m_actions;  // retained
  std::vector<double> m_starts;
  size_t m_nCurrent = 0;
  bool m_bCurrentStarted = false;
};

// Runs its actions side by side; it lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static Spawn* createWithArray(const std::vector<FiniteTimeAction*>& actions);
  template <class... A>
  static Spawn* create(A... actions) {
    return createWithArray(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  ~Spawn() override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;

 private:
  std::vector<FiniteTimeAction*> m_actions;
  std::vector<bool> m_finished;
};

class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;

 private:
  RefPtr<FiniteTimeAction> m_pInner;
  unsigned m_nTimes = 1;
  unsigned m_nDone = 0;
  bool m_bInnerRunning = false;
};

// Runs an interval action again and again; time left over at the end of a pass goes to the next.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;
  ActionInterval* getInnerAction() const { return m_pInner; }

 private:
  RefPtr<ActionInterval> m_pInner;
};

}  // namespace engine
