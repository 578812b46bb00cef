// Hostile and damaged input at the engine's edges (the settings file, pictures), and the dispatch,
// lookup and turning rules whose faults would otherwise pass unnoticed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Image.h"
#include "engine/render/LabelBMFont.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Feeds the settings store, the picture and font loaders, the touch dispatcher, the file lookup
// and the rotation action with damaged or borderline input, and checks the results and, where it
// matters, the log. Tests build files in the fixture's temporary folders or forge bytes in memory
// with the small PNG and WebP writers below. A LogCapture in a narrow scope ties log lines to one
// case, and counting newlines in its text shows that a problem is reported once. Peak memory is
// read around decoding calls, since a refusal must come before a large buffer is used.
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// --- The settings file ---

class SettingsFileTest : public EngineTest {};

TEST_F(SettingsFileTest, UnloadableFileIsKeptAsideOnceAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"nested 2000 deep",
       [](const std::string& path) {
         // The brackets balance, so it is the depth and not a syntax error that makes this file
         // unloadable.
         std::ofstream(path) << "{\"plcnt\": 4, \"x\": " << std::string(2000, '[') << std::string(2000, ']') << "}";
       }},
      {"valid but over the size cap",
       [](const std::string& path) {
         // The padding alone is as long as the cap, so the text around it pushes the file over.
         std::ofstream(path) << "{\"plcnt\": 4, \"pad\": \"" << std::string(UserDefault::kMaxFileBytes, 'x') << "\"}";
       }},
      {"100 MB (sparse)",
       [](const std::string& path) {
         std::ofstream(path) << "{\"plcnt\": 4}";
         // Growing the file this way adds zero bytes without writing them, so 100 MB cost almost
         // no disk space or time.
         fs::resize_file(path, 100u << 20);
       }},
      {"a folder in its place", [](const std::string& path) { fs::create_directories(path + "/inner"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = data("UserDefault.json");
    // The case before leaves a fresh settings file and a kept-aside one. remove_all is used
    // because either path can be a folder.
    fs::remove_all(path);
    fs::remove_all(path + ".corrupt");
    c.make(path);
    {
      LogCapture log;
      UserDefault ud(path);
      EXPECT_TRUE(ud.wasCorrupt());
      // Three of the files contain plcnt 4. Getting the default shows that nothing is taken from a
      // file that was refused.
      EXPECT_EQ(ud.getIntegerForKey("plcnt", -1), -1);
      EXPECT_EQ(countOf(log.text(), "\n"), 1u) << log.text();
      EXPECT_TRUE(log.contains(path + " is ")) << log.text();
      EXPECT_TRUE(log.contains(path + ".corrupt")) << log.text();
      EXPECT_TRUE(fs::exists(path + ".corrupt"));
      // The bad file is moved, not copied: if it stayed, the next launch would meet it again.
      EXPECT_FALSE(fs::exists(path));
      // The next launch starts clean, and the store works as a fresh one.
      ud.setIntegerForKey("plcnt", 9);
      ASSERT_TRUE(ud.flush());
    }
    // The first store and its capture ended with the block above, so this one sees only what a
    // second launch reads from disk and logs.
    LogCapture log;
    UserDefault again(path);
    EXPECT_FALSE(again.wasCorrupt());
    EXPECT_EQ(again.getIntegerForKey("plcnt"), 9);
    EXPECT_EQ(log.text(), "");
  }
}

TEST_F(SettingsFileTest, WronglyTypedSettingGivesTheDefaultWithOneLineNamingKeyAndTypes) {
  const std::string path = data("UserDefault.json");
  write(path, R"({"plcnt": "7", "snd_on": 1, "name": 5, "ratio": "half", "music_on": true, "big": 5000000000})");
  UserDefault ud(path);
  struct Case {
    const char* key;
    // Each reader passes a default that differs from what a lenient conversion would give: "7"
    // must not become 7, nor 1 become true.
    bool (*readsDefault)(const UserDefault&);
    const char* line;
  } cases[] = {
      {"plcnt", [](const UserDefault& u) { return u.getIntegerForKey("plcnt", 2) == 2; },
       "\"plcnt\" is a string, not an integer"},
      {"snd_on", [](const UserDefault& u) { return u.getBoolForKey("snd_on", false) == false; },
       "\"snd_on\" is an integer, not a boolean"},
      {"name", [](const UserDefault& u) { return u.getStringForKey("name", "dflt") == "dflt"; },
       "\"name\" is an integer, not a string"},
      {"ratio", [](const UserDefault& u) { return u.getDoubleForKey("ratio", 0.5) == 0.5; },
       "\"ratio\" is a string, not a number"},
      {"big", [](const UserDefault& u) { return u.getIntegerForKey("big", 3) == 3; },
       "\"big\" is an integer beyond the int range, not an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The capture is new for each case but the store is shared, so the store itself has to
    // remember which keys it has already reported.
    LogCapture log;
    EXPECT_TRUE(c.readsDefault(ud));
    EXPECT_TRUE(log.contains(c.line)) << log.text();
    EXPECT_EQ(countOf(log.text(), "\n"), 1u) << log.text();
    EXPECT_TRUE(c.readsDefault(ud));
    EXPECT_EQ(countOf(log.text(), "\n"), 1u) << "read again: no second line\n" << log.text();
  }
  LogCapture log;
  EXPECT_TRUE(ud.getBoolForKey("music_on", false));
  EXPECT_EQ(ud.getIntegerForKey("missing", 11), 11);
  ud.setIntegerForKey("plcnt", 7);
  EXPECT_EQ(ud.getIntegerForKey("plcnt"), 7);
  EXPECT_EQ(log.text(), "") << "right types and missing keys are not reported";
  // plcnt was reported earlier in this test, so this line appears again only because setting a key
  // makes it reportable once more.
  ud.setStringForKey("plcnt", "8");
  EXPECT_EQ(ud.getIntegerForKey("plcnt", 1), 1);
  EXPECT_TRUE(log.contains("\"plcnt\" is a string")) << "set again with the wrong type: reported again";
}

// --- Picture size cap ---

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0xffffffffu) {
  // The result comes back without the final inversion that a PNG checksum needs; pngChunk applies
  // it.
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is mixed in only when a 1 is shifted out, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// Highest byte first, as PNG stores its numbers: 20000 becomes 00 00 4e 20.
void putBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the body alone, while the checksum covers type and body but not the length.
// The type must have at least four characters.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  putBe32(out, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  putBe32(out, crc32(typed.data(), typed.size()) ^ 0xffffffffu);
}

// A small PNG whose header claims w x h RGBA pixels; the pixel data that follows is far too short.
std::vector<uint8_t> forgedPng(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  putBe32(ihdr, w);
  putBe32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  pngChunk(out, "IHDR", ihdr);
  std::vector<uint8_t> idat = {0x78, 0x9c};  // a zlib stream that starts and never ends
  // The filler keeps the whole file at 8 + 25 + 652 + 12 = 697 bytes, under the 1024 the test
  // requires.
  idat.resize(640, 0x5a);
  pngChunk(out, "IDAT", idat);
  pngChunk(out, "IEND", {});
  return out;
}

// A lossless WebP header claiming w x h (each at most 16384) and nothing after it.
std::vector<uint8_t> forgedWebp(uint32_t w, uint32_t h) {
  // Width and height are stored less one in 14 bits each, so 16384 becomes 16383 and fills its
  // field; anything larger would spill into the next one.
  const uint32_t bits = (w - 1) | ((h - 1) << 14) | (1u << 28);
  std::vector<uint8_t> vp8l = {0x2f, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  vp8l.resize(600, 0);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
  for (uint32_t v : {static_cast<uint32_t>(vp8l.size())})
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
  out.insert(out.end(), vp8l.begin(), vp8l.end());
  // The RIFF size leaves out its own first 8 bytes: 16 + 4 + 600 = 620 bytes give 612. It can be
  // filled in only now that the total is known, lowest byte first.
  const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return out;
}

// Encodes with the engine's own Image and reads the file back. Pictures one pixel over the cap are
// made here too, so creating and saving must accept a size that decoding refuses. A failure gives
// an empty vector, which the callers check for.
std::vector<uint8_t> realPng(const std::string& path, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0x80);
  Image img;
  if (!img.initWithRGBA(px.data(), w, h) || !img.saveToPNG(path)) return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> realWebp(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0x80);
  uint8_t* out = nullptr;
  // The encoder allocates the output, so it is copied and then released with WebPFree. On failure
  // it returns 0 and the copy is empty.
  const size_t n = WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &out);
  std::vector<uint8_t> bytes(out, out + n);
  WebPFree(out);
  return bytes;
}

