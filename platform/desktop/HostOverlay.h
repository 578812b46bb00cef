#pragma once
// What the desktop host draws above the game (the director's notification node): toasts, one at a
// time for their time as a phone shows them, and the game service page listing the achievements
// and the best scores, which covers the game until it is closed.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class GameServiceStore;

class HostOverlay : public engine::Node {
 public:
  static constexpr float kShortToastSeconds = 2.0f;
  static constexpr float kLongToastSeconds = 3.5f;

  static HostOverlay* create();
  bool init() override;

  // Queued behind the toast being shown.
  void showToast(const std::string& text, float seconds);
  // Advances the toasts by dt seconds of real time (they run on while the game is paused).
  void tick(float dt);
  // The toast on screen ("" for none) and how many wait behind it.
  std::string currentToast() const;
  size_t queuedToasts() const { return m_toasts.size(); }

  // The page over the whole design area; opening it again shows the store's current contents.
  // `player` is the line under the title ("Mira, signed in").
  void openServicePage(const GameServiceStore& store, const std::string& player);
  void closeServicePage();
  bool isServicePageOpen() const { return m_pPage != nullptr; }
  // Every line of the page, top to bottom, each row as "title: state" (empty when closed).
  std::vector<std::string> servicePageLines() const { return m_pageLines; }

 private:
  struct Toast {
    std::string text;
    float seconds;
  };
  void showNextToast();
  engine::Label* addLine(engine::Node* parent, const std::string& text, float size, float x, float y,
                         bool rightAligned);

  std::deque<Toast> m_toasts;        // waiting
  engine::Node* m_pToast = nullptr;  // child while one is shown
  std::string m_strToast;
  float m_fToastLeft = 0;
  engine::Node* m_pPage = nullptr;  // child while open
  std::vector<std::string> m_pageLines;
};
