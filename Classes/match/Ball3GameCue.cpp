/*
 * Places the cue stick, its shadow and a power label by the cue ball of the player on turn, and
 * draws the guide line towards the point aimed at. The aiming methods first put the stick on the
 * ball's centre with setPos and then end in setRotate, which moves it off the ball and asks the
 * manager for the aim's target; setPower repeats that placement with a longer distance. Touches
 * come in through OnClick_Cue, where a drag on the stick builds up power and its release hands the
 * power to the manager. drawCueLine reads the prediction that is stored through the public
 * setters.
 */
#include "match/Ball3GameCue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/DrawPrimitives.h"
#include "engine/render/GLState.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "match/Ball3CueLine.h"
#include "match/Ball3GameBall.h"
#include "match/Ball3GameManager.h"
#include "match/Ball3GamePlayer.h"
#include "match/Ball3MatchView.h"
#include "table/B2Table.h"
#include "table/Ball3GameEngine.h"
#include "table/VecUtils.h"
#include "ui/QdLayer.h"

namespace vantelo {

namespace {

// Pixels per Box2D length unit: body positions are multiplied by it before they meet sprite
// coordinates.
constexpr float kPpm = b2table::PTM_RATIO;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// Sideways pixels of the stick per unit of spin x: a spin of 66 moves it by 14.6, half of
// kBallSize.
constexpr float kSideShift = 14.6f / 66.0f;
// Length in pixels of the guide line when there is no aim point to end it.
constexpr float kLineToNowhere = 949.0f;
const b2Vec2 kShadowOffset(7.0f, -7.0f);
// The power label beside the stick: how far along it from the tip and how far to its side, and
// the part of the screen it stays in (the table's frame: never over the panels above the table or
// the buttons beside it).
constexpr float kLabelAlong = 44.0f;
constexpr float kLabelAside = 22.0f;
constexpr float kLabelMinX = 14.0f;
constexpr float kLabelMaxX = 398.0f;
constexpr float kLabelMinY = 12.0f;
constexpr float kLabelMaxY = 718.0f;
// The power label's text for a power in per cent (0 to 100).
void powerText(int percent, char (&text)[16]) { std::snprintf(text, sizeof text, "%d%%", percent); }
// The shot slider at rest (power gauge coordinates), and its travel at power 100.
constexpr float kSliderRestY = 350.0f;
constexpr float kSliderTravel = 291.0f;

// Falls back on an empty sprite when the picture cannot be made, so init can set up the result
// without a null test. The fallback may have no width, hence the width test before a division.
engine::Sprite* pictureOrEmpty(const char* file) {
  engine::Sprite* s = engine::Sprite::create(file);
  return s ? s : engine::Sprite::create();
}

b2Vec2 toB2(const engine::Vec2& v) { return b2Vec2(v.x, v.y); }

// p + offset turned about p by -r degrees (clockwise r).
b2Vec2 behind(const b2Vec2& p, const b2Vec2& offset, float r) {
  // With offset (29.2, 0) and r = 90 the result lies 29.2 pixels straight below p.
  b2Vec2 q = p + offset;
  utils::rotate_coord(q, p, -static_cast<double>(r) * 3.14159265358979323846 / 180.0);
  return q;
}

}  // namespace

// The new cue is autoreleased, so a caller that keeps it must retain it. When init fails the
// half-built object is deleted and null is returned; the destructor tests each member for that
// case.
Ball3GameCue* Ball3GameCue::create(Ball3GameManager* manager, int cueKind) {
  Ball3GameCue* cue = new Ball3GameCue();
  if (cue->init(manager, cueKind)) {
    cue->autorelease();
    return cue;
  }
  delete cue;
  return nullptr;
}

Ball3GameCue::Ball3GameCue()
    : m_bDragging(false),
      m_aimPoint(0.0f, 0.0f),
      m_fCueBallLineAngle(0.0f),
      m_fObjectLineAngle(0.0f),
      m_nCueKind(0),
      m_nTargetBall(0),
      m_fTargetOverlap(0.0f),
      m_dragPoint(0.0f, 0.0f),
      m_aimDir(0.0f, 0.0f),
      m_fAimAngle(0.0f),
      m_bCueVisible(true),
      m_pCueSprite(nullptr),
      m_pCueShadow(nullptr),
      m_pGhostBall(nullptr),
      m_pObjectLine(nullptr),
      m_pCueBallLine(nullptr),
      m_fPower(0.0f),
      m_spin(0.0f, 0.0f),
      m_spinDrag(0.0f, 0.0f),
      m_pParticle(nullptr),
      m_pManager(nullptr),
      m_pCueLine(nullptr),
      m_pPowerLabel(nullptr) {
  // Made before init runs, and init fails without it. The line keeps a pointer back to this cue,
  // which the destructor clears.
  m_pCueLine = Ball3CueLine::create();
  if (m_pCueLine) {
    m_pCueLine->retain();
    m_pCueLine->setCue(this);
  }
}

Ball3GameCue::~Ball3GameCue() {
  if (m_pCueLine) {
    // Others may still hold the line after this release, so its pointer to the dying cue goes
    // first; the stick's callback below is cleared for the same reason.
    m_pCueLine->setCue(nullptr);
    m_pCueLine->removeFromParentAndCleanup(true);
    m_pCueLine->release();
  }
  if (m_pCueSprite) {
    m_pCueSprite->setCallBack(nullptr, nullptr);
    m_pCueSprite->release();
  }
  if (m_pCueShadow) m_pCueShadow->release();
  if (m_pGhostBall) m_pGhostBall->release();
  if (m_pObjectLine) m_pObjectLine->release();
  if (m_pCueBallLine) m_pCueBallLine->release();
  if (m_pPowerLabel) m_pPowerLabel->release();
}

bool Ball3GameCue::init(Ball3GameManager* manager, int cueKind) {
  if (!Node::init() || !m_pCueLine) return false;
  m_pManager = manager;
  m_nCueKind = cueKind;
  m_pParticle = nullptr;

  m_pCueSprite =
      CCTouchSprite::create("game/cue.png", nullptr, nullptr, this, click_selector(Ball3GameCue::OnClick_Cue));
  // Without the picture the stick still exists as a touch sprite, so the methods that move it can
  // use it without a test.
  if (!m_pCueSprite) {
    m_pCueSprite = CCTouchSprite::create(nullptr, nullptr, nullptr, this, click_selector(Ball3GameCue::OnClick_Cue));
  }
  if (!m_pCueSprite) return false;
  m_pCueSprite->retain();
  m_bDragging = false;

  m_pCueShadow = pictureOrEmpty("game/cue.png");
  m_pCueShadow->retain();
  // The shadow is the stick's own picture in black at opacity 96 of 255.
  m_pCueShadow->setColor(engine::Color3B(0, 0, 0));
  m_pCueShadow->setOpacity(96);
  m_pCueShadow->setAnchorPoint(engine::Vec2(0.0f, 0.5f));

  m_pGhostBall = pictureOrEmpty("game/guide_ball.png");
  m_pGhostBall->retain();
  const float ghostWidth = m_pGhostBall->getContentSize().width;
  // Brings the picture to the ball's diameter: one 58.4 pixels wide gets the scale 0.5.
  if (ghostWidth > 0.0f) m_pGhostBall->setScale(kBallSize / ghostWidth);

  m_pObjectLine = pictureOrEmpty("game/guide_lineY.png");
  m_pObjectLine->retain();
  // Anchored at its right end, so that rotation and setScaleX in drawCueLine keep that end fixed
  // at the point where the line is placed. The other departure line works alike.
  m_pObjectLine->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
  m_pObjectLine->setPosition(0.0f, 0.0f);
  m_pCueBallLine = pictureOrEmpty("game/guide_lineW.png");
  m_pCueBallLine->retain();
  m_pCueBallLine->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
  m_pCueBallLine->setPosition(0.0f, 0.0f);

  // nullptr picks the overload for a ball, which aims at the layer's origin. It needs the stick
  // and the shadow to exist already; the label is still null here, which placePowerLabel allows
  // for.
  setAng(nullptr);
  // The stick's position now means the middle of its left edge, its tip, and it turns about that
  // point.
  m_pCueSprite->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
  if (manager && manager->getCueLayer()) manager->getCueLayer()->addChild(m_pCueLine);

  m_pPowerLabel = engine::Label::create("0", engine::kDefaultFontName, 12.0f);
  if (!m_pPowerLabel) return false;
  m_pPowerLabel->retain();
  // Upright whatever the aim, beside the stick (placePowerLabel).
  m_pPowerLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPowerLabel->setPosition(12.0f, 30.0f);
  m_pPowerLabel->setScale(1.0f);
  // The label is a child of the stick and inherits its rotation; the opposite angle keeps the text
  // level.
  m_pPowerLabel->setRotation(-m_pCueSprite->getRotation());
  m_pPowerLabel->setOpacity(128);
  m_pCueSprite->addChild(m_pPowerLabel);
  m_pPowerLabel->setVisible(false);
  // Its texts are the 101 powers: their pictures are drawn here once, not while the player pulls.
  std::vector<std::string> powers;
  powers.reserve(101);
  // Uses the same powerText as setPower, so the strings prepared here match the ones shown later
  // character for character.
  for (int percent = 0; percent <= 100; ++percent) {
    char text[16];
    powerText(percent, text);
    powers.emplace_back(text);
  }
  m_pPowerLabel->keepPicturesOf(powers);
  return true;
}

// Takes the cue ball of the player on turn, who need not be this cue's own player. Without a
// manager or a body the answer is the layer's origin.
b2Vec2 Ball3GameCue::cueBallCentrePx() const {
  if (!m_pManager) return b2Vec2(0.0f, 0.0f);
  b2Body* body = m_pManager->getGameEngine()->getBallBody(m_pManager->getTurnCueBall());
  return body ? kPpm * body->GetPosition() : b2Vec2(0.0f, 0.0f);
}

// Puts the tip on the ball's centre. setRotate and setPower add their distance to the position
// they find, so without this step repeated calls would walk the stick away from the ball.
void Ball3GameCue::setPos() {
  const b2Vec2 c = cueBallCentrePx();
  m_pCueSprite->setPosition(c.x, c.y);
  m_pCueShadow->setPosition(c.x + kShadowOffset.x, c.y + kShadowOffset.y);
}

// Expects the stick and shadow where setPos leaves them. Moves both back by one ball diameter and
// sideways by the spin, then turns them: r = 0 puts the tip 29.2 pixels to the right of the
// centre, and a spin x of 33 adds 7.3 sideways.
void Ball3GameCue::setRotate(float r) {
  const b2Vec2 side(kBallSize, m_spin.x * kSideShift);
  const b2Vec2 q = behind(toB2(m_pCueSprite->getPosition()), side, r);
  m_pCueSprite->setPosition(q.x, q.y);
  m_pCueSprite->setRotation(r);
  placePowerLabel();
  // The shot goes the opposite way to the one in which the stick lies: r = 0 (stick to the right)
  // gives an aim of 180 degrees, to the left.
  m_fAimAngle = 180.0f - r;
  // Runs after the new angle is stored, so the manager can already read it from this cue. Apart
  // from this call nothing in the class touches m_aimPoint after construction.
  if (m_pManager) m_pManager->setCueTargetBall(m_aimPoint);
  const b2Vec2 qs = behind(toB2(m_pCueShadow->getPosition()), side, r);
  m_pCueShadow->setPosition(qs.x, qs.y);
  m_pCueShadow->setRotation(r);
}

// After setPos the stick's position is the ball's centre, so the difference is the direction from
// ball to target. A target straight above gives (0, 1), an atan2 of 90 degrees and r = 90, with
// the stick below the ball. A target on the centre itself has no direction: Normalize leaves the
// zero vector and r becomes 180.
void Ball3GameCue::aimAtPixel(const b2Vec2& target) {
  setPos();
  const engine::Vec2& stick = m_pCueSprite->getPosition();
  m_aimDir.Set((target.x - stick.x) / kPpm, (target.y - stick.y) / kPpm);
  m_aimDir.Normalize();
  setRotate(180.0f - std::atan2(m_aimDir.y, m_aimDir.x) / kDegToRad);
}

void Ball3GameCue::setAng(float x, float y) { aimAtPixel(b2Vec2(x, y)); }

// Without a ball or body the aim goes to the layer's origin, so the stick gets a defined angle in
// any case.
void Ball3GameCue::setAng(Ball3GameBall* ball) {
  setPos();
  if (!ball || !ball->getBody()) {
    setAng(0.0f, 0.0f);
    return;
  }
  const b2Vec2 p = kPpm * ball->getBody()->GetPosition();
  setAng(p.x, p.y);
}

void Ball3GameCue::setAngAtBall(int ballIndex) { setAng(m_pManager ? m_pManager->getBall(ballIndex) : nullptr); }

// Aims away from the given point, so the stick lies on the point's side of the ball; the
// subtraction is the reverse of the one in aimAtPixel.
void Ball3GameCue::setAngReverse(float x, float y) {
  setPos();
  const engine::Vec2& stick = m_pCueSprite->getPosition();
  m_aimDir.Set((stick.x - x) / kPpm, (stick.y - y) / kPpm);
  m_aimDir.Normalize();
  setRotate(180.0f - std::atan2(m_aimDir.y, m_aimDir.x) / kDegToRad);
}

// Turns the present aim by delta degrees without a target point. m_aimDir and m_fAimAngle describe
// the same aim and must turn together. The angle is not wrapped, so it can leave the range of one
// full turn. A delta of 0 just places the stick anew, which also takes back any pull of setPower.
void Ball3GameCue::addAng(float delta) {
  setPos();
  utils::rotate_coord(m_aimDir, b2Vec2(0.0f, 0.0f), static_cast<double>(delta) * 3.14159265358979323846 / 180.0);
  m_fAimAngle += delta;
  setRotate(180.0f - m_fAimAngle);
}

// Only x moves the stick sideways; y is stored for the shot. Adding an angle of 0 applies the new
// offset.
void Ball3GameCue::setSpin(float x, float y) {
  m_spin.Set(x, y);
  addAng(0.0f);
}

// Clamps the power to 0 to 100 and moves the stick back along its present angle. It does not go
// through setRotate, so the aim and its prediction stay as they are.
void Ball3GameCue::setPower(float p) {
  setPos();
  p = std::min(100.0f, std::max(0.0f, p));
  m_fPower = p;
  const float r = 180.0f - m_fAimAngle;
  // Distance from the ball's centre: power 50 gives 25 + 29.2 = 54.2 pixels, power 0 the resting
  // 29.2.
  const float pull = p * kPullBack / 100.0f + kBallSize;
  const b2Vec2 q = behind(toB2(m_pCueSprite->getPosition()), b2Vec2(pull, m_spin.x * kSideShift), r);
  m_pCueSprite->setPosition(q.x, q.y);
  const b2Vec2 qs = behind(toB2(m_pCueShadow->getPosition()), b2Vec2(pull, 0.0f), r);
  m_pCueShadow->setPosition(qs.x, qs.y);
  if (m_pPowerLabel) {
    m_pPowerLabel->setVisible(p != 0.0f);
    if (p != 0.0f) {
      char text[16];
      // The fraction is dropped, as it is when OnClick_Cue hands the power over: 73.9 reads 73%.
      powerText(static_cast<int>(p), text);
      // Many small drag steps fall within one per cent, so the text is set only when it differs.
      if (m_pPowerLabel->getString() != text) m_pPowerLabel->setString(text);
      placePowerLabel();
    }
  }
}

void Ball3GameCue::placePowerLabel() {
  if (!m_pPowerLabel) return;
  // The stick's frame in its parent: its tip, the direction away from the ball and its left side.
  const float r = m_pCueSprite->getRotation() * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  const engine::Vec2& tip = m_pCueSprite->getPosition();
  // Unit vectors for a clockwise rotation: at r = 90 along is (0, -1) and aside is (1, 0).
  const b2Vec2 along(c, -s);
  const b2Vec2 aside(s, c);
  const engine::Size box = m_pPowerLabel->getContentSize();
  const float halfW = box.width * 0.5f, halfH = box.height * 0.5f;
  // p is the label's centre, so half the box must fit on each side of it.
  auto inside = [&](const b2Vec2& p) {
    return p.x - halfW >= kLabelMinX && p.x + halfW <= kLabelMaxX && p.y - halfH >= kLabelMinY &&
           p.y + halfH <= kLabelMaxY;
  };
  // Beside the stick on one side or the other, farther along or nearer the tip: the first of these
  // that lies wholly on the table's frame, else the first one pulled back onto it.
  const b2Vec2 from(tip.x, tip.y);
  const b2Vec2 spots[4] = {
      from + kLabelAlong * along + kLabelAside * aside, from + kLabelAlong * along - kLabelAside * aside,
      from + 0.4f * kLabelAlong * along + kLabelAside * aside, from + 0.4f * kLabelAlong * along - kLabelAside * aside};
  b2Vec2 at = spots[0];
  bool found = false;
  for (const b2Vec2& p : spots) {
    if (inside(p)) {
      at = p;
      found = true;
      break;
    }
  }
  if (!found) {
    // Limits the centre so that the box stays in the frame: for a label 30 wide, x is held between
    // 29 and 383.
    at.x = std::min(kLabelMaxX - halfW, std::max(kLabelMinX + halfW, at.x));
    at.y = std::min(kLabelMaxY - halfH, std::max(kLabelMinY + halfH, at.y));
  }
  // Into the stick's own coordinates (its anchor sits at the middle of its left edge).
  const b2Vec2 d = at - from;
  const float height = m_pCueSprite->getContentSize().height;
  // Projects d on along and aside, which undoes the stick's rotation. Half the height is added
  // because child coordinates start at the lower left corner, while the tip is at the middle of
  // that edge.
  m_pPowerLabel->setPosition(d.x * c - d.y * s, d.x * s + d.y * c + height * 0.5f);
  m_pPowerLabel->setRotation(-m_pCueSprite->getRotation());
}

// Hiding also hides the label, but showing does not bring it back; the next setPower above 0 does.
void Ball3GameCue::setVisible(bool visible) {
  m_bCueVisible = visible;
  m_pCueSprite->setVisible(visible);
  if (!visible && m_pPowerLabel) m_pPowerLabel->setVisible(false);
}

bool Ball3GameCue::changeCue(int kind) {
  (void)kind;
  return false;
}

void Ball3GameCue::drawCueLine() {
  if (!m_pManager) return;
  engine::Node* stickParent = m_pCueSprite->getParent();
  // The ghost ball and the two lines are sprites of their own, not children of the stick, so they
  // have to be hidden one by one.
  if (!m_bCueVisible || (stickParent && !getIsParentVisible(stickParent))) {
    m_pGhostBall->setVisible(false);
    m_pObjectLine->setVisible(false);
    m_pCueBallLine->setVisible(false);
    return;
  }

  const b2Vec2 from = cueBallCentrePx();
  // Without a GL context just the direct drawing is left out; the sprites below are still updated.
  if (engine::gl::isContextAvailable()) {
    engine::gl::blendFunc(engine::kBlendStraightAlpha);
    if (m_pManager->isCoarseAim()) {
      engine::DrawPrimitives::setLineWidth(4.0f);
      engine::DrawPrimitives::setColor(engine::Color4B(255, 255, 255, 128));
    } else {
      engine::DrawPrimitives::setLineWidth(2.0f);
      engine::DrawPrimitives::setColor(engine::Color4B(196, 196, 196, 128));
    }
    b2Vec2 to = m_aimPoint;
    // An aim point of exactly (0, 0) counts as none; the line then runs 949 pixels along the aim.
    if (to.x == 0.0f && to.y == 0.0f) to = from + kLineToNowhere * m_aimDir;
    engine::DrawPrimitives::drawLine(engine::Vec2(from.x, from.y), engine::Vec2(to.x, to.y));
  }

  m_pGhostBall->setPosition(m_aimPoint.x, m_aimPoint.y);
  m_pGhostBall->setVisible(true);

  Ball3GamePlayer* cur = m_pManager->getCurrentTurnPlayer();
  const int ownBall = m_pManager->getTurnCueBall();
  const GameSt state = m_pManager->getState();
  // The player's own cue ball as target means that no ball is met, so there are no departure lines
  // to show.
  if (m_nTargetBall == ownBall) {
    m_pObjectLine->setVisible(false);
    m_pCueBallLine->setVisible(false);
  } else if (state == GAMEST_OPENING_END || state == GAMEST_AIM) {
    b2Body* struck = m_pManager->getGameEngine()->getBallBody(m_nTargetBall);
    const b2Vec2 aimPoint = cur ? cur->getCue()->getAimPoint() : m_aimPoint;
    m_pCueBallLine->setPosition(aimPoint.x, aimPoint.y);
    m_pCueBallLine->setRotation(m_fCueBallLineAngle);
    m_pCueBallLine->setScaleX(std::min(1.0f, std::max(0.0f, 1.0f - m_fTargetOverlap / kBallSize)));
    m_pCueBallLine->setVisible(true);
    if (struck) {
      const b2Vec2 s = kPpm * struck->GetPosition();
      m_pObjectLine->setPosition(s.x, s.y);
    }
    m_pObjectLine->setRotation(m_fObjectLineAngle);
    m_pObjectLine->setScaleX(std::min(1.0f, std::max(0.0f, m_fTargetOverlap / kBallSize)));
    m_pObjectLine->setVisible(true);
    // In an online game turn index 0 is this device's player. While the opponent aims, the stick
    // turns grey and half transparent and the departure lines are hidden.
    if (m_pManager->getGameMode() == GAMEMODE_ONLINE) {
      if (m_pManager->getTurnIndex() == 0) {
        m_pCueSprite->setColor(engine::Color3B(255, 255, 255));
        m_pCueSprite->setOpacity(255);
      } else {
        m_pObjectLine->setVisible(false);
        m_pCueBallLine->setVisible(false);
        m_pCueSprite->setColor(engine::Color3B(128, 128, 128));
        m_pCueSprite->setOpacity(128);
      }
    }
  } else {
    m_pObjectLine->setVisible(false);
    m_pCueBallLine->setVisible(false);
  }

  // Puts back colour, line width and blending for whatever is drawn next.
  if (engine::gl::isContextAvailable()) {
    engine::DrawPrimitives::setColor(engine::Color4B(255, 255, 255, 255));
    engine::DrawPrimitives::setLineWidth(1.0f);
    engine::gl::blendFunc(engine::kBlendPremultiplied);
  }
}

// Returns true when the stick takes the touch. Touches outside it, or moves without a drag begun
// on it, go to the manager's MouseMove and return false.
bool Ball3GameCue::OnClick_Cue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID phase, int tag,
                               bool inside) {
  (void)sender, (void)tag;
  Ball3GameManager* m = m_pManager;
  if (!m || !touch) return false;
  // Nothing reacts outside the aiming state, in another input mode, with touches switched off or
  // during a remote turn.
  if (m->getState() != GAMEST_AIM || m->getInputMode() != 0 || !m->isGameTouchEnabled() || m->isRemoteTurn()) {
    return false;
  }
  engine::Node* space = m->getCueLayer();
  const engine::Vec2 loc = space ? space->convertTouchToNodeSpace(touch) : touch->getLocation();
  const b2Vec2 p(loc.x, loc.y);
  Ball3MatchView* slider = m->getView();

  if (!inside) {
    if (!m_bDragging) {
      m->MouseMove(touch, nullptr, p);
      return false;
    }
    // Leaving the stick cancels the shot: power and slider go back to rest and the touch is passed
    // on as a new press. With the flag cleared, later moves outside take the branch above.
    m_bDragging = false;
    m->MouseDown(touch, nullptr, p);
    setPower(0.0f);
    if (slider) slider->resetShotSlider();
    return false;
  }

  switch (phase) {
    case CLICK_EVENT_BEGAN:
      m_dragPoint = p;
      setPower(0.0f);
      m_bDragging = true;
      return true;
    case CLICK_EVENT_MOVED: {
      if (!m_bDragging) {
        m->MouseMove(touch, nullptr, p);
        return false;
      }
      const b2Vec2 d = p - m_dragPoint;
      // Change of power for this step: 10 pixels of the 50 in kPullBack are 20 per cent.
      float e = std::min(100.0f, std::max(0.0f, d.Length() / kPullBack * 100.0f));
      // A step counts as a pull when it runs against the aim on both axes; if it goes with the aim
      // on either one, it lowers the power.
      if (-m_aimDir.x * d.x < 0.0f || -m_aimDir.y * d.y < 0.0f) e = -e;
      // The reference point follows the finger, so each event adds its own step rather than the
      // whole way since the start.
      m_dragPoint = p;
      setPower(m_fPower + e);
      // Uses m_fPower after setPower has clamped it: power 50 puts the slider at 350 - 145.5 =
      // 204.5.
      if (slider) slider->setShotSliderY(kSliderRestY - m_fPower * kSliderTravel / 100.0f);
      return true;
    }
    case CLICK_EVENT_ENDED:
      if (!m_bDragging) return false;
      if (slider) slider->resetShotSlider();
      m_bDragging = false;
      m->setPower(static_cast<int>(m_fPower));
      return true;
  }
  return false;
}

}  // namespace vantelo
