#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFixture.h"
#include "engine/base/Log.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

// Adds no members; it only groups these tests under their own suite name on top of EngineTest.
class StorageTest : public EngineTest {};

TEST_F(StorageTest, UserDefaultValuesSurviveAReload) {
  UserDefault* ud = UserDefault::getInstance();
  ud->setBoolForKey("snd_on", false);
  ud->setIntegerForKey("plcnt", 41);
  ud->setStringForKey("name", "\xed\x95\x9c\xea\xb8\x80 \xf0\x9f\x8e\xb1");  // Korean and U+1F3B1
  ud->setDoubleForKey("ratio", 0.25);
  ASSERT_TRUE(ud->flush());
  // A successful flush must leave no ".tmp" file beside the settings file.
  EXPECT_FALSE(std::filesystem::exists(ud->getFilePath() + ".tmp"));

  // A second object on the same path has to get its values from disk, not from the singleton's
  // memory.
  UserDefault reread(ud->getFilePath());
  // The default passed here is the opposite of the stored value, so a lost key would read as true
  // and fail.
  EXPECT_FALSE(reread.getBoolForKey("snd_on", true));
  EXPECT_EQ(reread.getIntegerForKey("plcnt"), 41);
  EXPECT_EQ(reread.getStringForKey("name"), "\xed\x95\x9c\xea\xb8\x80 \xf0\x9f\x8e\xb1");
  EXPECT_DOUBLE_EQ(reread.getDoubleForKey("ratio"), 0.25);
  // Missing keys and values of another type give the caller's default.
  EXPECT_TRUE(reread.getBoolForKey("music_on", true));
  EXPECT_EQ(reread.getIntegerForKey("name", -3), -3);
}

TEST_F(StorageTest, MalformedSettingsFileFallsBackToDefaultsAndIsKept) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"truncated", "{\"plcnt\": 4"}, {"not an object", "[1, 2]"}, {"garbage", "\x01\x02\xff"}, {"empty", ""}};
  LogCapture quiet;
  for (const Case& c : cases) {
    // Each case has its own file, such as ud-truncated.json, so a ".corrupt" copy left by one case
    // cannot satisfy the check of another.
    const std::string path = data(std::string("ud-") + c.name + ".json");
    write(path, c.text);
    UserDefault ud(path);
    // The truncated text already holds "plcnt": 4 before it breaks off, yet 0 is expected: nothing
    // is salvaged from a file that does not parse.
    EXPECT_EQ(ud.getIntegerForKey("plcnt", 0), 0) << c.name;
    // The case named empty is left out of the corruption checks; it only has to give defaults and
    // accept a save.
    if (*c.text) {
      EXPECT_TRUE(ud.wasCorrupt()) << c.name;
      EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << c.name;
    }
    // The same path must stay usable after a bad load, so a new value is saved and read back by a
    // fresh object.
    ud.setIntegerForKey("plcnt", 1);
    ASSERT_TRUE(ud.flush());
    EXPECT_EQ(UserDefault(path).getIntegerForKey("plcnt"), 1) << c.name;
  }
}

