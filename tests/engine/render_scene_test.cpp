// Draws one scene of every node kind into an offscreen surface and checks pixels where each lands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <GLES2/gl2.h>

#include "engine/actions/TransitionScene.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawPrimitives.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/ScrollView.h"
#include "engine/render/Sprite.h"
#include "render/GLStateCache.h"
#include "render_fixtures.h"

using namespace engine;

namespace {

// A blue horizontal line, 6 pixels wide, through the node's origin.
class LineNode : public Node {
 public:
  static LineNode* create() { return createRef<LineNode>(); }
  void draw() override {
    DrawPrimitives::setColor(Color4B(0, 0, 255, 255));
    DrawPrimitives::setLineWidth(6);
    DrawPrimitives::drawLine(Vec2(0, 0), Vec2(160, 0));
    DrawPrimitives::reset();
  }
};

const Color4B kBackground(30, 90, 40, 255);

::testing::AssertionResult near(const Color4B& got, const Color4B& want, int tol = 3) {
  const int d[3] = {got.r - want.r, got.g - want.g, got.b - want.b};
  for (int v : d)
    if (std::abs(v) > tol)
      return ::testing::AssertionFailure()
             << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r) << ","
             << int(want.g) << "," << int(want.b) << ")";
  return ::testing::AssertionSuccess();
}

// Pixels of a framebuffer rectangle (bottom-left origin) that are close to a colour.
int countNear(const Image& img, int x0, int y0, int x1, int y1, const Color4B& c, int tol) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.pixel(x, img.getHeight() - 1 - y);
      if (std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol) ++n;
    }
  return n;
}

class RenderSceneTest : public RenderTest {};

