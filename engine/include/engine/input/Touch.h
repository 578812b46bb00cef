#pragma once
// One finger on the screen, in design coordinates (y up).
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Touch : public Ref {
 public:
  Touch() = default;
  int getID() const { return m_nId; }
  Vec2 getLocation() const { return m_point; }
  Vec2 getPreviousLocation() const { return m_prevPoint; }
  Vec2 getStartLocation() const { return m_startPoint; }
  Vec2 getDelta() const { return m_point - m_prevPoint; }

  void setTouchInfo(int id, const Vec2& point) {
    m_nId = id;
    m_prevPoint = m_point;
    m_point = point;
    if (!m_bStarted) {
      m_startPoint = point;
      m_prevPoint = point;
      m_bStarted = true;
    }
  }

 private:
  int m_nId = 0;
  Vec2 m_point;
  Vec2 m_prevPoint;
  Vec2 m_startPoint;
  bool m_bStarted = false;
};

// Placeholder argument of the touch handlers; carries nothing today.
class Event {};

}  // namespace engine
