// Pictures, text and node sizes without any GL context: what logic tests and layout rely on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/ScrollView.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "render/GLStateCache.h"
#include "render/QuadBatch.h"
#include "render_fixtures.h"

using namespace engine;

namespace {

// Built on EngineTest and not RenderTest, so no offscreen surface is made and the tests run
// without an EGL device.
class RenderNodesTest : public EngineTest {};

TEST_F(RenderNodesTest, PicturesDecodeAndAreCachedByFullPath) {
  ASSERT_TRUE(writePng(res("pics/quad.png"), 16, 16, quadrantPixels()));
  ASSERT_TRUE(writeWebp(res("pics/quad.webp"), 16, 16, quadrantPixels()));
  // Lets the bare name "quad.png" resolve to the copy under pics, so the calls below reach one
  // file by three different names.
  FileUtils::getInstance()->addSearchPath("pics");
  TextureCache* cache = TextureCache::getInstance();

  Texture2D* png = cache->addImage("quad.png");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->getPixelsWide(), 16);
  EXPECT_EQ(png->getContentSize(), Size(16, 16));
  // Same file by another name: same texture.
  EXPECT_EQ(cache->addImage("pics/quad.png"), png);
  EXPECT_EQ(cache->addImage(res("pics/quad.png")), png);

  Texture2D* webp = cache->addImage("quad.webp");
  ASSERT_NE(webp, nullptr);
  EXPECT_NE(webp, png);
  // Lossless WebP gives the same pixels; rows start at the top (red quadrant first).
  EXPECT_EQ(webp->getPixels(), png->getPixels());
  const uint8_t* topLeft = &png->getPixels()[0];
  EXPECT_EQ(topLeft[0], 255);
  EXPECT_EQ(topLeft[1], 0);
  // Row 15, column 0: byte 15 * 16 * 4 = 960. That pixel is in the blue quadrant, so its third
  // channel is full.
  const uint8_t* bottomLeft = &png->getPixels()[(15 * 16) * 4];
  EXPECT_EQ(bottomLeft[2], 255);
  // Four addImage calls, but only two distinct files, so two textures.
  EXPECT_EQ(cache->getTextureCount(), 2u);
}

TEST_F(RenderNodesTest, MissingOrDamagedPictureGivesNullAndOneLogLine) {
  // The eight signature bytes are a real PNG's and the rest is not, so looking at the signature
  // alone would not reject this file.
  write(res("broken.png"), "\x89PNG\r\n\x1a\nnot really");
  for (const char* name : {"nothere.png", "broken.png"}) {
    // A new capture for each name, so the count below covers just the three failed loads in this
    // pass.
    LogCapture log;
    EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr) << name;
    EXPECT_EQ(Sprite::create(name), nullptr) << name;
    EXPECT_EQ(Scale9Sprite::create(name), nullptr) << name;
    const std::string err = log.text();
    size_t lines = 0;
    // Counts occurrences of the file name, not line breaks. Three failing calls must still give
    // one, so a failure already reported is not logged again.
    for (size_t p = err.find(name); p != std::string::npos; p = err.find(name, p + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
  }
}

TEST_F(RenderNodesTest, SpritesAndPanelsTakeTheirSizeFromPicturesAndRects) {
  ASSERT_TRUE(writePng(res("quad.png"), 16, 16, quadrantPixels()));
  Sprite* whole = Sprite::create("quad.png");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getContentSize(), Size(16, 16));
  EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // The content size comes from the rect, 8x4, not from the 16x16 picture.
  Sprite* part = Sprite::create("quad.png", Rect(8, 0, 8, 4));
  EXPECT_EQ(part->getContentSize(), Size(8, 4));
  // A sprite without a picture is a flat rectangle sized by its texture rect.
  Sprite* flat = Sprite::create();
  EXPECT_EQ(flat->getContentSize(), Size(0, 0));
  flat->setTextureRect(Rect(0, 0, 480, 800));
  EXPECT_EQ(flat->getContentSize(), Size(480, 800));

  // The empty first rect selects the whole picture, as the 16x16 original size shows; the second
  // marks the stretchable centre, leaving 4 pixels on each side.
  Scale9Sprite* panel = Scale9Sprite::create("quad.png", Rect(), Rect(4, 4, 8, 8));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getOriginalSize(), Size(16, 16));
  EXPECT_EQ(panel->getContentSize(), Size(16, 16));
  panel->setContentSize(Size(400, 280));
  EXPECT_EQ(panel->getContentSize(), Size(400, 280));
  // No scale is set, so the bounding box is as large as the content size.
  EXPECT_EQ(panel->boundingBox().size, Size(400, 280));
}

