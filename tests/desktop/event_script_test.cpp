/*
 * Checks how EventScript::parse turns lines of text into steps, with no window or game running.
 * Each test parses a literal text into a script and an error string, then reads the result back
 * through steps(), stepsAt(frame) and lastFrame(), or compares the error word for word. The ASSERT
 * on a parse or a size comes before any indexing, so a failure ends the test instead of reading
 * past the end of a vector.
 */
#include <gtest/gtest.h>

#include <string>

#include "EventScript.h"

namespace {

using Action = ScriptStep::Action;

TEST(EventScript, StepsComeByFrameAndAClickReleasesOnTheNextFrame) {
  EventScript script;
  std::string error;
  ASSERT_TRUE(
      EventScript::parse("# a path through the page\n"
                         "40 click 240 400\n"
                         "\n"
                         "10 key f11   # full screen\n"
                         "41 shot out/page.png\n"
                         "5 resize 600 900\n"
                         "60 close\n",
                         script, error))
      << error;
  // Five script lines give six steps, because the click is stored as a Down at 40 and an Up at 41.
  ASSERT_EQ(script.steps().size(), 6u);
  // The resize is written fourth but has the lowest frame, 5, so finding it first shows that steps
  // are ordered by frame. Its width and height travel in x and y.
  EXPECT_EQ(script.steps()[0].action, Action::Resize);
  EXPECT_EQ(script.steps()[0].x, 600);
  EXPECT_EQ(script.steps()[0].y, 900);
  // The text after # on this line has to be dropped, since extra words after a step are an error
  // ("4 close now" below).
  EXPECT_EQ(script.steps()[1].key, ScriptStep::Key::F11);
  const std::vector<ScriptStep> press = script.stepsAt(40);
  ASSERT_EQ(press.size(), 1u);
  EXPECT_EQ(press[0].action, Action::Down);
  const std::vector<ScriptStep> next = script.stepsAt(41);
  ASSERT_EQ(next.size(), 2u);  // the release first, as written before the shot
  EXPECT_EQ(next[0].action, Action::Up);
  EXPECT_EQ(next[0].x, 240);
  EXPECT_EQ(next[0].y, 400);
  EXPECT_EQ(next[1].action, Action::Shot);
  EXPECT_EQ(next[1].file, "out/page.png");
  EXPECT_EQ(script.lastFrame(), 60);
  EXPECT_TRUE(script.stepsAt(7).empty());
}

TEST(EventScript, AMistakeNamesItsLineAndLeavesNothing) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"1 key escape\n2 key f12\n", "line 2: unknown key 'f12'"},
      {"2 press\n", "line 1: unknown key ''"},
      {"5 wheel 10 20\n", "line 1: wheel wants X Y and the notches (not 0)"},
      {"5 wheel 10 20 0\n", "line 1: wheel wants X Y and the notches (not 0)"},
      {"click 1 2\n", "line 1: a step starts with its frame number"},
      {"3 click 10\n", "line 1: click wants X Y"},
      {"3 resize 0 800\n", "line 1: resize wants a width and a height"},
      {"3 shot\n", "line 1: shot wants a file"},
      {"-1 close\n", "line 1: frames count from 0"},
      {"4 close now\n", "line 1: unexpected 'now'"},
      {"4 jump\n", "line 1: unknown action 'jump'"},
      {"4\n", "line 1: no action after the frame"},
  };
  for (const Case& c : cases) {
    EventScript script;
    std::string error;
    ASSERT_TRUE(EventScript::parse("0 close\n", script, error));  // a script that was there before
    EXPECT_FALSE(EventScript::parse(c.text, script, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(script.empty()) << c.text;
  }
}

TEST(EventScript, KeysAreHeldFromPressToReleaseAndTheWheelTurnsWhereThePointerIs) {
  EventScript script;
  std::string error;
  ASSERT_TRUE(
      EventScript::parse("10 press shift\n10 press left\n40 release left\n41 release shift\n"
                         "50 key space\n60 wheel 240 300 -3\n70 key tab\n",
                         script, error))
      << error;
  const std::vector<ScriptStep> held = script.stepsAt(10);
  // Steps sharing a frame keep their written order: shift goes down before left.
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].action, Action::Press);
  EXPECT_EQ(held[0].key, ScriptStep::Key::Shift);
  EXPECT_EQ(held[1].key, ScriptStep::Key::Left);
  ASSERT_EQ(script.stepsAt(40).size(), 1u);
  EXPECT_EQ(script.stepsAt(40)[0].action, Action::Release);
  EXPECT_EQ(script.stepsAt(40)[0].key, ScriptStep::Key::Left);
  // Unlike a click, a key stays a single step on its own frame.
  ASSERT_EQ(script.stepsAt(50).size(), 1u);
  EXPECT_EQ(script.stepsAt(50)[0].action, Action::Key);
  EXPECT_EQ(script.stepsAt(50)[0].key, ScriptStep::Key::Space);
  const std::vector<ScriptStep> wheel = script.stepsAt(60);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(wheel[0].action, Action::Wheel);
  EXPECT_EQ(wheel[0].x, 240);
  EXPECT_EQ(wheel[0].y, 300);
  // The sign of the notches survives parsing; only 0 is refused.
  EXPECT_EQ(wheel[0].notches, -3);
  ASSERT_EQ(script.stepsAt(70).size(), 1u);
  EXPECT_EQ(script.stepsAt(70)[0].key, ScriptStep::Key::Tab);
}

}  // namespace
