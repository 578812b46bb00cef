/*
 * Draws the desktop host's panels over the game, using engine labels and flat coloured sprites
 * laid out in a 480 by 800 design area. An open call first closes the panel of its kind, then
 * builds a fresh node tree, attaches it at a fixed z-order and keeps the pointer; a null pointer
 * means closed. Toasts differ: they wait in a queue, and tick() moves them on and also counts the
 * waiting panel's time. Nothing here handles input itself: the hit-test methods turn a design
 * point into a row or button by the same constants or stored centres used for drawing, so layout
 * and hit areas must change together.
 */
#include "platform/desktop/HostOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/ActionInterval.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "platform/desktop/GameServiceStore.h"

namespace {

// The design area the game draws in; the overlay shares its projection.
constexpr float kWidth = 480.0f;
constexpr float kHeight = 800.0f;
// Widest a toast's text gets before it wraps; the box adds 28 around it, so the widest box is
// about 428 of the picture's 480.
constexpr float kToastWidth = 400.0f;

// Shared by all the panels: kUnlocked also serves for titles and highlighted text, kLocked for the
// quieter lines.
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

// Progress is shown only for a counted achievement that is still locked, with the count capped at
// the goal: count 4 of goal 10 gives "4 / 10". Once unlocked, or with a goal of 1, it is a plain
// word.
std::string achievementState(const GameServiceStore::Achievement& a) {
  if (a.goal > 1 && !a.unlocked) return std::to_string(std::min(a.count, a.goal)) + " / " + std::to_string(a.goal);
  return a.unlocked ? "unlocked" : "locked";
}

// The waiting panel's cancel button, in design points (centre and size).
constexpr float kCancelX = kWidth / 2;
constexpr float kCancelY = 300.0f;
constexpr float kCancelW = 220.0f;
constexpr float kCancelH = 56.0f;

// The settings page's rows: the first one's centre, the step down, and their size.
constexpr float kRowTop = 640.0f;
constexpr float kRowStep = 110.0f;
constexpr float kRowW = 420.0f;
constexpr float kRowH = 90.0f;

// Minutes are not padded and seconds are: 67 gives "Waiting 1:07" for the word "Waiting". The 16
// bytes hold the time of any int, and the word is joined outside the buffer, so its length does
// not matter.
std::string waitedText(const std::string& word, int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, " %d:%02d", seconds / 60, seconds % 60);
  return word + text;
}

}  // namespace

HostOverlay* HostOverlay::create() { return engine::createRef<HostOverlay>(); }

bool HostOverlay::init() {
  setName("HostOverlay");
  setContentSize(engine::Size(kWidth, kHeight));
  return true;
}

// The text goes through the queue even when nothing is on screen; showNextToast() then takes it
// out at once, so there is a single path that puts a toast up.
void HostOverlay::showToast(const std::string& text, float seconds) {
  m_toasts.push_back({text, seconds});
  if (!m_pToast) showNextToast();
}

// Takes down the toast on screen, if there is one, and puts up the front of the queue. With an
// empty queue it leaves m_pToast null, which is how showToast() knows it may show the next text
// straight away.
void HostOverlay::showNextToast() {
  if (m_pToast) {
    m_pToast->removeFromParent();
    m_pToast = nullptr;
    m_strToast.clear();
  }
  if (m_toasts.empty()) return;
  // A copy, since pop_front() destroys the queue's own element while the text is still needed
  // below.
  Toast next = m_toasts.front();
  m_toasts.pop_front();

  engine::Node* toast = engine::Node::create();
  engine::Label* label = engine::Label::create(next.text, engine::kDefaultFontName, 18.0f);
  // The box fits a short text; a long one wraps within the picture.
  if (label->getContentSize().width > kToastWidth) label->setDimensions(engine::Size(kToastWidth, 0));
  // Measured after any wrapping, so the box and the position follow the final height. The centre
  // is raised by half of that height, which keeps the text's lower edge at 110 however many lines
  // it has: 40 high puts the centre at 130.
  const engine::Size text = label->getContentSize();
  engine::Sprite* back = flatRect(text.width + 28.0f, text.height + 16.0f, engine::Color3B(24, 24, 24), 215);
  toast->addChild(back);
  label->setColor(kText);
  toast->addChild(label);
  // Low in the picture, where a phone puts them, clear of the game's middle.
  toast->setPosition(kWidth / 2, 110.0f + text.height / 2);
  // The highest z-order used here, so a toast stays readable over the pages (0 to 2), the waiting
  // panel (5) and the invitation (6).
  addChild(toast, 10);
  m_pToast = toast;
  m_strToast = next.text;
  m_fToastLeft = next.seconds;
}