// The peak never goes down, so the difference between two readings shows only memory used beyond
// the earlier peak. Linux reports it in KiB.
long peakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

class PictureCapTest : public EngineTest {};

TEST_F(PictureCapTest, HeaderClaimingMoreThanTheLargestTextureIsRefusedBeforeDecoding) {
  constexpr int kMax = Image::kMaxTextureSize;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool decodes;
  } cases[] = {
      {"forged PNG 20000 x 20000", forgedPng(20000, 20000), false},
      {"forged WebP 16384 x 16384", forgedWebp(16384, 16384), false},
      {"PNG at the cap", realPng(res("at.png"), kMax, 1), true},
      {"PNG one wider", realPng(res("wide.png"), kMax + 1, 1), false},
      {"PNG one taller", realPng(res("tall.png"), 1, kMax + 1), false},
      {"WebP at the cap", realWebp(1, kMax), true},
      {"WebP one wider", realWebp(kMax + 1, 1), false},
  };
  // Read after the table is built, so the memory spent on encoding the genuine pictures is not
  // charged to decoding.
  const long peakBefore = peakRssKiB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    LogCapture log;
    Image img;
    EXPECT_EQ(img.initWithData(c.bytes.data(), c.bytes.size()), c.decodes);
    if (c.decodes) {
      // The cap itself is allowed: these pictures are kMax on one side and 1 on the other.
      EXPECT_EQ(std::max(img.getWidth(), img.getHeight()), kMax);
      EXPECT_EQ(log.text(), "");
    } else {
      EXPECT_TRUE(img.getData().empty());
      EXPECT_TRUE(log.contains("larger than 4096 x 4096")) << log.text();
    }
  }
  // A small file proves that the refused size came from the header. This needs the forged PNG to
  // stay first in the table.
  EXPECT_LT(cases[0].bytes.size(), 1024u);
  // The forged headers ask for 1.6 GB and 1 GB; refused, they cost next to nothing.
  EXPECT_LT(peakRssKiB() - peakBefore, 64L * 1024) << "KiB of peak memory";
}

