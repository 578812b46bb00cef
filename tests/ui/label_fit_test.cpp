// Fitting labels into their boxes: a text a little too wide is scaled, one that would shrink past
// the legible size breaks onto lines instead (words kept whole), and one that fits in no way is
// scaled down at the legible size as a last resort.
#include <gtest/gtest.h>

#include <string>

#include "UiTestEnv.h"
#include "engine/render/Label.h"
#include "ui/LabelFit.h"

namespace {

using uitest::UiTest;

class LabelFitTest : public UiTest {
 protected:
  static engine::Label* text(const std::string& s, float size) {
    return engine::Label::create(s, engine::kDefaultFontName, size);
  }
  static float shownWidth(const engine::Label* l) { return l->getContentSize().width * l->getScale(); }
  static float shownHeight(const engine::Label* l) { return l->getContentSize().height * l->getScale(); }
};

TEST_F(LabelFitTest, ATextThatFitsIsLeftAlone) {
  engine::Label* l = text("Replay", 14);
  labelfit::fitLabel(l, {94, 30});
  EXPECT_EQ(l->getScale(), 1.0f);
  EXPECT_EQ(l->getFontSize(), 14.0f);
  EXPECT_EQ(l->getLineCount(), 1);
  EXPECT_EQ(l->getDimensions().width, 0.0f);
}

TEST_F(LabelFitTest, ALittleTooWideIsScaledDownOnOneLine) {
  engine::Label* probe = text("Half speed", 14);
  const float natural = probe->getContentSize().width;
  // Room for nine tenths of it: the text shrinks to 12.6 px, still legible.
  engine::Label* l = text("Half speed", 14);
  labelfit::fitLabel(l, {natural * 0.9f, 30});
  EXPECT_EQ(l->getLineCount(), 1);
  EXPECT_NEAR(labelfit::shownSize(l), 14.0f * 0.9f, 0.05f);
  EXPECT_LE(shownWidth(l), natural * 0.9f + 0.5f);
}

TEST_F(LabelFitTest, TextsThatWouldShrinkPastLegibleWrapOntoTwoLinesInstead) {
  // A replay button's caption (94 x 30 of room) in German and in Russian, and a sentence of Thai
  // (no spaces: the shaper finds its breaks).
  struct Case {
    const char* text;
    float width, height;
  };
  for (const Case& c : {Case{"Halbe Geschwindigkeit", 94, 30}, Case{"Половинная скорость", 94, 30},
                        Case{"ความเร็วครึ่งหนึ่งของการเล่น", 94, 40}}) {
    SCOPED_TRACE(c.text);
    engine::Label* probe = text(c.text, 14);
    // One line would need less than the legible size.
    ASSERT_LT(14.0f * c.width / probe->getContentSize().width, labelfit::kMinLegibleSize);
    engine::Label* l = text(c.text, 14);
    labelfit::fitLabel(l, {c.width, c.height});
    EXPECT_GE(labelfit::shownSize(l), labelfit::kMinLegibleSize);
    EXPECT_EQ(l->getLineCount(), 2);
    EXPECT_LE(shownWidth(l), c.width + 0.5f);
    EXPECT_LE(shownHeight(l), c.height + 0.5f);
  }
}

TEST_F(LabelFitTest, WrappedWordsStayWholeAndTheSizeIsTheLargestThatFits) {
  engine::Label* l = text("Halbe Geschwindigkeit", 14);
  labelfit::fitLabel(l, {94, 30});
  const float size = labelfit::shownSize(l);
  ASSERT_EQ(l->getLineCount(), 2);
  // The long word on one line at the size chosen...
  EXPECT_LE(text("Geschwindigkeit", size)->getContentSize().width, 94.0f);
  // ...and half a pixel more would not have kept it whole.
  if (size < 14.0f) {
    EXPECT_GT(text("Geschwindigkeit", size + 0.5f)->getContentSize().width, 94.0f);
  }
}

TEST_F(LabelFitTest, WhatFitsInNoWayIsScaledDownAtTheLegibleSize) {
  // One long word in a narrow, low box: wrapping cannot help.
  engine::Label* l = text("Geschwindigkeitsbegrenzung", 14);
  labelfit::fitLabel(l, {60, 16});
  EXPECT_EQ(l->getFontSize(), labelfit::kMinLegibleSize);
  EXPECT_LT(l->getScale(), 1.0f);
  EXPECT_LE(shownWidth(l), 60.5f);
  EXPECT_LE(shownHeight(l), 16.5f);
}

TEST_F(LabelFitTest, FittingAgainAfterANewTextStartsFromTheLabelsOwnSize) {
  engine::Label* l = text("Halbe Geschwindigkeit", 14);
  labelfit::fitLabel(l, {94, 30});
  ASSERT_EQ(l->getLineCount(), 2);
  l->setFontSize(14);
  l->setString("Tempo");
  labelfit::fitLabel(l, {94, 30});
  EXPECT_EQ(l->getLineCount(), 1);
  EXPECT_EQ(l->getScale(), 1.0f);
  EXPECT_EQ(l->getDimensions().width, 0.0f);
}

}  // namespace
