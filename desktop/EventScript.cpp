/*
 * Turns script text into input steps sorted by frame. Loading reads the whole file and hands it to
 * the parser, which takes each line as a frame, an action and exactly that action's arguments.
 * Steps gather in a local list that reaches the caller once every line has parsed, so a bad line
 * leaves the script empty and the error names it.
 */
#include "EventScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Names match exactly, so "Escape" is unknown. The key is left as it was when nothing matches.
bool keyNamed(const std::string& name, ScriptStep::Key& key) {
  static const struct {
    const char* name;
    ScriptStep::Key key;
  } kKeys[] = {{"escape", ScriptStep::Key::Escape}, {"backspace", ScriptStep::Key::Backspace},
               {"f2", ScriptStep::Key::F2},         {"f11", ScriptStep::Key::F11},
               {"menu", ScriptStep::Key::Menu},     {"f1", ScriptStep::Key::F1},
               {"f3", ScriptStep::Key::F3},         {"f4", ScriptStep::Key::F4},
               {"f5", ScriptStep::Key::F5},         {"left", ScriptStep::Key::Left},
               {"right", ScriptStep::Key::Right},   {"up", ScriptStep::Key::Up},
               {"down", ScriptStep::Key::Down},     {"space", ScriptStep::Key::Space},
               {"shift", ScriptStep::Key::Shift},   {"return", ScriptStep::Key::Return},
               {"tab", ScriptStep::Key::Tab},       {"s", ScriptStep::Key::S},
               {"f", ScriptStep::Key::F},           {"h", ScriptStep::Key::H},
               {"r", ScriptStep::Key::R},           {"p", ScriptStep::Key::P}};
  for (const auto& k : kKeys)
    if (name == k.name) {
      key = k.key;
      return true;
    }
  return false;
}

}  // namespace

bool EventScript::parse(const std::string& text, EventScript& out, std::string& error) {
  out.m_steps.clear();
  std::vector<ScriptStep> steps;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in an error is the line's place in the
  // text.
  for (int number = 1; std::getline(lines, line); ++number) {
    // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a file name
    // cuts the line as well.
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::string action;
    ScriptStep s;
    if (!(in >> s.frame)) {
      std::string rest;
      // A second stream tells an empty line from one that lacks its frame: "key escape" is an
      // error, while a line with only a comment is skipped.
      if (std::istringstream(line) >> rest) {
        error = "line " + std::to_string(number) + ": a step starts with its frame number";
        return false;
      }
      continue;  // blank or comment
    }
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    if (s.frame < 0) return fail("frames count from 0");
    if (!(in >> action)) return fail("no action after the frame");
    // Reads whole numbers only: "240.5 400" stops at 240, and the ".5" then fails as Y.
    auto point = [&]() { return static_cast<bool>(in >> s.x >> s.y); };
    if (action == "key" || action == "press" || action == "release") {
      std::string name;
      if (!(in >> name) || !keyNamed(name, s.key)) return fail("unknown key '" + name + "'");
      s.action = action == "key"     ? ScriptStep::Action::Key
                 : action == "press" ? ScriptStep::Action::Press
                                     : ScriptStep::Action::Release;
    } else if (action == "wheel") {
      if (!point() || !(in >> s.notches) || s.notches == 0) return fail("wheel wants X Y and the notches (not 0)");
      s.action = ScriptStep::Action::Wheel;
    } else if (action == "click" || action == "down" || action == "move" || action == "up") {
      // A click is stored as a Down here; its Up is added once the line has passed every check.
      if (!point()) return fail(action + " wants X Y");
      s.action = action == "move" ? ScriptStep::Action::Move
                 : action == "up" ? ScriptStep::Action::Up
                                  : ScriptStep::Action::Down;
    } else if (action == "resize") {
      if (!point() || s.x <= 0 || s.y <= 0) return fail("resize wants a width and a height");
      s.action = ScriptStep::Action::Resize;
    } else if (action == "minimize") {
      s.action = ScriptStep::Action::Minimize;
    } else if (action == "restore") {
      s.action = ScriptStep::Action::Restore;
    } else if (action == "shot") {
      // The name ends at the first space, so a path with spaces fails below as unexpected text.
      if (!(in >> s.file)) return fail("shot wants a file");
      s.action = ScriptStep::Action::Shot;
    } else if (action == "close") {
      s.action = ScriptStep::Action::Close;
    } else {
      return fail("unknown action '" + action + "'");
    }
    std::string extra;
    if (in >> extra) return fail("unexpected '" + extra + "'");
    steps.push_back(s);
    // "40 click 240 400" becomes a Down at frame 40 and an Up at 41, both at the same point.
    if (action == "click") {
      s.action = ScriptStep::Action::Up;
      ++s.frame;
      steps.push_back(s);
    }
  }
  // A click's Up may lie later than the steps written after it, hence the sort. Being stable, it
  // keeps the written order within a frame, and the window's binary search by frame depends on the
  // result.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
  out.m_steps = std::move(steps);
  return true;
}

bool EventScript::load(const std::string& path, EventScript& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  // An empty file sets only this stream's fail bit; the text stays empty and parses as a script
  // without steps.
  text << in.rdbuf();
  return parse(text.str(), out, error);
}

std::vector<ScriptStep> EventScript::stepsAt(int frame) const {
  std::vector<ScriptStep> list;
  for (const ScriptStep& s : m_steps)
    if (s.frame == frame) list.push_back(s);
  return list;
}
