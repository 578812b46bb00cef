/*
 * Counts references by hand: the release that brings the count to zero deletes the object. An
 * autoreleased object gives up one reference when the shared pool is next cleared.
 */
#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
  assert(m_refCount > 0);
  ++m_refCount;
}

void Ref::release() {
  assert(m_refCount > 0);
  if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::addObject(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::clear() {
  std::vector<Ref*> draining;
  // Destructors may autorelease further objects; those go into the emptied list and wait for the
  // next clear().
  draining.swap(m_objects);
  for (Ref* obj : draining) obj->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
