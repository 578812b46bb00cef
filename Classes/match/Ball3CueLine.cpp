/*
 * Leaves the drawing of the line to the cue; while no cue is set, only the node itself draws.
 */
#include "match/Ball3CueLine.h"

#include "match/Ball3GameCue.h"

namespace vantelo {

Ball3CueLine* Ball3CueLine::create() {
  Ball3CueLine* line = new Ball3CueLine();
  if (line->init()) {
    line->autorelease();
    return line;
  }
  delete line;
  return nullptr;
}

void Ball3CueLine::draw() {
  Node::draw();
  if (m_pCue) m_pCue->drawCueLine();
}

}  // namespace vantelo