TEST_F(RenderSceneTest, EveryNodeKindLandsWhereItShouldWithItsColours) {
  ASSERT_TRUE(writePng(res("quad.png"), 16, 16, quadrantPixels()));
  ASSERT_TRUE(writePng(res("panel.png"), 12, 12, panelPixels()));
  ASSERT_TRUE(writePng(res("white.png"), 8, 8, makePixels(8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; })));
  writeBitmapFont(m_dir.string() + "/res");

  Director* d = Director::getInstance();
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(kBackground));

  // Plain sprite, 4x: its 64x64 square covers (68..132, 668..732).
  Sprite* plain = Sprite::create("quad.png");
  ASSERT_NE(plain, nullptr);
  plain->setPosition(100, 700);
  plain->setScale(4);
  scene->addChild(plain);
  // The same turned a quarter clockwise: red goes from the top-left to the top-right.
  Sprite* turned = Sprite::create("quad.png");
  turned->setPosition(250, 700);
  turned->setScale(4);
  turned->setRotation(90);
  scene->addChild(turned);
  // Tinted, and half transparent over the background.
  Sprite* tinted = Sprite::create("white.png");
  tinted->setPosition(400, 700);
  tinted->setScale(4);
  tinted->setColor(Color3B(255, 128, 0));
  scene->addChild(tinted);
  Sprite* faded = Sprite::create("white.png");
  faded->setPosition(400, 600);
  faded->setScale(4);
  faded->setOpacity(128);
  scene->addChild(faded);

  // Nine-slice panel 200x100 centred at (240, 450): frame stays 4 points wide.
  Scale9Sprite* panel = Scale9Sprite::create("panel.png", Rect(), Rect(4, 4, 4, 4));
  ASSERT_NE(panel, nullptr);
  panel->setContentSize(Size(200, 100));
  panel->setPosition(240, 450);
  scene->addChild(panel);

  // Text: Latin in yellow, Korean in white.
  Label* latin = Label::create("Ferrolin Carom", "", 40);
  latin->setColor(Color3B(255, 255, 0));
  latin->setPosition(240, 330);
  scene->addChild(latin);
  Label* korean = Label::create("안녕하세요", "", 40);
  korean->setPosition(240, 260);
  scene->addChild(korean);

  // Bitmap font "A A" 4x in cyan at (100, 150): glyphs at content x 0..8 and 15..23, 25 wide.
  LabelBMFont* bm = LabelBMFont::create("A A", "tiny.fnt");
  ASSERT_NE(bm, nullptr);
  bm->setColor(Color3B(0, 255, 255));
  bm->setScale(4);
  bm->setPosition(100, 150);
  scene->addChild(bm);

  LineNode* line = LineNode::create();
  line->setPosition(300, 150);
  scene->addChild(line);

  // Scroll view 100x100 at (20, 20) over a 300-tall red container scrolled half way: only the part
  // inside the view may show.
  ScrollView* scroll = ScrollView::create(Size(100, 100));
  scroll->setPosition(20, 20);
  scroll->setContentSize(Size(100, 300));
  scroll->addChild(LayerColor::create(Color4B(200, 0, 0, 255), 100, 300));
  scroll->setContentOffset(Vec2(0, -100));
  scene->addChild(scroll);

  d->runWithScene(scene);
  GLStateCache::resetDrawCalls();
  d->mainLoop(1.0f / 60.0f);
  EXPECT_GT(GLStateCache::drawCalls(), 0u);

  Image shot;
  ASSERT_TRUE(m_surface->readPixels(shot));
  const std::filesystem::path artifacts = CAROM_ARTIFACT_DIR;
  std::filesystem::create_directories(artifacts);
  EXPECT_TRUE(shot.saveToPNG((artifacts / "render_scene.png").string()));

  auto at = [&](int x, int y) { return m_surface->pixelAt(x, y); };
  EXPECT_TRUE(near(at(5, 795), kBackground));
  // Plain sprite quadrants.
  EXPECT_TRUE(near(at(84, 716), Color4B(255, 0, 0, 255)));
  EXPECT_TRUE(near(at(116, 716), Color4B(0, 255, 0, 255)));
  EXPECT_TRUE(near(at(84, 684), Color4B(0, 0, 255, 255)));
  EXPECT_TRUE(near(at(116, 684), Color4B(255, 255, 255, 255)));
  EXPECT_TRUE(near(at(60, 700), kBackground));
  // Turned clockwise: red top-right, blue top-left, white bottom-left.
  EXPECT_TRUE(near(at(266, 716), Color4B(255, 0, 0, 255)));
  EXPECT_TRUE(near(at(234, 716), Color4B(0, 0, 255, 255)));
  EXPECT_TRUE(near(at(234, 684), Color4B(255, 255, 255, 255)));
  EXPECT_TRUE(near(at(266, 684), Color4B(0, 255, 0, 255)));
  // Tint multiplies; half opacity blends with what is below.
  EXPECT_TRUE(near(at(400, 700), Color4B(255, 128, 0, 255)));
  EXPECT_TRUE(near(at(400, 600), Color4B(143, 173, 148, 255)));
  // Nine-slice: frame at the edges, centre stretched everywhere else.
  const Color4B yellow(255, 255, 0, 255), magenta(255, 0, 255, 255);
  EXPECT_TRUE(near(at(142, 402), yellow));
  EXPECT_TRUE(near(at(142, 450), yellow));
  EXPECT_TRUE(near(at(240, 497), yellow));
  EXPECT_TRUE(near(at(240, 450), magenta));
  EXPECT_TRUE(near(at(150, 450), magenta));  // a plainly scaled picture would still be frame here
  EXPECT_TRUE(near(at(330, 490), magenta));
  EXPECT_TRUE(near(at(138, 450), kBackground));

  // Text: lit pixels inside the label's box, none just outside it.
  const Rect lb = latin->boundingBox();
  const int litLatin = countNear(shot, int(lb.getMinX()), int(lb.getMinY()), int(lb.getMaxX()), int(lb.getMaxY()),
                                 Color4B(255, 255, 0, 255), 40);
  EXPECT_GT(litLatin, int(lb.size.width * lb.size.height * 0.05)) << "yellow text pixels";
  EXPECT_EQ(countNear(shot, int(lb.getMinX()), int(lb.getMaxY()) + 2, int(lb.getMaxX()), int(lb.getMaxY()) + 12,
                      Color4B(255, 255, 0, 255), 40),
            0);
  const Rect kb = korean->boundingBox();
  // Hangul comes from the CJK font: five syllables of nearly an em each (a missing-glyph box of the
  // Latin font is about 0.6 em).
  EXPECT_GT(kb.size.width, 5 * 40 * 0.85f);
  EXPECT_LT(kb.size.width, 5 * 40 * 1.05f);
  const int litKorean = countNear(shot, int(kb.getMinX()), int(kb.getMinY()), int(kb.getMaxX()), int(kb.getMaxY()),
                                  Color4B(255, 255, 255, 255), 40);
  EXPECT_GT(litKorean, int(kb.size.width * kb.size.height * 0.08)) << "white text pixels";

  // Bitmap font: content 25x10 at 4x, centred at (100, 150): origin (50, 130).
  EXPECT_EQ(bm->getContentSize(), Size(25, 10));
  const Color4B cyan(0, 255, 255, 255);
  EXPECT_TRUE(near(at(50 + 16, 150), cyan));
  EXPECT_TRUE(near(at(50 + 48, 150), kBackground));  // the space between the glyphs
  EXPECT_TRUE(near(at(50 + 76, 150), cyan));
  EXPECT_TRUE(near(at(50 + 16, 132), kBackground));  // yoffset 1 and height 8 leave the bottom row empty

  // Line: 6 pixels wide, centred on y = 150.
  EXPECT_TRUE(near(at(380, 150), Color4B(0, 0, 255, 255)));
  EXPECT_TRUE(near(at(380, 152), Color4B(0, 0, 255, 255)));
  EXPECT_TRUE(near(at(380, 156), kBackground));

  // Scroll view clipping.
  const Color4B red(200, 0, 0, 255);
  EXPECT_TRUE(near(at(70, 70), red));
  EXPECT_TRUE(near(at(70, 118), red));
  EXPECT_TRUE(near(at(70, 170), kBackground));
  EXPECT_TRUE(near(at(70, 10), kBackground));
}

TEST_F(RenderSceneTest, TransitionFadeCoversTheScreenHalfWay) {
  Director* d = Director::getInstance();
  Scene* a = Scene::create();
  a->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  d->runWithScene(a);
  frames(1);
  EXPECT_TRUE(near(m_surface->pixelAt(240, 400), Color4B(0, 0, 255, 255)));
  Scene* b = Scene::create();
  b->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
  d->replaceScene(TransitionFade::create(1.0f, b, Color3B(255, 255, 255)));
  frames(1);   // the transition starts
  frames(30);  // half of 1 s: all white
  EXPECT_TRUE(near(m_surface->pixelAt(240, 400), Color4B(255, 255, 255, 255), 6));
  frames(15);  // three quarters: green half covered by white
  EXPECT_TRUE(near(m_surface->pixelAt(240, 400), Color4B(128, 255, 128, 255), 6));
  frames(15);
  EXPECT_EQ(d->getRunningScene(), b);
  EXPECT_TRUE(near(m_surface->pixelAt(240, 400), Color4B(0, 255, 0, 255)));
}

}  // namespace
