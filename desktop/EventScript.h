#pragma once
// A list of input steps the runner plays into its window at given frames, through the same event
// queue a person's mouse and keyboard fill: for tests and screenshots of a real window.
//
// One step a line, "FRAME ACTION [ARGS]"; '#' starts a comment:
//   30 key escape          a key pressed and let go: escape, backspace, f1, f2, f3, f4, f5, f11, menu,
//                          left, right, up, down, space, shift, return, s, f, h, r, p
//   31 press space / 90 release space   a key held down from one frame to another
//   40 click 240 400       press at frame 40, release at frame 41 (window pixels)
//   45 wheel 240 300 -2    the pointer at (240, 300), the wheel turned 2 notches towards the
//                          player (positive: away)
//   40 down 100 700 / 41 move 100 500 / 42 up 100 500
//   50 resize 600 900      asks the window system for that window size
//   60 minimize / 90 restore
//   70 shot out.png        writes the frame drawn at 70 as a PNG
//   99 close               as the window's close button
#include <string>
#include <vector>

struct ScriptStep {
  enum class Action { Key, Press, Release, Down, Move, Up, Wheel, Resize, Minimize, Restore, Shot, Close };
  enum class Key {
    Escape,
    Backspace,
    F2,
    F11,
    Menu,
    F1,
    F3,
    F4,
    F5,
    Left,
    Right,
    Up,
    Down,
    Space,
    Shift,
    Return,
    Tab,
    S,
    F,
    H,
    R,
    P
  };
  int frame = 0;
  Action action = Action::Close;
  Key key = Key::Escape;
  int x = 0;        // pointer position, or the width to resize to
  int y = 0;        // or the height
  int notches = 0;  // wheel: notches turned, positive away from the player
  std::string file;
};

class EventScript {
 public:
  // False with "line N: what is wrong" in `error`; `out` then holds nothing.
  static bool parse(const std::string& text, EventScript& out, std::string& error);
  static bool load(const std::string& path, EventScript& out, std::string& error);

  // The steps of one frame, in the order written (a click's release is on the next frame).
  std::vector<ScriptStep> stepsAt(int frame) const;
  bool empty() const { return m_steps.empty(); }
  int lastFrame() const { return m_steps.empty() ? -1 : m_steps.back().frame; }
  const std::vector<ScriptStep>& steps() const { return m_steps; }

 private:
  std::vector<ScriptStep> m_steps;  // by frame, stable
};
