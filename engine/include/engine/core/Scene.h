#pragma once
#include "engine/core/Node.h"

namespace engine {

// Root of a running tree. Its anchor sits at the middle but it is placed by its corner.
class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  // Transition scenes wrap two scenes; the director treats them specially.
  virtual bool isTransition() const { return false; }
};

}  // namespace engine