TEST_F(PictureCapTest, AChunkClaimingMoreThanTheFileHoldsIsRefusedBeforeDecoding) {
  std::vector<uint8_t> good = realPng(res("one.png"), 1, 1);
  ASSERT_GT(good.size(), 12u);
  // The large claims would need gigabytes or overflow a sum of offset and length. 100 is harmless
  // in size, yet only 15 bytes follow the chunk's type, so it must be refused too.
  for (uint32_t claim : {0x40000000u, 0x7fffffffu, 0xffffffffu, 100u}) {
    SCOPED_TRACE(claim);
    // A text chunk whose length runs past the end, just before IEND (the last 12 bytes).
    std::vector<uint8_t> bad(good.begin(), good.end() - 12);
    putBe32(bad, claim);
    bad.insert(bad.end(), {'t', 'E', 'X', 't', 'k', 0, 'v'});
    // IEND goes back on the end, so the picture differs from the good one only by the inserted
    // chunk.
    bad.insert(bad.end(), good.end() - 12, good.end());
    LogCapture log;
    Image img;
    const long peakBefore = peakRssKiB();
    EXPECT_FALSE(img.initWithData(bad.data(), bad.size()));
    EXPECT_TRUE(log.contains("past the end of the file")) << log.text();
    EXPECT_LT(peakRssKiB() - peakBefore, 64L * 1024) << "KiB of peak memory";
  }
  // The same picture without the chunk decodes, so the refusals above are due to the claim.
  Image img;
  EXPECT_TRUE(img.initWithData(good.data(), good.size()));
}

TEST_F(PictureCapTest, AFolderOrAFifoInPlaceOfAPictureIsRefused) {
  std::filesystem::create_directories(res("folder.png"));
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened it
  // without checking could hang here.
  ASSERT_EQ(mkfifo(res("fifo.png").c_str(), 0600), 0);
  for (const char* name : {"folder.png", "fifo.png"}) {
    LogCapture log;
    Image img;
    EXPECT_FALSE(img.initWithFile(res(name))) << name;
    EXPECT_TRUE(log.contains("not a regular file")) << log.text();
  }
}