TEST_F(StorageTest, PropertyListDictionaries) {
  write(res("raw/good.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>BTN_CLICK</key><string>btn_click.wav</string>\n"
        "  <key>count</key><integer>12</integer>\n"
        "  <key>on</key><true/>\n"
        "  <key>text</key><string>a &amp; b|second line</string>\n"
        "  <key>nested</key><dict><key>k</key><real>1.5</real></dict>\n"
        "  <key>list</key><array><string>x</string><integer>2</integer></array>\n"
        "</dict></plist>\n");
  Dictionary* d = Dictionary::createWithContentsOfFile("raw/good.plist");
  ASSERT_NE(d, nullptr);
  // Only the top level counts: BTN_CLICK, count, on, text, nested and list make six, and the k
  // inside nested is not among them.
  EXPECT_EQ(d->count(), 6u);
  EXPECT_EQ(d->valueForKey("BTN_CLICK"), "btn_click.wav");
  // An integer element is also readable as text through valueForKey.
  EXPECT_EQ(d->valueForKey("count"), "12");
  EXPECT_EQ(d->valueForKey("text"), "a & b|second line");
  EXPECT_EQ(d->valueForKey("missing"), "");
  EXPECT_TRUE(d->objectForKey("on")->asBool());
  EXPECT_DOUBLE_EQ(d->objectForKey("nested")->find("k")->asReal(), 1.5);
  EXPECT_EQ(d->objectForKey("list")->asArray().size(), 2u);
  EXPECT_EQ(d->allKeys().front(), "BTN_CLICK");

  const char* bad[] = {
      "",
      "<plist><dict><key>a</key>",                            // truncated XML
      "<plist><array><string>x</string></array></plist>",     // root is not a dictionary
      "<plist><dict><string>no key</string></dict></plist>",  // value without key
      "<plist><dict><key>a</key></dict></plist>",             // key without value
      "<plist><dict><key>a</key><blob/></dict></plist>",      // unknown element
      "<dict><key>a</key><string>b</string></dict>",          // no plist element
  };
  {
    LogCapture quiet;
    for (const char* text : bad) {
      write(res("raw/bad.plist"), text);
      // One bad spot rejects the whole file: the result is null, not a dictionary of the entries
      // read so far.
      EXPECT_EQ(Dictionary::createWithContentsOfFile("raw/bad.plist"), nullptr) << text;
    }
  }
  EXPECT_EQ(Dictionary::createWithContentsOfFile("raw/none.plist"), nullptr);
}

TEST_F(StorageTest, SearchPathsAreTriedAfterTheRootInTheOrderAdded) {
  FileUtils* fu = FileUtils::getInstance();
  fu->addSearchPath("gfx/pool/small");
  fu->addSearchPath("gfx/pool/kor");
  // The copies differ in content to show which one wins: a.png is in both search paths and the
  // first added gives "small", b.png is only in the second, and c.png is taken from the root
  // although small has one too.
  write(res("gfx/pool/small/a.png"), "small");
  write(res("gfx/pool/kor/a.png"), "kor");
  write(res("gfx/pool/kor/b.png"), "kor");
  write(res("c.png"), "root");
  write(res("gfx/pool/small/c.png"), "small");
  EXPECT_EQ(fu->getStringFromFile("a.png"), "small");
  EXPECT_EQ(fu->getStringFromFile("b.png"), "kor");
  EXPECT_EQ(fu->getStringFromFile("c.png"), "root");
  EXPECT_EQ(fu->fullPathForFilename("missing.png"), "");
  // Starts as true so that the false below can only come from getFileData reporting the failure.
  bool ok = true;
  EXPECT_TRUE(fu->getFileData("missing.png", &ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(fu->getWritablePath().back(), '/');

  // A relative root is made absolute, so a full path looked up again still finds the file.
  const std::filesystem::path here = std::filesystem::current_path();
  // The working directory is m_dir only while the root is set. Once it is restored, a root kept as
  // plain "res" would no longer lead to these files.
  std::filesystem::current_path(m_dir);
  fu->setResourceRoot("res");
  std::filesystem::current_path(here);
  // a.png is not directly under the root, so finding it also shows that the search paths outlive a
  // change of root.
  const std::string full = fu->fullPathForFilename("a.png");
  // Stops the test here on failure, since front() on an empty string is undefined.
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.front(), '/');
  EXPECT_EQ(fu->fullPathForFilename(full), full);
  EXPECT_EQ(fu->getStringFromFile(full), "small");
}

TEST_F(StorageTest, SilentAudioKeepsIdsAndState) {
  AudioEngine* a = AudioEngine::getInstance();
  // Four bytes are no playable sound; the checks below need the file to exist, not to decode.
  write(res("mfx/click.wav"), "RIFF");
  {
    LogCapture log;
    // Id 0 means that nothing was started, which is why the real ids below are compared with 0.
    EXPECT_EQ(a->playEffect("mfx/missing.wav"), 0u);
    EXPECT_TRUE(log.contains("mfx/missing.wav")) << log.text();
  }
  const unsigned id1 = a->playEffect("mfx/click.wav");
  const unsigned id2 = a->playEffect("mfx/click.wav", true);
  EXPECT_NE(id1, 0u);
  EXPECT_NE(id2, 0u);
  EXPECT_NE(id1, id2);
  EXPECT_TRUE(a->isEffectLoaded("mfx/click.wav"));
  a->pauseAllEffects();
  EXPECT_TRUE(a->isEffectPaused(id2));
  a->stopEffect(id2);
  EXPECT_FALSE(a->isEffectActive(id2));

  write(res("mfx/bgm.ogg"), "OggS");
  a->playBackgroundMusic("mfx/bgm.ogg", true);
  EXPECT_TRUE(a->isBackgroundMusicPlaying());
  a->pauseBackgroundMusic();
  a->resumeBackgroundMusic();
  a->resumeBackgroundMusic();  // not paused any more: no second resume
  // The first resume takes the count to 1 and the second leaves it there.
  EXPECT_EQ(a->getMusicResumeCount(), 1u);
}

// A path backend that remembers the full paths it was given.
class PathAudio : public SilentAudioBackend {
 public:
  // The vector is borrowed, not owned, so it must outlive every playEffect call on this backend.
  explicit PathAudio(std::vector<std::string>* paths) : m_pPaths(paths) {}
  bool playEffect(unsigned id, const std::string& path, bool loop) override {
    m_pPaths->push_back(path);
    // Hands on to the silent backend so that its own record of playing effects is still kept.
    return SilentAudioBackend::playEffect(id, path, loop);
  }

 private:
  std::vector<std::string>* m_pPaths;
};

TEST_F(StorageTest, AudioTracksABoundedNumberOfEffectsAndKeepsTheLoopedOnes) {
  AudioEngine* a = AudioEngine::getInstance();
  write(res("mfx/click.wav"), "RIFF");
  const unsigned looped = a->playEffect("mfx/click.wav", true);
  const unsigned first = a->playEffect("mfx/click.wav");
  unsigned last = 0;
  // Together with the two above this makes 1002 effects, enough to push out first. The looped one
  // is older still, so its survival comes from looping and not from its age.
  for (int i = 0; i < 1000; ++i) last = a->playEffect("mfx/click.wav");
  EXPECT_TRUE(a->isEffectActive(looped));
  EXPECT_TRUE(a->isEffectActive(last));
  EXPECT_FALSE(a->isEffectActive(first));
  // What the engine forgets it stops, so the backend's own record stays bounded too.
  EXPECT_FALSE(a->getBackend()->isEffectPlaying(first));
  EXPECT_TRUE(a->getBackend()->isEffectPlaying(looped));
  // An explicit stop still ends a looped effect, in the backend as well.
  a->stopEffect(looped);
  EXPECT_FALSE(a->getBackend()->isEffectPlaying(looped));
}

TEST_F(StorageTest, AudioResolvesAgainWhenTheResourceRootChanges) {
  std::vector<std::string> paths;
  AudioEngine* a = AudioEngine::getInstance();
  a->setBackend(std::make_unique<PathAudio>(&paths));
  FileUtils* fu = FileUtils::getInstance();
  write(res("mfx/click.wav"), "RIFF");
  const std::filesystem::path rootB = m_dir / "other_res";
  std::filesystem::create_directories(rootB / "mfx");
  write((rootB / "mfx/click.wav").string(), "RIFF");

  a->playEffect("mfx/click.wav");
  a->playEffect("mfx/click.wav");
  // The same relative name exists under both roots, so the third play succeeds either way; only
  // the recorded path tells whether the name was resolved again or an old result reused.
  fu->setResourceRoot(rootB.string());
  a->playEffect("mfx/click.wav");
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], paths[1]);
  EXPECT_EQ(paths[2], fu->fullPathForFilename("mfx/click.wav"));
  EXPECT_NE(paths[2], paths[0]);
}

}  // namespace
