// The generated resource tree: every name the game uses is there for every language, and every
// file is one its loader can read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "ResourceTree.h"
#include "app/ResourceLayout.h"

using restest::Picture;
using restest::ResourceTree;

namespace {

// The tree is built on the first call and kept until the program ends, so the tests here share one
// instance instead of each building its own.
ResourceTree& tree() {
  static ResourceTree t(CAROM_RES_DIR, ASSETGEN_MANIFEST);
  return t;
}

// The function returns a value, and the fatal ASSERT macros work only in void functions, so
// failures are reported with EXPECT and the caller keeps running. If the name does not resolve,
// the Picture comes back default-constructed, so check its size before reading pixels from it.
Picture load(const std::string& name, const std::string& lang = vantelo::layout::kDefaultLanguageFolder) {
  Picture pic;
  std::string err;
  const auto path = tree().resolve(name, lang);
  EXPECT_FALSE(path.empty()) << name;
  if (!path.empty()) {
    EXPECT_TRUE(restest::decodePicture(path, &pic, &err)) << name << ": " << err;
  }
  return pic;
}

// Rows are stored top to bottom with four bytes per pixel. In a picture 480 wide, (51, 700) starts
// at byte (700 * 480 + 51) * 4 = 1344204. The point must lie inside the picture, and the pointer
// is valid only while p lives.
const uint8_t* pixel(const Picture& p, int x, int y) { return &p.rgba[(size_t(y) * p.width + x) * 4]; }

// Building the value byte by byte makes it independent of the host's byte order and of alignment:
// 44 AC 00 00 gives 0xAC44, 44100. The caller makes sure that at + 3 is inside the data.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
// The bits are copied rather than converted: 00 00 80 3F is read as 0x3F800000 and becomes 1.0.
// Copying with memcpy also avoids the undefined behaviour of reading an integer through a float
// pointer.
float lefloat(const std::vector<uint8_t>& d, size_t at) {
  const uint32_t v = le32(d, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

TEST(ResourceTree, EveryManifestEntryResolvesForEveryLanguage) {
  // With an empty or truncated manifest the loops below would check little or nothing and still
  // pass, so the entry count has a floor.
  ASSERT_GT(tree().entries().size(), 100u);
  for (const std::string& name : tree().entries())
    for (const std::string& lang : ResourceTree::languageDirs())
      EXPECT_FALSE(tree().resolve(name, lang).empty()) << name << " is missing for " << lang;
}

TEST(ResourceTree, EveryPictureDecodesWithPlausibleSizeAndInk) {
  std::vector<std::string> pics = tree().entriesEndingWith(".png");
  for (const std::string& w : tree().entriesEndingWith(".webp")) pics.push_back(w);
  ASSERT_GT(pics.size(), 300u);
  for (const std::string& name : pics)
    for (const auto& path : tree().allVariants(name)) {
      Picture p;
      std::string err;
      // Fatal, because the size and ink checks below mean nothing for a picture that did not
      // decode.
      ASSERT_TRUE(restest::decodePicture(path, &p, &err)) << path << ": " << err;
      EXPECT_GE(p.width, 8) << path;
      EXPECT_GE(p.height, 4) << path;
      EXPECT_LE(p.width, 1024) << path;
      EXPECT_LE(p.height, 1024) << path;
      // Counts pixels with alpha above 16, stepping through every fourth byte from offset 3. More
      // than a twentieth must be visible: a 48 x 48 picture has 2304 pixels, 2304 / 20 is 115, so
      // it needs at least 116.
      size_t visible = 0;
      for (size_t i = 3; i < p.rgba.size(); i += 4) visible += p.rgba[i] > 16;
      // a picture that is (almost) entirely transparent shows nothing on screen
      EXPECT_GT(visible, p.rgba.size() / 4 / 20) << path << " is nearly empty";
    }
}

TEST(ResourceTree, PicturesHaveTheSizesTheScreensAreLaidOutFor) {
  struct Size {
    const char* name;
    int w, h;
  };
  const Size sizes[] = {
      {"game/ui_table.png", 480, 800},  {"bg/main_bg.png", 480, 800},     {"game/ui_power000.png", 60, 350},
      {"game/ui_time000.png", 216, 12}, {"game/ui_time001.png", 216, 12}, {"game/spin_ball.png", 132, 170},
      {"common/popup.png", 48, 48},     {"country/de.png", 42, 28},       {"title/sub_bg.png", 349, 620},
  };
  for (const Size& s : sizes)
    for (const std::string& lang : ResourceTree::languageDirs()) {
      // Loaded once per language, so a translated picture must keep the same size as the default
      // one.
      const Picture p = load(s.name, lang);
      EXPECT_EQ(p.width, s.w) << s.name;
      EXPECT_EQ(p.height, s.h) << s.name;
    }
  // frames shown in one slot share one size
  const std::vector<std::vector<std::string>> groups = {
      {"game/ping0.png", "game/ping1.png", "game/ping2.png", "game/ping3.png", "game/ping4.png"},
      {"game/hart000.png", "game/hart001.png", "game/hart002.png"},
      {"game/button_effect000.png", "game/button_effect001.png", "game/button_effect002.png",
       "game/button_effect003.png", "game/button_effect004.png"},
      {"game/ball000.png", "game/ball001.png"},
      {"md/ball3_00.png", "md/ball3_01.png", "md/ball3_02.png", "md/ball3_03.png"},
      {"common/button_yes.png", "common/button_no.png", "common/button_done.png"},
  };
  for (const auto& g : groups) {
    // The first name of a group sets the size for the rest. Only the default language is compared
    // here.
    const Picture first = load(g[0]);
    for (const std::string& n : g) {
      const Picture p = load(n);
      EXPECT_EQ(p.width, first.width) << n;
      EXPECT_EQ(p.height, first.height) << n;
    }
  }
}

// The table picture is drawn centred on the 480 x 800 screen, so design (x, y) is picture
// (x, 800 - y). Cloth must run up to the cushion loop and wood must lie beyond the cushions.
TEST(ResourceTree, TablePictureMatchesTheCushionLoop) {
  const Picture t = load("game/ui_table.png");
  // load() does not stop the test on failure, so this does: pixel() works out its offsets from the
  // width, and the probes below reach x = 379.
  ASSERT_EQ(t.width, 480);
  // Compares channels instead of matching one colour, so shading of the cloth is allowed. Green
  // must lead red by more than 20 and also exceed blue.
  auto green = [&](int x, int y) {
    const uint8_t* p = pixel(t, x, 800 - y);
    return p[1] > p[0] + 20 && p[1] > p[2];
  };
  // Red must lead green by more than 20, which is the reverse of the cloth test, so no pixel can
  // pass both.
  auto wood = [&](int x, int y) {
    const uint8_t* p = pixel(t, x, 800 - y);
    return p[0] > p[1] + 20 && p[1] > p[2];
  };
  // The side cushions are at x = 49 and x = 363. Cloth is probed 2 pixels inside them (51 and 361)
  // and wood 16 pixels outside (33 and 379).
  for (int y : {100, 300, 500, 650}) {
    EXPECT_TRUE(green(51, y)) << "cloth inside the left cushion at y " << y;
    EXPECT_TRUE(green(361, y)) << "cloth inside the right cushion at y " << y;
    EXPECT_TRUE(wood(49 - 16, y)) << "rail left of the cushion at y " << y;
    EXPECT_TRUE(wood(363 + 16, y)) << "rail right of the cushion at y " << y;
  }
  // The same distances for the cushions at y = 46 and y = 681: cloth at 48 and 679, wood at 30 and
  // 697.
  for (int x : {80, 206, 330}) {
    EXPECT_TRUE(green(x, 48)) << "cloth above the bottom cushion at x " << x;
    EXPECT_TRUE(green(x, 679)) << "cloth below the top cushion at x " << x;
    EXPECT_TRUE(wood(x, 46 - 16)) << "rail below the bottom cushion at x " << x;
    EXPECT_TRUE(wood(x, 681 + 16)) << "rail above the top cushion at x " << x;
  }
}

TEST(ResourceTree, BallTexturesAreClearlyDifferentBalls) {
  // mean colour of each texture: white, yellow and two reds that differ from each other
  std::vector<std::array<double, 3>> mean;
  for (int i = 0; i < 4; ++i) {
    const Picture p = load("md/ball3_0" + std::to_string(i) + ".png");
    std::array<double, 3> m{0, 0, 0};
    for (size_t k = 0; k < p.rgba.size(); k += 4)
      for (int c = 0; c < 3; ++c) m[c] += p.rgba[k + c];
    // The divisor is the number of pixels, alpha being left out of the sums. For an empty picture
    // this is 0 / 0, and since comparisons with NaN are false, the expectations below fail.
    for (double& v : m) v /= double(p.rgba.size() / 4);
    mean.push_back(m);
  }
  EXPECT_GT(mean[0][0], 200);
  EXPECT_GT(mean[0][1], 200);
  EXPECT_GT(mean[0][2], 200);
  EXPECT_GT(mean[1][0], 180);
  EXPECT_GT(mean[1][1], 150);
  // Low blue is what separates yellow from white, whose three channels all exceed 200.
  EXPECT_LT(mean[1][2], 100);
  for (int i : {2, 3}) {
    EXPECT_GT(mean[i][0], mean[i][1] + 60) << i;
    EXPECT_GT(mean[i][0], mean[i][2] + 60) << i;
  }
  // Squared distance between the two mean colours, compared with 40 squared to save a root.
  // Differences of 30, 20 and 20 give 900 + 400 + 400 = 1700, just over the 1600 needed.
  const double dr = mean[2][0] - mean[3][0], dg = mean[2][1] - mean[3][1], db = mean[2][2] - mean[3][2];
  EXPECT_GT(dr * dr + dg * dg + db * db, 40.0 * 40.0) << "the two reds look alike";
}

TEST(ResourceTree, EverySoundIsShortPcmWav) {
  const auto sounds = tree().entriesEndingWith(".wav");
  ASSERT_FALSE(sounds.empty());
  for (const std::string& name : sounds) {
    const std::vector<uint8_t> d = restest::readBytes(tree().resolve(name, vantelo::layout::kDefaultLanguageFolder));
    // 44 bytes is the 12-byte RIFF header, a 24-byte fmt chunk and the 8-byte header of the data
    // chunk. The fixed offsets read next rely on it.
    ASSERT_GE(d.size(), 44u) << name;
    ASSERT_EQ(std::memcmp(d.data(), "RIFF", 4), 0) << name;
    ASSERT_EQ(std::memcmp(d.data() + 8, "WAVE", 4), 0) << name;
    // The RIFF size leaves out the tag and the size field itself, so a file of 1044 bytes must say
    // 1036.
    EXPECT_EQ(le32(d, 4), d.size() - 8) << name;
    // walk the chunks
    size_t at = 12;
    bool fmt = false;
    uint32_t rate = 0, dataBytes = 0;
    uint16_t channels = 0, bits = 0;
    size_t dataAt = 0;
    while (at + 8 <= d.size()) {
      const std::string id(reinterpret_cast<const char*>(&d[at]), 4);
      const uint32_t len = le32(d, at + 4);
      // Checked before the chunk is used, so that the sample loop further down stays inside the
      // buffer.
      ASSERT_LE(at + 8 + len, d.size()) << name << ": chunk " << id << " runs past the end";
      if (id == "fmt ") {
        fmt = true;
        EXPECT_EQ(le16(d, at + 8), 1) << name << " is not PCM";
        channels = le16(d, at + 10);
        rate = le32(d, at + 12);
        bits = le16(d, at + 22);
        // Bytes per second must agree with the other fields: 22050 Hz, mono, 16 bits gives 22050 *
        // 1 * 16 / 8 = 44100.
        EXPECT_EQ(le32(d, at + 16), rate * channels * bits / 8) << name;
      } else if (id == "data") {
        dataBytes = len;
        dataAt = at + 8;
      }
      // Chunks start on even offsets, and the pad byte is not counted in len: a chunk of 5 bytes
      // moves the walk on by 8 + 5 + 1 = 14.
      at += 8 + len + (len & 1);
    }
    // Without a fmt chunk the rate and channels would still be 0, and the duration below would
    // divide by zero.
    ASSERT_TRUE(fmt) << name;
    EXPECT_EQ(bits, 16) << name;
    EXPECT_TRUE(channels == 1 || channels == 2) << name;
    EXPECT_GE(rate, 8000u) << name;
    EXPECT_LE(rate, 48000u) << name;
    ASSERT_GT(dataBytes, 0u) << name;
    // The 2 is the size of a 16-bit sample in bytes, so 22050 bytes of mono at 22050 Hz last half
    // a second.
    const double seconds = double(dataBytes) / (rate * channels * 2);
    EXPECT_GT(seconds, 0.02) << name;
    EXPECT_LT(seconds, 3.0) << name;
    // Each sample is widened to int before abs, so -32768 gives 32768 instead of overflowing. The
    // floor of 3000 is about 9% of full scale.
    int peak = 0;
    for (size_t i = dataAt; i + 1 < dataAt + dataBytes; i += 2)
      peak = std::max(peak, std::abs(int(int16_t(le16(d, i)))));
    EXPECT_GT(peak, 3000) << name << " is (nearly) silent";
  }
}

TEST(ResourceTree, ScoreFontParsesAndItsGlyphsLieOnItsPage) {
  std::ifstream in(tree().resolve("fonts/num.fnt", vantelo::layout::kDefaultLanguageFolder));
  ASSERT_TRUE(in);
  std::map<std::string, std::string> common;
  std::string pageFile;
  int declared = -1, lineHeight = 0;
  std::map<int, std::map<std::string, int>> chars;
  std::string line;
  // Turns the key=value words after the tag into a map. It splits at white space, so it suits
  // values without spaces, and it skips words that have no '='.
  auto fields = [](const std::string& l) {
    std::map<std::string, std::string> f;
    std::istringstream s(l.substr(l.find(' ') + 1));
    std::string kv;
    while (s >> kv) {
      const size_t eq = kv.find('=');
      if (eq == std::string::npos) continue;
      std::string v = kv.substr(eq + 1);
      // Drops the surrounding quotes, so "num.png" with its quotes, 9 characters, becomes the 7 of
      // the bare name.
      if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
      f[kv.substr(0, eq)] = v;
    }
    return f;
  };
  while (std::getline(in, line)) {
    // The whole first word is compared, which keeps "char" lines apart from the "chars" line.
    const std::string tag = line.substr(0, line.find(' '));
    auto f = fields(line);
    if (tag == "common") {
      common = f;
      // A missing field reads as an empty string, on which stoi throws, so the test fails rather
      // than going on with a zero.
      lineHeight = std::stoi(f["lineHeight"]);
    } else if (tag == "page") {
      EXPECT_EQ(f["id"], "0");
      pageFile = f["file"];
    } else if (tag == "chars") {
      declared = std::stoi(f["count"]);
    } else if (tag == "char") {
      std::map<std::string, int> c;
      for (const char* k : {"x", "y", "width", "height", "xadvance"}) c[k] = std::stoi(f[k]);
      chars[std::stoi(f["id"])] = c;
    }
  }
  ASSERT_FALSE(pageFile.empty());
  EXPECT_GT(lineHeight, 20);
  // Glyphs are keyed by id, so a duplicated id leaves the map smaller than the declared count and
  // shows up here.
  EXPECT_EQ(declared, int(chars.size()));
  // Glyph ids are character codes, so '0' is looked up as 48 and 'x' as 120.
  for (char ch : std::string("0123456789x")) EXPECT_TRUE(chars.count(ch)) << "glyph " << ch << " missing";
  const Picture page = load("fonts/" + pageFile);
  EXPECT_EQ(std::stoi(common["scaleW"]), page.width);
  EXPECT_EQ(std::stoi(common["scaleH"]), page.height);
  for (const auto& [id, c] : chars) {
    EXPECT_GT(c.at("xadvance"), 0) << id;
    EXPECT_LE(c.at("x") + c.at("width"), page.width) << id;
    EXPECT_LE(c.at("y") + c.at("height"), page.height) << id;
  }
}

TEST(ResourceTree, BallModelHeaderAndTablesAreConsistent) {
  const std::vector<uint8_t> d =
      restest::readBytes(tree().resolve("md/ball.md2", vantelo::layout::kDefaultLanguageFolder));
  // The header is 17 four-byte integers, 68 bytes, and all the fields read below lie within it.
  ASSERT_GE(d.size(), 68u);
  EXPECT_EQ(std::memcmp(d.data(), "IDP2", 4), 0);
  EXPECT_EQ(le32(d, 4), 8u);
  const uint32_t skinW = le32(d, 8), skinH = le32(d, 12), frameSize = le32(d, 16);
  const uint32_t numVerts = le32(d, 24), numSt = le32(d, 28), numTris = le32(d, 32), numFrames = le32(d, 40);
  const uint32_t ofsSt = le32(d, 48), ofsTris = le32(d, 52), ofsFrames = le32(d, 56), ofsEnd = le32(d, 64);
  EXPECT_EQ(ofsEnd, d.size());
  ASSERT_GE(numFrames, 1u);
  ASSERT_GT(numTris, 100u);
  // A frame is 24 bytes of scale and translation, a 16-byte name and 4 bytes per vertex, so 100
  // vertices take 440 bytes.
  EXPECT_EQ(frameSize, 40 + 4 * numVerts);
  // These three checks are fatal because the loops below read the tables at these offsets.
  ASSERT_LE(ofsSt + 4 * numSt, d.size());
  ASSERT_LE(ofsTris + 12 * numTris, d.size());
  ASSERT_LE(ofsFrames + frameSize * numFrames, d.size());
  // the renderer divides by the texture's real size, so the skin size must be it
  const Picture tex = load("md/ball3_00.png");
  EXPECT_EQ(skinW, uint32_t(tex.width));
  EXPECT_EQ(skinH, uint32_t(tex.height));
  for (uint32_t i = 0; i < numSt; ++i) {
    // The limit is inclusive: a coordinate may sit on the far edge of the skin.
    EXPECT_LE(le16(d, ofsSt + 4 * i), skinW);
    EXPECT_LE(le16(d, ofsSt + 4 * i + 2), skinH);
  }
  for (uint32_t t = 0; t < numTris; ++t)
    for (int k = 0; k < 3; ++k) {
      // A triangle is three 16-bit vertex indices followed by three texture coordinate indices.
      // Corner 1 of triangle 2 has its vertex index 26 bytes into the table and its coordinate
      // index at 32. Indices start at 0, hence the strict limit.
      ASSERT_LT(le16(d, ofsTris + 12 * t + 2 * k), numVerts) << "triangle " << t;
      ASSERT_LT(le16(d, ofsTris + 12 * t + 6 + 2 * k), numSt) << "triangle " << t;
    }
  // frame 0: a sphere about one unit across, centred on the origin
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (uint32_t v = 0; v < numVerts; ++v)
    for (int k = 0; k < 3; ++k) {
      // Positions are stored as one byte per axis and unpacked as byte * scale + translation. With
      // scale 1/255 and translation -0.5, byte 0 gives -0.5 and byte 255 gives 0.5. The fourth
      // byte of a vertex is not a coordinate and is left alone.
      const float p =
          d[ofsFrames + 40 + 4 * v + k] * lefloat(d, ofsFrames + 4 * k) + lefloat(d, ofsFrames + 12 + 4 * k);
      lo[k] = std::min(lo[k], p);
      hi[k] = std::max(hi[k], p);
    }
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(hi[k] - lo[k], 1.0, 0.05) << "axis " << k;
    // The sum is twice the centre, so the centre may be off by 0.01 at most.
    EXPECT_NEAR(hi[k] + lo[k], 0.0, 0.02) << "axis " << k;
  }
}

// The knock of a ball on the cushion: three effects of the catalogue, one knock at rising loudness
// for the speed the ball meets the cushion at.
TEST(ResourceTree, TheCushionKnockComesInThreeLoudnessesOfTheCatalogue) {
  std::ifstream in(tree().resolve("raw/SoundEffects.plist", vantelo::layout::kDefaultLanguageFolder));
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const std::string plist = text.str();
  // A plain text search, not an XML parse: it takes the first string element after the key, and
  // the 8 skips the "<string>" tag. An unknown key gives an empty name.
  auto fileOf = [&](const std::string& name) {
    const size_t key = plist.find("<key>" + name + "</key>");
    if (key == std::string::npos) return std::string();
    const size_t from = plist.find("<string>", key) + 8;
    return plist.substr(from, plist.find("</string>", from) - from);
  };
  // Largest absolute sample of a WAV file, read as 16-bit. It walks the chunks as the test above
  // does, but does not assert their lengths, so the sample loop is also bounded by the file size.
  auto peakOf = [&](const std::string& file) {
    const std::vector<uint8_t> d =
        restest::readBytes(tree().resolve("mfx/" + file, vantelo::layout::kDefaultLanguageFolder));
    int peak = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
      const uint32_t len = le32(d, at + 4);
      if (std::memcmp(&d[at], "data", 4) == 0) {
        for (size_t i = at + 8; i + 1 < at + 8 + len && i + 1 < d.size(); i += 2)
          peak = std::max(peak, std::abs(int(int16_t(le16(d, i)))));
      }
      at += 8 + len + (len & 1);
    }
    return peak;
  };
  int peaks[3] = {0, 0, 0};
  // Ordered from soft to hard, because the comparisons after the loop go by index.
  const char* const names[3] = {"CUSHION_SOFT", "CUSHION_MEDIUM", "CUSHION_HARD"};
  for (int i = 0; i < 3; ++i) {
    const std::string file = fileOf(names[i]);
    ASSERT_FALSE(file.empty()) << names[i] << " is not in the catalogue";
    peaks[i] = peakOf(file);
    EXPECT_GT(peaks[i], 3000) << names[i];
  }
  EXPECT_LT(peaks[0], peaks[1]);
  EXPECT_LT(peaks[1], peaks[2]);
  // Rising peaks alone could differ by a hair, so the span is checked too: a soft peak of 6000
  // needs a hard one above 12000.
  EXPECT_GT(peaks[2], 2 * peaks[0]) << "the soft knock is not much softer than the hard one";
}