// The waiting time runs on its own, before the early return for "no toast", so it counts whether
// or not a toast is up. At most one toast changes in a call, and time left over is not carried on:
// with 0.1 s left and a dt of 0.5, the next toast still gets its full time.
void HostOverlay::tick(float dt) {
  if (m_pWaiting) {
    m_fWaited += dt;
    const int whole = static_cast<int>(m_fWaited);
    // The label is set only when the whole second changes, not on each frame.
    if (whole != m_nWaitedShown && m_pWaitedLabel) {
      m_nWaitedShown = whole;
      m_pWaitedLabel->setString(waitedText(m_strWaitedWord, whole));
    }
  }
  if (!m_pToast) return;
  m_fToastLeft -= dt;
  if (m_fToastLeft <= 0) showNextToast();
}

std::string HostOverlay::currentToast() const { return m_strToast; }

// Anchors the label at its left or right edge and at mid-height, so x is the margin the text grows
// away from. The label is returned already attached to the parent; callers recolour it or move its
// anchor to the middle to centre it on x.
engine::Label* HostOverlay::addLine(engine::Node* parent, const std::string& text, float size, float x, float y,
                                    bool rightAligned) {
  engine::Label* label = engine::Label::create(text, engine::kDefaultFontName, size);
  label->setAnchorPoint(engine::Vec2(rightAligned ? 1.0f : 0.0f, 0.5f));
  label->setPosition(x, y);
  label->setColor(kText);
  parent->addChild(label);
  return label;
}

// The page is a snapshot: later changes in the store show only after it is opened again. Each text
// drawn is also recorded in m_pageLines, so a new line needs both.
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
  // One row is two labels at the same height, the title from the left margin and the state ending
  // at the right one, but a single "title: state" entry in m_pageLines.
  auto row = [&](const std::string& title, const std::string& state, bool lit, float y) {
    addLine(page, title, 15.0f, 24.0f, y, false)->setColor(lit ? kUnlocked : kLocked);
    addLine(page, state, 15.0f, kWidth - 24.0f, y, true)->setColor(lit ? kUnlocked : kLocked);
    m_pageLines.push_back(title + ": " + state);
  };

  m_pageLines.clear();
  heading("Achievements", 770.0f);
  addLine(page, player, 14.0f, kWidth / 2, 745.0f, false)->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pageLines.push_back(player);
  // Rows start here and go down by 25, or by less once there are more than 16: 20 rows get 415 /
  // 20 = 20.75, and the last one lies at 320.75, above the heading at 262. The count is taken as
  // at least 1, so an empty list does not divide by zero.
  float y = 715.0f;
  const std::vector<GameServiceStore::Achievement> achievements = store.achievements();
  // Ids beyond the catalogue share the space that is left; the page never runs into the scores.
  const float step = std::min(25.0f, 415.0f / std::max<size_t>(1, achievements.size()));
  for (const GameServiceStore::Achievement& a : achievements) {
    row(a.title, achievementState(a), a.unlocked, y);
    y -= step;
  }
  heading("Best scores", 262.0f);
  y = 225.0f;
  for (const GameServiceStore::Board& b : store.boards()) {
    row(b.title, b.hasScore ? std::to_string(b.best) : "none yet", b.hasScore, y);
    y -= 26.0f;
  }
  const std::string hint = "Esc, Backspace or a click closes this page";
  addLine(page, hint, 14.0f, kWidth / 2, 40.0f, false)->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pageLines.push_back(hint);

  addChild(page, 0);
  m_pPage = page;
}

// The recorded lines go with the page, which keeps servicePageLines() empty while it is closed.
void HostOverlay::closeServicePage() {
  if (!m_pPage) return;
  m_pPage->removeFromParent();
  m_pPage = nullptr;
  m_pageLines.clear();
}

