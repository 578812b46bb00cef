/*
 * Draws short messages and a full-size page of achievements and scores over the game. Toasts pass
 * through a queue: showToast() adds to it, and tick() counts down the one on screen and brings up
 * the next, so tick() has to be called regularly for toasts to end. The service page is built once
 * from the store's contents at opening and does not follow later changes. Its text is also
 * collected line by line, so that it can be read back without looking at the nodes.
 */
#include "platform/desktop/HostOverlay.h"

#include <algorithm>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "platform/desktop/GameServiceStore.h"

namespace {

// The design area the game draws in; the overlay shares its projection.
constexpr float kWidth = 480.0f;
constexpr float kHeight = 800.0f;
constexpr float kToastWidth = 400.0f;

const engine::Color3B kText(255, 255, 255);
const engine::Color3B kUnlocked(255, 214, 110);
const engine::Color3B kLocked(165, 182, 172);

engine::Sprite* flatRect(float w, float h, const engine::Color3B& colour, uint8_t opacity) {
  engine::Sprite* s = engine::Sprite::create();
  s->setTextureRect(engine::Rect(0, 0, w, h));
  s->setColor(colour);
  s->setOpacity(opacity);
  return s;
}

// A progress achievement shows its count until it unlocks, cut off at the goal: 12 of 1000 gives
// "12 / 1000". Once unlocked it reads like the others.
std::string achievementState(const GameServiceStore::Achievement& a) {
  if (a.goal > 1 && !a.unlocked) return std::to_string(std::min(a.count, a.goal)) + " / " + std::to_string(a.goal);
  return a.unlocked ? "unlocked" : "locked";
}

}  // namespace

HostOverlay* HostOverlay::create() { return engine::createRef<HostOverlay>(); }

bool HostOverlay::init() {
  setName("HostOverlay");
  setContentSize(engine::Size(kWidth, kHeight));
  return true;
}

// Even the first toast goes through the queue; with none on screen it is taken out again at once,
// so it does not count as waiting.
void HostOverlay::showToast(const std::string& text, float seconds) {
  m_toasts.push_back({text, seconds});
  if (!m_pToast) showNextToast();
}

void HostOverlay::showNextToast() {
  if (m_pToast) {
    m_pToast->removeFromParent();
    m_pToast = nullptr;
    m_strToast.clear();
  }
  if (m_toasts.empty()) return;
  // Copied, because pop_front() destroys the element that front() refers to.
  Toast next = m_toasts.front();
  m_toasts.pop_front();

  engine::Node* toast = engine::Node::create();
  engine::Label* label = engine::Label::create(next.text, engine::kDefaultFontName, 18.0f);
  // The box fits a short text; a long one wraps within the picture.
  if (label->getContentSize().width > kToastWidth) label->setDimensions(engine::Size(kToastWidth, 0));
  // Measured after any wrapping, since both the box and the position depend on it: a text of 100
  // by 20 gets a box of 128 by 36 and a centre at y = 120.
  const engine::Size text = label->getContentSize();
  engine::Sprite* back = flatRect(text.width + 28.0f, text.height + 16.0f, engine::Color3B(24, 24, 24), 215);
  toast->addChild(back);
  label->setColor(kText);
  toast->addChild(label);
  // Low in the picture, where a phone puts them, clear of the game's middle.
  toast->setPosition(kWidth / 2, 110.0f + text.height / 2);
  addChild(toast, 10);
  m_pToast = toast;
  m_strToast = next.text;
  m_fToastLeft = next.seconds;
}

// At most one toast is replaced per call, and time overrun is not taken from the next: with 0.1 s
// left and a dt of 0.5, the next toast still gets its full time.
void HostOverlay::tick(float dt) {
  if (!m_pToast) return;
  m_fToastLeft -= dt;
  if (m_fToastLeft <= 0) showNextToast();
}

std::string HostOverlay::currentToast() const { return m_strToast; }

// x is the left edge of the text, or its right edge when rightAligned, and y its middle. The label
// is returned so that callers can change its colour or anchor.
engine::Label* HostOverlay::addLine(engine::Node* parent, const std::string& text, float size, float x, float y,
                                    bool rightAligned) {
  engine::Label* label = engine::Label::create(text, engine::kDefaultFontName, size);
  label->setAnchorPoint(engine::Vec2(rightAligned ? 1.0f : 0.0f, 0.5f));
  label->setPosition(x, y);
  label->setColor(kText);
  parent->addChild(label);
  return label;
}

void HostOverlay::openServicePage(const GameServiceStore& store, const std::string& player) {
  closeServicePage();
  engine::Node* page = engine::Node::create();
  engine::Sprite* back = flatRect(kWidth, kHeight, engine::Color3B(20, 44, 33), 255);
  back->setPosition(kWidth / 2, kHeight / 2);
  page->addChild(back);

  auto heading = [&](const std::string& text, float y) {
    engine::Label* l = engine::Label::create(text, engine::kDefaultFontName, 26.0f);
    l->setPosition(kWidth / 2, y);
    l->setColor(kText);
    page->addChild(l);
    m_pageLines.push_back(text);
  };
  auto row = [&](const std::string& title, const std::string& state, bool lit, float y) {
    addLine(page, title, 15.0f, 24.0f, y, false)->setColor(lit ? kUnlocked : kLocked);
    addLine(page, state, 15.0f, kWidth - 24.0f, y, true)->setColor(lit ? kUnlocked : kLocked);
    m_pageLines.push_back(title + ": " + state);
  };

  m_pageLines.clear();
  heading("Achievements", 770.0f);
  addLine(page, player, 14.0f, kWidth / 2, 745.0f, false)->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pageLines.push_back(player);
  float y = 715.0f;
  const std::vector<GameServiceStore::Achievement> achievements = store.achievements();
  // Ids beyond the catalogue share the space that is left; the page never runs into the scores.
  const float step = std::min(25.0f, 415.0f / std::max<size_t>(1, achievements.size()));
  // With the 17 catalogue entries the step is 415 / 17, about 24.4, which puts the last row near y
  // = 324. However many rows there are, the last stays above 300, clear of the heading at 262.
  for (const GameServiceStore::Achievement& a : achievements) {
    row(a.title, achievementState(a), a.unlocked, y);
    y -= step;
  }
  heading("Best scores", 262.0f);
  y = 225.0f;
  for (const GameServiceStore::Board& b : store.boards()) {
    // hasScore, not the number, decides the text, so a best of 0 is shown as "0".
    row(b.title, b.hasScore ? std::to_string(b.best) : "none yet", b.hasScore, y);
    y -= 26.0f;
  }
  const std::string hint = "Esc, Backspace or a click closes this page";
  addLine(page, hint, 14.0f, kWidth / 2, 40.0f, false)->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pageLines.push_back(hint);

  addChild(page, 0);
  m_pPage = page;
}

// Does nothing when no page is open, which lets openServicePage() call it every time.
void HostOverlay::closeServicePage() {
  if (!m_pPage) return;
  m_pPage->removeFromParent();
  m_pPage = nullptr;
  m_pageLines.clear();
}