TEST_F(SettingsFileTest, TextsComeBackByteForByteAfterAFlush) {
  const std::string path = data("UserDefault.json");
  // The texts go from plain ASCII through valid UTF-8 to bytes that are not UTF-8 and an embedded
  // nul. The last two are built with a length, as a plain C string would stop at the nul.
  const std::string texts[] = {"plain", "caf\xc3\xa9 \xed\x95\x9c", std::string("\xff\xfe broken \xc3", 12),
                               std::string("nul\0inside", 11)};
  {
    UserDefault ud(path);
    for (size_t i = 0; i < std::size(texts); ++i) ud.setStringForKey(("k" + std::to_string(i)).c_str(), texts[i]);
    ASSERT_TRUE(ud.flush());
  }
  // A second store on the same path has only the flushed file to read from. The default "?" would
  // reveal a lost key.
  UserDefault back(path);
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(back.getStringForKey(("k" + std::to_string(i)).c_str(), "?"), texts[i]) << i;
}

class BitmapFontTest : public EngineTest {};

TEST_F(BitmapFontTest, MetricsNoFontHasAreClampedSoTheLayoutStaysInRange) {
  ASSERT_FALSE(realPng(res("page.png"), 4, 4).empty());
  // Unclamped, these metrics overflow a 32-bit int: five lines of 666666666 make 3333333330, above
  // 2147483647, and two advances of 2147483647 do so as well. One char id does not fit in 32 bits
  // either.
  write(res("huge.fnt"),
        "info face=\"x\" size=20\n"
        "common lineHeight=666666666 base=666666666 scaleW=4 scaleH=4 pages=1\n"
        "page id=0 file=\"page.png\"\n"
        "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=2147483647 page=0\n"
        "char id=9999999999 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=1 page=0\n"
        "kerning first=65 second=65 amount=-2147483648\n");
  LabelBMFont* label = LabelBMFont::create("AAAA\nA\nA\nA\nA", "huge.fnt");
  ASSERT_NE(label, nullptr);
  // Five lines of the largest line height a texture allows, not five times 666666666.
  EXPECT_FLOAT_EQ(label->getContentSize().height, 5 * 4096.0f);
  // The longest line has four glyphs, each clamped to 4096. Only an upper bound is checked,
  // because the negative kerning may narrow the line.
  EXPECT_LE(label->getContentSize().width, 4 * 4096.0f);
}

// --- Touch dispatch ---

struct Recorder : TouchDelegate {
  Recorder(std::string n, std::vector<std::string>& l, bool c = true) : name(std::move(n)), log(l), claims(c) {}
  // The return value decides whether a targeted handler goes on to receive the moves and the end
  // of this touch.
  bool ccTouchBegan(Touch*, Event*) override {
    log.push_back(name + " began");
    return claims;
  }
  void ccTouchMoved(Touch*, Event*) override { log.push_back(name + " moved"); }
  void ccTouchEnded(Touch*, Event*) override { log.push_back(name + " ended"); }
  // The standard handler's calls log the same words as the targeted ones, so one type can be
  // registered either way. A call adds one line however many touches it carries.
  void ccTouchesBegan(const std::vector<Touch*>&, Event*) override { log.push_back(name + " began"); }
  void ccTouchesMoved(const std::vector<Touch*>&, Event*) override { log.push_back(name + " moved"); }
  void ccTouchesEnded(const std::vector<Touch*>&, Event*) override { log.push_back(name + " ended"); }
  std::string name;
  std::vector<std::string>& log;
  bool claims;
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += (s.empty() ? "" : ", ") + e;
  return s;
}

TEST(TouchDispatchTest, TargetedHandlersSeeATouchLowestPriorityFirstThenInOrderAdded) {
  std::vector<std::string> log;
  Recorder a("a", log), b("b", log), b2("b2", log), c("c", log);
  TouchDispatcher td;
  // Added out of priority order, so the result shows sorting: -3, 0, 0, 5, with b before b2
  // because it was added first.
  td.addTargetedDelegate(&c, 5, false);
  td.addTargetedDelegate(&b, 0, false);
  td.addTargetedDelegate(&a, -3, false);
  td.addTargetedDelegate(&b2, 0, false);
  Touch t;
  td.touches({&t}, TouchPhase::Began);
  EXPECT_EQ(joined(log), "a began, b began, b2 began, c began");
  log.clear();
  td.touches({&t}, TouchPhase::Ended);
  EXPECT_EQ(joined(log), "a ended, b ended, b2 ended, c ended");

  log.clear();
  // Handlers already added must be sorted again: c at -10, b and b2 still at 0 in their old order,
  // a at 1.
  td.setPriority(-10, &c);
  td.setPriority(1, &a);
  td.touches({&t}, TouchPhase::Began);
  EXPECT_EQ(joined(log), "c began, b began, b2 began, a began");
}