// Opening again starts the wait anew from 0:00, even if a panel was already up.
void HostOverlay::openWaiting(const std::string& heading, const std::string& what, const std::string& waitedWord,
                              const std::string& cancelText) {
  closeWaiting();
  m_strWaitedWord = waitedWord;
  m_strCancel = cancelText;
  engine::Node* panel = engine::Node::create();
  // The game stays in sight behind, dimmed: the player sees where the match will start.
  engine::Sprite* dim = flatRect(kWidth, kHeight, engine::Color3B(0, 0, 0), 170);
  dim->setPosition(kWidth / 2, kHeight / 2);
  panel->addChild(dim);
  engine::Sprite* box = flatRect(400.0f, 300.0f, engine::Color3B(20, 44, 33), 245);
  box->setPosition(kWidth / 2, 420.0f);
  panel->addChild(box);
  auto line = [&](const std::string& text, float size, float y, const engine::Color3B& colour) {
    engine::Label* l = engine::Label::create(text, engine::kDefaultFontName, size);
    l->setPosition(kWidth / 2, y);
    l->setColor(colour);
    panel->addChild(l);
    return l;
  };
  line(heading, 24.0f, 530.0f, kText);
  line(what, 18.0f, 485.0f, kUnlocked);
  // Kept so that tick() can rewrite the time. The label belongs to the panel, so the pointer must
  // be dropped together with it, as closeWaiting() does.
  m_pWaitedLabel = line(waitedText(waitedWord, 0), 18.0f, 430.0f, kLocked);
  // Three dots that come and go: the search is alive even while the seconds stand.
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* dot = flatRect(10.0f, 10.0f, kText, 255);
    dot->setPosition(kWidth / 2 - 20.0f + 20.0f * static_cast<float>(i), 385.0f);
    // The delay before and the delay after add up to 0.45 for each dot, so all three cycles last
    // 1.05 s and the dots keep their 0.2 s offsets for good. The third dot waits 0.4 s first and
    // 0.05 s last; a fourth at this offset would need a negative delay.
    dot->runAction(engine::RepeatForever::create(engine::Sequence::createWithArray(
        {engine::DelayTime::create(0.2f * static_cast<float>(i)), engine::FadeTo::create(0.3f, 60),
         engine::FadeTo::create(0.3f, 255), engine::DelayTime::create(0.45f - 0.2f * static_cast<float>(i))})));
    panel->addChild(dot);
  }
  // Drawn from the same constants that isOnWaitingCancel() tests.
  engine::Sprite* cancel = flatRect(kCancelW, kCancelH, engine::Color3B(150, 52, 40), 255);
  cancel->setPosition(kCancelX, kCancelY);
  panel->addChild(cancel);
  line(cancelText, 20.0f, kCancelY, kText);
  addChild(panel, 5);
  m_pWaiting = panel;
  // Only the fixed lines are stored; waitingLines() adds the time and the cancel text when asked.
  m_waitingLines = {heading, what};
  m_fWaited = 0;
  // Matches the 0:00 already on the label, so tick() first rewrites it when a full second has
  // passed.
  m_nWaitedShown = 0;
}

// m_fWaited is left as it is, so waitedSeconds() still gives the length of the last wait until the
// panel is opened again.
void HostOverlay::closeWaiting() {
  if (!m_pWaiting) return;
  m_pWaiting->removeFromParent();
  m_pWaiting = nullptr;
  m_pWaitedLabel = nullptr;
  m_waitingLines.clear();
}

std::vector<std::string> HostOverlay::waitingLines() const {
  if (!m_pWaiting) return {};
  std::vector<std::string> lines = m_waitingLines;
  // Worked out from the running time rather than read back from the label, in the same format
  // tick() uses.
  lines.push_back(waitedText(m_strWaitedWord, static_cast<int>(m_fWaited)));
  lines.push_back(m_strCancel);
  return lines;
}

// The edges count as inside: x from 130 to 350 and y from 272 to 328. False whenever the panel is
// closed.
bool HostOverlay::isOnWaitingCancel(float x, float y) const {
  return m_pWaiting && std::fabs(x - kCancelX) <= kCancelW / 2 && std::fabs(y - kCancelY) <= kCancelH / 2;
}

