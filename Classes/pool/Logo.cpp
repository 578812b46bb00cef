#include "pool/Logo.h"

namespace vantelo {

engine::Scene* Logo::scene() {
  engine::Scene* s = engine::Scene::create();
  if (Logo* layer = create()) s->addChild(layer);
  return s;
}

Logo* Logo::create() { return engine::createRef<Logo>(); }

Logo::Logo() { schedule(&Logo::timer, 1.0f); }

Logo::~Logo() { unschedule(&Logo::timer); }

bool Logo::init() {
  if (!QdLayer::init()) return false;
  setName("Logo");
  return true;
}

void Logo::timer(float) { ++m_nTick; }

}  // namespace vantelo