TEST(TouchDispatchTest, OnlyAHandlerThatClaimsAndSwallowsKeepsATouchFromLaterHandlers) {
  struct Case {
    const char* name;
    // Claiming gives a handler the rest of the touch; swallowing matters only together with a
    // claim. In the last case the first handler still gets everything, because it comes before the
    // one that swallows.
    bool firstClaims, firstSwallows, secondClaims, secondSwallows;
    const char* expected;  // began, moved and ended of one touch
  } cases[] = {
      {"claims without swallowing", true, false, false, false,
       "first began, second began, standard began, first moved, standard moved, first ended, standard ended"},
      {"claims and swallows", true, true, true, false, "first began, first moved, first ended"},
      {"swallows without claiming", false, true, true, false,
       "first began, second began, standard began, second moved, standard moved, second ended, standard ended"},
      {"both claim, the second swallows", true, false, true, true,
       "first began, second began, first moved, second moved, first ended, second ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Recorder first("first", log, c.firstClaims), second("second", log, c.secondClaims), standard("standard", log);
    TouchDispatcher td;
    td.addStandardDelegate(&standard, -100);  // standard handlers come after targeted ones whatever their priority
    // Added before the first handler on purpose: priority 0 against 1, not the order of adding,
    // puts first ahead.
    td.addTargetedDelegate(&second, 1, c.secondSwallows);
    td.addTargetedDelegate(&first, 0, c.firstSwallows);
    Touch t;
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}) td.touches({&t}, p);
    EXPECT_EQ(joined(log), c.expected);
  }
}

// --- File lookup ---

class FileLookupTest : public EngineTest {};

TEST_F(FileLookupTest, AFolderIsNeverTakenForAFile) {
  FileUtils* fu = FileUtils::getInstance();
  fu->addSearchPath("gfx");
  fs::create_directories(res("a.png"));  // a folder in the root named like the picture
  write(res("gfx/a.png"), "picture");
  fs::create_directories(res("only.png"));
  fs::create_directories(res("gfx/deep.png"));

  EXPECT_EQ(fu->fullPathForFilename("a.png"), res("gfx/a.png")) << "the folder must not shadow the file";
  EXPECT_EQ(fu->getStringFromFile("a.png"), "picture");
  // A folder in the root, one under the search path, and one named by its full path, which does
  // not depend on the search.
  for (const std::string& name : {std::string("only.png"), std::string("deep.png"), res("only.png")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fu->fullPathForFilename(name), "");
    // Starts as true, so the check below passes only if getFileData itself reports the failure.
    bool ok = true;
    EXPECT_TRUE(fu->getFileData(name, &ok).empty());
    EXPECT_FALSE(ok);
  }
  EXPECT_FALSE(fu->isFileExist(res("only.png")));
  EXPECT_TRUE(fu->isFileExist(res("gfx/a.png")));
}

// --- RotateTo ---

class RotateToTest : public EngineTest {};

// The angle brought into (-180, 180].
float wrapped(float degrees) {
  // fmod keeps the sign of its argument and leaves a value between -360 and 360, so one correction
  // is enough: 350 becomes -10, -350 becomes 10, and -180 becomes 180.
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

TEST_F(RotateToTest, TurnsTheShortWayRound) {
  struct Case {
    // The turn is the signed short way between the two angles once whole circles are dropped: 1070
    // is 350 plus two circles, so reaching 10 takes 20 degrees, and -200 is the same direction as
    // 160, which is 130 from 30.
    float from, to, turn;
  } cases[] = {{350, 10, 20},   {10, 350, -20}, {350, -350, 20}, {-350, 350, -20}, {1070, 10, 20},
               {30, -200, 130}, {0, 90, 90},    {-10, 730, 20},  {170, -170, 20},  {-170, 170, -20}};
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    Node* n = Node::create();
    scene->addChild(n);
    n->setRotation(c.from);
    n->runAction(RotateTo::create(1.0f, c.to));
    frames(15);
    // The end alone cannot tell the two ways round apart, so the path is checked too. From 350 to
    // 10 a quarter of the time gives 355; the long way would be at 265. Differences are wrapped
    // because the stored angle may be off by whole circles.
    EXPECT_NEAR(wrapped(n->getRotation() - (c.from + c.turn / 4)), 0.0f, 0.01f);
    frames(15);
    EXPECT_NEAR(wrapped(n->getRotation() - (c.from + c.turn / 2)), 0.0f, 0.01f);
    frames(30);
    EXPECT_NEAR(wrapped(n->getRotation() - c.to), 0.0f, 0.01f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
  }
}

}  // namespace