void HostOverlay::openHelpPage(const HelpTexts& texts) {
  closeHelpPage();
  engine::Node* page = engine::Node::create();
  engine::Sprite* back = flatRect(kWidth, kHeight, engine::Color3B(20, 44, 33), 255);
  back->setPosition(kWidth / 2, kHeight / 2);
  page->addChild(back);
  m_helpLines.clear();
  // The upper edge of the next item. The lambdas below capture it by reference and lower it by the
  // height each label really takes, so the order of the calls is the order on the page.
  float y = 785.0f;
  // Top-down: a heading, then its lines, each wrapped to the page's width.
  auto heading = [&](const std::string& text) {
    engine::Label* l = engine::Label::create(text, engine::kDefaultFontName, 22.0f);
    l->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    l->setPosition(kWidth / 2, y);
    l->setColor(kUnlocked);
    page->addChild(l);
    y -= l->getContentSize().height + 6.0f;
    m_helpLines.push_back(text);
  };
  auto line = [&](const std::string& text) {
    engine::Label* l = engine::Label::create(text, engine::kDefaultFontName, 14.0f);
    // Wrapping has to come before the height is read below, or the following line would be drawn
    // over the wrapped ones.
    if (l->getContentSize().width > kWidth - 40.0f) {
      l->setDimensions(engine::Size(kWidth - 40.0f, 0));
      l->setHorizontalAlignment(engine::TextHAlignment::Left);
    }
    l->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    l->setPosition(20.0f, y);
    l->setColor(kText);
    page->addChild(l);
    y -= l->getContentSize().height + 5.0f;
    m_helpLines.push_back(text);
  };
  heading(texts.title);
  // The pictures are placed once, right after the second rule; with fewer than two rules none are
  // drawn.
  for (size_t i = 0; i < texts.rules.size(); ++i) {
    line(texts.rules[i]);
    // The two games' pictures after their rules, side by side.
    if (i + 1 != 2 || texts.pictures.empty()) continue;
    // Each picture is centred in an equal share of the width: two get 240 each, with centres at
    // 120 and 360.
    const float step = kWidth / static_cast<float>(texts.pictures.size());
    float tallest = 0;
    for (size_t k = 0; k < texts.pictures.size(); ++k) {
      engine::Sprite* picture = engine::Sprite::create(texts.pictures[k]);
      // A picture that could not be created leaves its share empty and the others stay in place.
      if (!picture) continue;
      picture->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
      picture->setPosition(step * (static_cast<float>(k) + 0.5f), y - 2.0f);
      page->addChild(picture);
      tallest = std::max(tallest, picture->getContentSize().height);
    }
    // The tallest picture decides where the text goes on, so a shorter neighbour does not pull it
    // up. The pictures hang 2 below y, which leaves a gap of 6.
    y -= tallest + 8.0f;
  }
  y -= 6.0f;
  heading(texts.controlsTitle);
  for (const std::string& c : texts.controls) line(c);
  // Fixed near the bottom edge, outside the running y, so it does not move with the amount of
  // text.
  addLine(page, texts.closeHint, 14.0f, kWidth / 2, 18.0f, false)->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_helpLines.push_back(texts.closeHint);
  addChild(page, 1);
  m_pHelp = page;
}

void HostOverlay::closeHelpPage() {
  if (!m_pHelp) return;
  m_pHelp->removeFromParent();
  m_pHelp = nullptr;
  m_helpLines.clear();
}

// Rows are placed from kRowTop downwards by index, at 640, 530, 420 and so on; settingsRowAt()
// repeats this sum, so the two must stay the same. A selected value outside the rows lights none
// of them.
void HostOverlay::openSettingsPage(const SettingsTexts& texts) {
  closeSettingsPage();
  engine::Node* page = engine::Node::create();
  engine::Sprite* back = flatRect(kWidth, kHeight, engine::Color3B(20, 44, 33), 255);
  back->setPosition(kWidth / 2, kHeight / 2);
  page->addChild(back);
  engine::Label* title = engine::Label::create(texts.title, engine::kDefaultFontName, 26.0f);
  title->setPosition(kWidth / 2, 750.0f);
  title->setColor(kUnlocked);
  page->addChild(title);
  m_settingsLines = {texts.title};
  for (size_t i = 0; i < texts.rows.size(); ++i) {
    const float y = kRowTop - kRowStep * static_cast<float>(i);
    const bool lit = static_cast<int>(i) == texts.selected;
    engine::Sprite* row = flatRect(kRowW, kRowH, lit ? engine::Color3B(46, 96, 70) : engine::Color3B(30, 62, 46), 255);
    row->setPosition(kWidth / 2, y);
    page->addChild(row);
    engine::Label* label = engine::Label::create(texts.rows[i].first, engine::kDefaultFontName, 17.0f);
    label->setPosition(kWidth / 2, y + 20.0f);
    label->setColor(lit ? kUnlocked : kLocked);
    page->addChild(label);
    // The arrows are only drawn; the recorded line holds the bare value.
    const std::string value = "<   " + texts.rows[i].second + "   >";
    engine::Label* v = engine::Label::create(value, engine::kDefaultFontName, 20.0f);
    v->setPosition(kWidth / 2, y - 16.0f);
    v->setColor(kText);
    page->addChild(v);
    m_settingsLines.push_back(texts.rows[i].first + ": " + texts.rows[i].second);
  }
  addLine(page, texts.closeHint, 14.0f, kWidth / 2, 40.0f, false)->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_settingsLines.push_back(texts.closeHint);
  // The number of rows settingsRowAt() may match; closing the page sets it back to 0.
  m_nSettingsRows = texts.rows.size();
  addChild(page, 2);
  m_pSettings = page;
}

