// Every resource of the manifest, loaded the way the game loads it: pictures through the texture
// cache, the bitmap font through its label, sounds through the audio engine with a real decoder,
// property lists through the dictionary reader, the ball model through its loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ResourceTree.h"
#include "app/ResourceLayout.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "match/CCMD2Model.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "support/CaromTest.h"

namespace {

bool endsWith(const std::string& s, const char* suffix) {
  const std::string t(suffix);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The generated tree as the resource root, in place of the shared fixture's empty one.
class EngineLoadTest : public caromtest::CaromTest, public ::testing::WithParamInterface<std::string> {
 protected:
  EngineLoadTest() : caromtest::CaromTest("resources") {}
  void SetUp() override {
    caromtest::CaromTest::SetUp();
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->setResourceRoot(CAROM_RES_DIR);
    fu->addSearchPath(vantelo::layout::kScreenFolder);
    fu->addSearchPath(GetParam());
  }
  restest::ResourceTree m_tree{CAROM_RES_DIR, ASSETGEN_MANIFEST};
};

TEST_P(EngineLoadTest, PicturesLoadThroughTheTextureCache) {
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  int pictures = 0;
  for (const std::string& name : m_tree.entries()) {
    if (!endsWith(name, ".png") && !endsWith(name, ".webp")) continue;
    engine::Texture2D* tex = cache->addImage(name);
    ASSERT_NE(tex, nullptr) << name;
    EXPECT_GT(tex->getPixelsWide(), 0) << name;
    EXPECT_GT(tex->getPixelsHigh(), 0) << name;
    ++pictures;
  }
  EXPECT_GT(pictures, 0);
}

TEST_P(EngineLoadTest, FontsLoadThroughTheLabels) {
  for (const std::string& name : m_tree.entriesEndingWith(".fnt")) {
    engine::LabelBMFont* label = engine::LabelBMFont::create("x12", name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_GT(label->getContentSize().width, 0) << name;
    engine::BMFontConfiguration* conf = engine::BMFontConfiguration::get(name);
    ASSERT_NE(conf, nullptr) << name;
    ASSERT_GT(conf->pageCount(), 0u) << name;
    EXPECT_NE(conf->page(0), nullptr) << name;
  }
  // The TrueType text of the game comes from the system fonts: Latin and Korean both render.
  for (const char* text : {"CONTINUE", "\xea\xb3\x84\xec\x86\x8d"}) {
    engine::Label* label = engine::Label::create(text, "", 20);
    ASSERT_NE(label, nullptr) << text;
    EXPECT_GT(label->getContentSize().width, 0) << text;
  }
}

TEST_P(EngineLoadTest, SoundsDecodeThroughTheAudioEngine) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a real decoder, no sound card needed
  auto backend = std::make_unique<SdlAudioBackend>();
  ASSERT_TRUE(backend->ok());
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  audio->setBackend(std::move(backend));
  for (const std::string& name : m_tree.entriesEndingWith(".wav")) {
    EXPECT_TRUE(audio->preloadEffect(name)) << name;
    EXPECT_NE(audio->playEffect(name), 0u) << name;
  }
  audio->stopAllEffects();
}

TEST_P(EngineLoadTest, DataFilesReadAsDictionaries) {
  for (const std::string& name : m_tree.entries()) {
    if (!endsWith(name, ".plist") && !endsWith(name, ".xml")) continue;
    EXPECT_NE(engine::Dictionary::createWithContentsOfFile(name), nullptr) << name;
  }
}

TEST_P(EngineLoadTest, TheBallModelLoadsWithEachBallTexture) {
  for (const std::string& name : m_tree.entriesEndingWith(".md2")) {
    for (int ball = 0; ball < 4; ++ball) {
      const std::string texture = "md/ball3_0" + std::to_string(ball) + ".png";
      CCMD2Model* model = CCMD2Model::create();
      ASSERT_NE(model, nullptr);
      EXPECT_TRUE(model->Load(name.c_str(), texture.c_str())) << name << " with " << texture;
      ASSERT_NE(model->GetModelData(), nullptr) << name;
      EXPECT_GT(model->GetModelData()->nTriangles, 0) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, EngineLoadTest, ::testing::ValuesIn(restest::ResourceTree::languageDirs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(info.param.rfind('/') + 1);
                         });

}  // namespace
