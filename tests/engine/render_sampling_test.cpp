// Sprites drawn offscreen, texel for pixel: at integer positions each pixel shows exactly the texel
// under it (its centre sampled, no blend with a neighbour), and a flip set through a Sprite pointer
// is the node's own (a label flips its text, the ink past its box included).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/OffscreenSurface.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "render_fixtures.h"

using namespace engine;

namespace {

class RenderSamplingTest : public RenderTest {
 protected:
  // Shows `node` alone on black and reads the surface back.
  Image show(Node* node) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    scene->addChild(node);
    if (!Director::getInstance()->getRunningScene())
      Director::getInstance()->runWithScene(scene);
    else
      Director::getInstance()->replaceScene(scene);
    frames(1);
    Image shot;
    EXPECT_TRUE(m_surface->readPixels(shot));
    return shot;
  }
};

// A steep ramp (16 levels a texel across, 16 down) filtered linearly: a sample a third of a pixel
// off its texel's centre would read five levels away from it.
TEST_F(RenderSamplingTest, AtIntegerPositionsEachPixelShowsTheTexelUnderIt) {
  const int w = 15, h = 12;
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
      p[0] = static_cast<uint8_t>(16 * x + 8);
      p[1] = static_cast<uint8_t>(16 * y + 8);
      p[2] = 0;
      p[3] = 255;
    }
  auto* texture = new Texture2D();
  ASSERT_TRUE(texture->initWithRGBA(rgba.data(), w, h, true));
  struct Case {
    float x, y;
    Vec2 anchor;
    bool flipX, flipY;
  } cases[] = {
      {100, 200, Vec2(0, 0), false, false}, {37, 611, Vec2(0, 0), false, false}, {240, 400, Vec2(0, 1), false, false},
      {300, 90, Vec2(1, 0), true, false},   {13, 700, Vec2(0, 0), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.flipX ? " flipped x" : "")
                                    << (c.flipY ? " flipped y" : ""));
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(c.anchor);
    sprite->setPosition(c.x, c.y);
    sprite->setFlipX(c.flipX);
    sprite->setFlipY(c.flipY);
    const Image shot = show(sprite);
    // The sprite's top-left pixel, rows from the top.
    const int left = static_cast<int>(c.x - c.anchor.x * w);
    const int top = kHeight - static_cast<int>(c.y + (1 - c.anchor.y) * h);
    int off = 0, worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int tx = c.flipX ? w - 1 - x : x, ty = c.flipY ? h - 1 - y : y;
        const uint8_t* got = shot.pixel(left + x, top + y);
        const int d = std::max(std::abs(got[0] - (16 * tx + 8)), std::abs(got[1] - (16 * ty + 8)));
        worst = std::max(worst, d);
        off += d > 1;
      }
    EXPECT_EQ(off, 0) << "worst difference " << worst << " levels";
  }
  texture->release();
}

// Flipping through a Sprite pointer is the label's own flip: the text turns about its box, the ink
// past the box with it, exactly as the label's setter does it.
TEST_F(RenderSamplingTest, ALabelFlippedThroughASpritePointerFlipsItsText) {
  Label::setTextLanguage("hi");
  const char* text = "की";  // a vowel sign reaching past the box
  auto draw = [&](bool throughSprite) {
    Label* label = Label::create(text, "", 40);
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(100, 700);
    if (throughSprite)
      static_cast<Sprite*>(label)->setFlipX(true);
    else
      label->setFlipX(true);
    EXPECT_TRUE(label->isFlipX());
    return show(label);
  };
  const Image own = draw(false);
  const Image viaSprite = draw(true);
  ASSERT_EQ(own.getWidth(), viaSprite.getWidth());
  int differing = 0, lit = 0;
  for (int y = 0; y < own.getHeight(); ++y)
    for (int x = 0; x < own.getWidth(); ++x) {
      differing += std::abs(own.pixel(x, y)[0] - viaSprite.pixel(x, y)[0]) > 8;
      lit += own.pixel(x, y)[0] > 128;
    }
  EXPECT_GT(lit, 50) << "the text is drawn";
  EXPECT_EQ(differing, 0);
  Label::setTextLanguage("");
}

}  // namespace