TEST_F(RenderNodesTest, VisitingWithoutAContextComputesTransformsAndDrawsNothing) {
  ASSERT_TRUE(writePng(res("quad.png"), 16, 16, quadrantPixels()));
  Director* d = Director::getInstance();
  ASSERT_FALSE(gl::isContextAvailable());
  Scene* scene = Scene::create();
  Node* holder = Node::create();
  holder->setPosition(100, 50);
  holder->setScale(2);
  scene->addChild(holder);
  Sprite* s = Sprite::create("quad.png");
  s->setPosition(10, 10);
  holder->addChild(s);
  scene->addChild(Label::create("text", "", 20));
  d->runWithScene(scene);
  // Reset after the setup, so the zero checked below belongs to these two frames.
  GLStateCache::resetDrawCalls();
  frames(2);
  EXPECT_EQ(GLStateCache::drawCalls(), 0u);
  // Also checks that no quads are left queued for a later flush.
  EXPECT_EQ(QuadBatch::instance().pending(), 0u);
  // The sprite's bottom-left corner: holder at (100, 50) x2, sprite anchor (8, 8) at (10, 10).
  const Vec2 corner = s->getLastWorldTransform().apply(Vec2(0, 0));
  // Works out to 100 + 2 * 2 = 104 across and 50 + 2 * 2 = 54 up.
  EXPECT_FLOAT_EQ(corner.x, 100 + 2 * (10 - 8));
  EXPECT_FLOAT_EQ(corner.y, 50 + 2 * (10 - 8));
}

TEST_F(RenderNodesTest, LabelSizeFollowsTextFontSizeBoxAndLineBreaks) {
  Label* one = Label::create("Hello", "", 20);
  const Size s1 = one->getContentSize();
  // Ranges and not exact sizes, because glyph widths and line height depend on the font.
  EXPECT_GT(s1.width, 30);
  EXPECT_GE(s1.height, 20);
  EXPECT_LE(s1.height, 30);
  EXPECT_EQ(one->getLineCount(), 1);

  // Twice the size, about twice the extent.
  Label* big = Label::create("Hello", "", 40);
  EXPECT_NEAR(big->getContentSize().width, 2 * s1.width, 4);
  EXPECT_NEAR(big->getContentSize().height, 2 * s1.height, 3);

  Label* two = Label::create("Hello\nHello", "", 20);
  EXPECT_EQ(two->getLineCount(), 2);
  // Height is the line count times one line's height, while width is that of the widest line, here
  // the same "Hello" twice.
  EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * s1.height);
  EXPECT_FLOAT_EQ(two->getContentSize().width, s1.width);

  // A box width wraps at spaces and gives the label exactly that width.
  Label* wrapped =
      Label::create("the quick brown fox jumps over the lazy dog", "", 20, Size(120, 0), TextHAlignment::Center);
  EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 120);
  EXPECT_GE(wrapped->getLineCount(), 3);
  // The 0 in Size(120, 0) leaves the height free, so it grows by one line height per wrapped line.
  EXPECT_FLOAT_EQ(wrapped->getContentSize().height, wrapped->getLineCount() * s1.height);
  // One long word still breaks rather than overflowing.
  Label* word = Label::create("Supercalifragilistic", "", 20, Size(60, 0), TextHAlignment::Left);
  EXPECT_GE(word->getLineCount(), 3);
  // A fixed box height is kept whatever the text.
  Label* boxed = Label::create("short", "", 20, Size(200, 100), TextHAlignment::Left, TextVAlignment::Bottom);
  EXPECT_EQ(boxed->getContentSize(), Size(200, 100));

  // Changing the text re-measures; the same text again changes nothing.
  one->setString("Hello, world");
  EXPECT_GT(one->getContentSize().width, s1.width);
  one->setString("");
  // An empty label has no size at all, unlike the bitmap font label in the next test, which keeps
  // one line's height.
  EXPECT_EQ(one->getContentSize(), Size(0, 0));
}

