#pragma once
// The announcements of the play scene over a dark cover: "game start" as its two words blink and
// fly apart, and "foul" for a ball in hand. The layer holding them is the scene's; it shows it.
namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace vantelo {

class Ball3Announcements {
 public:
  // The cover and the words in `layer`.
  void build(engine::Node* layer);
  // The start of a game: the two words blink, fly apart and hide; no foul.
  void showStart();
  // A foul: the words of the start hidden, the foul shown.
  void showFoul();

  engine::Sprite* getTextGame() const { return m_pTextGame; }
  engine::Sprite* getTextStart() const { return m_pTextStart; }
  engine::Sprite* getTextFoul() const { return m_pTextFoul; }

 private:
  engine::Sprite* m_pTextGame = nullptr;
  engine::Sprite* m_pTextStart = nullptr;
  engine::Sprite* m_pTextFoul = nullptr;
};

}  // namespace vantelo