void HostOverlay::closeSettingsPage() {
  if (!m_pSettings) return;
  m_pSettings->removeFromParent();
  m_pSettings = nullptr;
  m_settingsLines.clear();
  m_nSettingsRows = 0;
}

// Rows are 90 high at a step of 110, so a point in the 20 between two of them gives -1: y 500 is
// within 45 of 530 and gives row 1, while 585 is 55 from both 640 and 530. rightHalf may be null
// and is written only on a hit; the exact middle counts as right.
int HostOverlay::settingsRowAt(float x, float y, bool* rightHalf) const {
  if (!m_pSettings || std::fabs(x - kWidth / 2) > kRowW / 2) return -1;
  for (size_t i = 0; i < m_nSettingsRows; ++i) {
    if (std::fabs(y - (kRowTop - kRowStep * static_cast<float>(i))) > kRowH / 2) continue;
    if (rightHalf) *rightHalf = x >= kWidth / 2;
    return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The online pages and the invitation notice

namespace {

// The online page's rows: the first one's centre, the step down; the buttons' centre and size.
constexpr float kOnlineTop = 712.0f;
constexpr float kOnlineStep = 40.0f;
constexpr float kOnlineButtonX = 408.0f;
constexpr float kOnlineButtonW = 112.0f;
constexpr float kOnlineButtonH = 32.0f;
// A label that is a row's button is named so; its text goes on its row's line.
const char kButtonName[] = "button";

// The invitation notice's buttons (centres), and their size.
constexpr float kInviteButtonY = 390.0f;
constexpr float kInviteAcceptX = 150.0f;
constexpr float kInviteDeclineX = 330.0f;
constexpr float kInviteButtonW = 150.0f;
constexpr float kInviteButtonH = 56.0f;

// A one-line label kept within `width` design points: scaled down to it when its text is wider
// (a long name, a longer language); its anchor stays where it was put.
engine::Label* fitWidth(engine::Label* label, float width) {
  const float w = label->getContentSize().width;
  // Only ever shrinks: a text 550 wide in a room of 440 gets the scale 0.8, and a narrower one
  // keeps 1.
  label->setScale(w > width ? width / w : 1.0f);
  return label;
}

// Room across for a row's text: from its left edge to the button's, or to the page's right margin.
constexpr float kOnlineTextX = 20.0f;
// Comes to 408 - 56 - 8 - 20 = 324, against 440 for a row without a button.
constexpr float kOnlineTextRoom = kOnlineButtonX - kOnlineButtonW / 2 - 8.0f - kOnlineTextX;
constexpr float kOnlineLineRoom = kWidth - 2 * kOnlineTextX;

// Reads the texts back from the direct child labels in child order, skipping sprites. A label
// named kButtonName is joined to the line before it, so a row's text has to be added before its
// button. A null node gives an empty list.
std::vector<std::string> labelLines(const engine::Node* node) {
  std::vector<std::string> lines;
  if (!node) return lines;
  for (const engine::Node* child : node->getChildren()) {
    const auto* label = dynamic_cast<const engine::Label*>(child);
    if (!label) continue;
    if (label->getName() == kButtonName && !lines.empty())
      lines.back() += "  [" + label->getString() + "]";
    else
      lines.push_back(label->getString());
  }
  return lines;
}

}  // namespace

void HostOverlay::openOnlinePage(const OnlineTexts& texts) {
  closeOnlinePage();
  engine::Node* page = engine::Node::create();
  engine::Sprite* back = flatRect(kWidth, kHeight, engine::Color3B(20, 44, 33), 255);
  back->setPosition(kWidth / 2, kHeight / 2);
  page->addChild(back);
  engine::Label* title = engine::Label::create(texts.title, engine::kDefaultFontName, 26.0f);
  title->setPosition(kWidth / 2, 765.0f);
  title->setColor(kUnlocked);
  fitWidth(title, kOnlineLineRoom);
  page->addChild(title);
  const int count = static_cast<int>(texts.rows.size());
  // Keeps the window inside the list: with 20 rows, a first of 10 becomes 7, so the last 13 fill
  // the page; with 5 rows the inner value is negative and becomes 0.
  const int first = std::max(0, std::min(texts.first, count - kOnlineRowsShown));
  // The dots tell that rows are hidden above, and a second set below does the same for the other
  // end. Both are ordinary labels, so onlinePageLines() lists them too.
  if (first > 0) addLine(page, "...", 14.0f, kWidth / 2, kOnlineTop + 22.0f, false)->setColor(kLocked);
  for (int i = first; i < count && i < first + kOnlineRowsShown; ++i) {
    const HostOverlay::OnlineRow& row = texts.rows[static_cast<size_t>(i)];
    const float y = kOnlineTop - kOnlineStep * static_cast<float>(i - first);
    const bool lit = i == texts.selected;
    if (lit) {
      // Added before the row's text and button so that they are drawn on top of it.
      engine::Sprite* light = flatRect(kWidth - 20.0f, kOnlineStep - 4.0f, engine::Color3B(46, 96, 70), 255);
      light->setPosition(kWidth / 2, y);
      page->addChild(light);
    }
    engine::Label* text = addLine(page, row.text, 15.0f, kOnlineTextX, y, false);
    fitWidth(text, row.button.empty() ? kOnlineLineRoom : kOnlineTextRoom);
    // Rows without a button (headings, lines of the leaderboard) a shade quieter.
    text->setColor(row.button.empty() ? kLocked : kText);
    if (row.button.empty()) continue;
    engine::Sprite* box = flatRect(kOnlineButtonW, kOnlineButtonH,
                                   lit ? engine::Color3B(190, 120, 40) : engine::Color3B(150, 52, 40), 255);
    box->setPosition(kOnlineButtonX, y);
    page->addChild(box);
    engine::Label* button = engine::Label::create(row.button, engine::kDefaultFontName, 15.0f);
    // The name is what makes labelLines() put this text on its row's line.
    button->setName(kButtonName);
    button->setPosition(kOnlineButtonX, y);
    button->setColor(kText);
    fitWidth(button, kOnlineButtonW - 10.0f);
    page->addChild(button);
    // Stores the index in texts.rows, not the place on screen, so a hit names the right row when
    // the page is scrolled: with first at 7, the uppermost row is stored as 7.
    m_onlineButtons.push_back({i, kOnlineButtonX, y});
  }
  if (first + kOnlineRowsShown < count)
    addLine(page, "...", 14.0f, kWidth / 2, kOnlineTop - kOnlineStep * kOnlineRowsShown + 18.0f, false)
        ->setColor(kLocked);
  if (!texts.notice.empty()) {
    engine::Label* notice = engine::Label::create(texts.notice, engine::kDefaultFontName, 17.0f);
    if (notice->getContentSize().width > kWidth - 40.0f) notice->setDimensions(engine::Size(kWidth - 40.0f, 0));
    notice->setPosition(kWidth / 2, 130.0f);
    notice->setColor(kUnlocked);
    page->addChild(notice);
  }
  // Added last, so it is also the last of onlinePageLines().
  engine::Label* hint = addLine(page, texts.closeHint, 14.0f, kWidth / 2, 40.0f, false);
  hint->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  fitWidth(hint, kOnlineLineRoom);
  // Below the help and the settings: those can be opened over it.
  addChild(page, 0);
  m_pOnline = page;
}

// The buttons are cleared ahead of the early return; neither onlineButtonAt() nor
// onlineButtonCentre() checks whether the page is open, they rely on this list being empty.
void HostOverlay::closeOnlinePage() {
  m_onlineButtons.clear();
  if (!m_pOnline) return;
  m_pOnline->removeFromParent();
  m_pOnline = nullptr;
}

std::vector<std::string> HostOverlay::onlinePageLines() const { return labelLines(m_pOnline); }

// Buttons are 32 high on rows 40 apart, so at most one can hold the point.
int HostOverlay::onlineButtonAt(float x, float y) const {
  for (const ShownButton& b : m_onlineButtons)
    if (std::fabs(x - b.x) <= kOnlineButtonW / 2 && std::fabs(y - b.y) <= kOnlineButtonH / 2) return b.row;
  return -1;
}

// x and y stay untouched when the row has no button or is scrolled out of view.
bool HostOverlay::onlineButtonCentre(int row, float& x, float& y) const {
  for (const ShownButton& b : m_onlineButtons) {
    if (b.row != row) continue;
    x = b.x;
    y = b.y;
    return true;
  }
  return false;
}

void HostOverlay::openInvitation(const std::string& heading, const std::string& what, const std::string& accept,
                                 const std::string& decline, const std::string& hint, int selected) {
  closeInvitation();
  engine::Node* panel = engine::Node::create();
  engine::Sprite* dim = flatRect(kWidth, kHeight, engine::Color3B(0, 0, 0), 150);
  dim->setPosition(kWidth / 2, kHeight / 2);
  panel->addChild(dim);
  engine::Sprite* box = flatRect(420.0f, 280.0f, engine::Color3B(20, 44, 33), 250);
  box->setPosition(kWidth / 2, 450.0f);
  panel->addChild(box);
  auto line = [&](const std::string& text, float size, float y, const engine::Color3B& colour) {
    engine::Label* l = engine::Label::create(text, engine::kDefaultFontName, size);
    if (l->getContentSize().width > 400.0f) l->setDimensions(engine::Size(400.0f, 0));
    l->setPosition(kWidth / 2, y);
    l->setColor(colour);
    panel->addChild(l);
  };
  line(heading, 24.0f, 550.0f, kText);
  line(what, 18.0f, 495.0f, kUnlocked);
  // The order fixes the numbers: 0 is accept and 1 is decline, both for selected and in
  // invitationButtonAt(). Any other selected value lights neither.
  const std::pair<float, const std::string*> buttons[] = {{kInviteAcceptX, &accept}, {kInviteDeclineX, &decline}};
  for (int i = 0; i < 2; ++i) {
    const bool lit = i == selected;
    engine::Sprite* b = flatRect(kInviteButtonW, kInviteButtonH,
                                 lit ? engine::Color3B(190, 120, 40) : engine::Color3B(150, 52, 40), 255);
    b->setPosition(buttons[i].first, kInviteButtonY);
    panel->addChild(b);
    engine::Label* l = engine::Label::create(*buttons[i].second, engine::kDefaultFontName, 20.0f);
    l->setPosition(buttons[i].first, kInviteButtonY);
    l->setColor(kText);
    fitWidth(l, kInviteButtonW - 12.0f);
    panel->addChild(l);
  }
  line(hint, 14.0f, 335.0f, kLocked);
  // Above the pages and the waiting panel, below the toasts.
  addChild(panel, 6);
  m_pInvitation = panel;
}

void HostOverlay::closeInvitation() {
  if (!m_pInvitation) return;
  m_pInvitation->removeFromParent();
  m_pInvitation = nullptr;
}

// The buttons' labels carry no kButtonName here, so accept and decline each get a line of their
// own, between the invitation's text and the hint.
std::vector<std::string> HostOverlay::invitationLines() const { return labelLines(m_pInvitation); }

// Accept spans x 75 to 225 and decline 255 to 405, so the strip between them gives -1.
int HostOverlay::invitationButtonAt(float x, float y) const {
  if (!m_pInvitation || std::fabs(y - kInviteButtonY) > kInviteButtonH / 2) return -1;
  if (std::fabs(x - kInviteAcceptX) <= kInviteButtonW / 2) return 0;
  if (std::fabs(x - kInviteDeclineX) <= kInviteButtonW / 2) return 1;
  return -1;
}

// Needs no open notice, since the centres are constants; any number but 0 gives the decline
// button.
void HostOverlay::invitationButtonCentre(int button, float& x, float& y) {
  x = button == 0 ? kInviteAcceptX : kInviteDeclineX;
  y = kInviteButtonY;
}