// A text the label showed before comes back with its own picture (nothing shaped or drawn again),
// in the same place; a change of style draws anew.
TEST_F(RenderNodesTest, ALabelShowingAnEarlierTextAgainTakesItsPicture) {
  Label* power = Label::create("50%", "", 12);
  Texture2D* fifty = power->getTexture();
  ASSERT_NE(fifty, nullptr);
  const Size size = power->getContentSize();
  const Rect rect = power->getTextureRect();
  power->setString("51%");
  EXPECT_NE(power->getTexture(), fifty);
  power->setString("");
  power->setString("50%");
  EXPECT_EQ(power->getTexture(), fifty);
  EXPECT_EQ(power->getContentSize(), size);
  EXPECT_EQ(power->getTextureRect(), rect);
  EXPECT_EQ(power->getLineCount(), 1);
  // Another size or box: drawn again, at its own size.
  power->setFontSize(24);
  EXPECT_NE(power->getTexture(), fifty);
  EXPECT_GT(power->getContentSize().width, size.width);
  power->setFontSize(12);
  power->setDimensions(Size(80, 0));
  EXPECT_EQ(power->getContentSize().width, 80);
  power->setDimensions(Size());
  EXPECT_EQ(power->getContentSize(), size);
}

TEST_F(RenderNodesTest, ALabelKeepsThePicturesOfTheTextsItIsToldToKeep) {
  Label* power = Label::create("0", "", 12);
  std::vector<std::string> powers;
  for (int i = 1; i <= 100; ++i) powers.push_back(std::to_string(i) + "%");
  power->keepPicturesOf(powers);
  EXPECT_EQ(power->getString(), "0") << "the text shown stays";
  // Each text's picture, the first time it is shown after `pictures` was cleared.
  std::map<std::string, Texture2D*> pictures;
  auto showAll = [&] {
    for (const std::string& t : powers) {
      power->setString(t);
      ASSERT_NE(power->getTexture(), nullptr) << t;
      const auto first = pictures.emplace(t, power->getTexture()).first;
      EXPECT_EQ(power->getTexture(), first->second) << t << " was drawn again";
    }
  };
  showAll();
  const std::map<std::string, Texture2D*> small = pictures;
  power->setString("37%");
  const Size smallSize = power->getContentSize();
  // More other texts than a label keeps: the pictures of those to keep all stay.
  for (int i = 0; i < 150; ++i) power->setString("clock " + std::to_string(i));
  showAll();
  // Another size: drawn again in it, and kept in it.
  power->setFontSize(24);
  pictures.clear();
  showAll();
  EXPECT_NE(pictures.at("37%"), small.at("37%"));
  power->setString("37%");
  EXPECT_GT(power->getContentSize().height, smallSize.height);
  showAll();
}

TEST_F(RenderNodesTest, BitmapFontLaysOutAdvancesLinesAndWraps) {
  writeBitmapFont(m_dir.string() + "/res");
  // Width 0 means no wrapping. With an advance of 10 for "A" and 5 for the space, "AA AA" takes 4
  // * 10 + 5 = 45. Limited to 30 it breaks at the space, which then adds nothing, giving two lines
  // of 20. "AAAAA" splits into 3 + 2 letters, so 30 wide and 20 high.
  struct Case {
    const char* text;
    float width;
    Size size;
  } cases[] = {
      {"A", 0, Size(10, 10)},      {"AAA", 0, Size(30, 10)},    {"A\nAA", 0, Size(20, 20)},
      {"AA AA", 0, Size(45, 10)},  {"AA AA", 30, Size(20, 20)},  // the second word moves to a new line
      {"AAAAA", 30, Size(30, 20)},                               // a word longer than the line breaks inside
      {"", 0, Size(0, 10)},
  };
  for (const Case& c : cases) {
    LabelBMFont* l = LabelBMFont::create(c.text, "tiny.fnt", c.width);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), c.size) << '"' << c.text << "\" width " << c.width;
  }
  EXPECT_EQ(LabelBMFont::create("A", "nothere.fnt"), nullptr);
  // This file exists but does not parse; the result is null, the same as for a missing one.
  write(res("bad.fnt"), "this is not a font\n");
  EXPECT_EQ(LabelBMFont::create("A", "bad.fnt"), nullptr);
}

TEST_F(RenderNodesTest, ScrollViewClampsItsOffsetAndFollowsADrag) {
  Director* d = Director::getInstance();
  // Nothing is drawn, but touches enter through the view. Frame and design sizes are equal, so
  // screen points map one to one apart from the flipped y.
  GLView* view = GLView::create();
  view->setFrameSize(480, 800);
  view->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
  d->setOpenGLView(view);
  Scene* scene = Scene::create();
  ScrollView* sv = ScrollView::create(Size(100, 100));
  sv->setPosition(20, 20);
  sv->setContentSize(Size(100, 400));
  scene->addChild(sv);
  d->runWithScene(scene);
  // The scene starts on a frame, so without this one the scroll view would not be running when the
  // touches arrive.
  frames(1);

  EXPECT_EQ(sv->getViewSize(), Size(100, 100));
  EXPECT_EQ(sv->getContainerSize(), Size(100, 400));
  sv->scrollToTop();
  // The offset's y runs from view height minus content height, 100 - 400 = -300, where the top
  // shows, up to 0.
  EXPECT_EQ(sv->getContentOffset(), Vec2(0, -300));
  sv->setContentOffset(Vec2(50, 200));
  // Content and view are both 100 wide, so x has no room to move and 50 becomes 0; y is cut from
  // 200 to its upper limit.
  EXPECT_EQ(sv->getContentOffset(), Vec2(0, 0));
  sv->setContentOffset(Vec2(0, -1000));
  EXPECT_EQ(sv->getContentOffset(), Vec2(0, -300));

  // Drag up by 40 points inside the view (screen y grows downwards).
  const int id = 1;
  // Screen y 730 is 70 from the bottom, so the touch is at (70, 70), inside the view's square from
  // 20 to 120.
  float x = 70, y = 800 - 70;
  view->handleTouchesBegin(1, &id, &x, &y);
  EXPECT_TRUE(sv->isDragging());
  y -= 40;
  view->handleTouchesMove(1, &id, &x, &y);
  view->handleTouchesEnd(1, &id, &x, &y);
  EXPECT_FALSE(sv->isDragging());
  // The content follows the finger: -300 + 40 = -260, still within the limits.
  EXPECT_EQ(sv->getContentOffset(), Vec2(0, -260));
  // A touch outside the view does not scroll it.
  x = 300;
  y = 100;
  // This one lands at (300, 700), well clear of the view.
  view->handleTouchesBegin(1, &id, &x, &y);
  EXPECT_FALSE(sv->isDragging());
  // Ends the second touch too, so the view is not left with one in progress.
  view->handleTouchesEnd(1, &id, &x, &y);
}

}  // namespace
