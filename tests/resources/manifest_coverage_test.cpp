// Every resource path written as a string literal in the game's code is listed in the manifest,
// so that the build produces it. The code is read when the test runs, as it is now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ResourceTree.h"

namespace fs = std::filesystem;

namespace {

// Literals ending in a resource extension, with a directory part (name fragments glued together
// at run time cannot be checked here).
std::vector<std::string> resourceLiterals(const std::string& source) {
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  static const std::regex path(R"re(^[A-Za-z0-9_%./-]*/[A-Za-z0-9_%.-]+\.(png|webp|fnt|md2|plist|xml)$)re");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), literal); it != std::sregex_iterator(); ++it) {
    const std::string s = (*it)[1];
    if (std::regex_match(s, path)) out.push_back(s);
  }
  return out;
}

// A printf-style name ("md/ball3_0%d.png", "country/%s.png") as a pattern over concrete names.
std::regex formatPattern(const std::string& f) {
  std::string re;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '%') {
      size_t j = i + 1;
      while (j < f.size() && (std::isdigit(static_cast<unsigned char>(f[j])) || f[j] == '.' || f[j] == '-')) ++j;
      if (j < f.size() && std::string("dsuxi").find(f[j]) != std::string::npos) {
        re += "[^/]+";
        i = j;
        continue;
      }
    }
    if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return std::regex(re);
}

bool covered(const std::string& lit, const std::set<std::string>& manifest) {
  if (lit.find('%') == std::string::npos) return manifest.count(lit) != 0;
  const std::regex re = formatPattern(lit);
  for (const std::string& m : manifest)
    if (std::regex_match(m, re)) return true;
  return false;
}

}  // namespace

TEST(ManifestCoverage, LiteralScannerFindsPathsAndPatterns) {
  const auto found = resourceLiterals(
      "load(\"game/cue.png\"); fmt(\"md/ball3_0%d.png\", i); x = \".xml\"; y = \"not a path\";"
      " z = \"a\\\"b/c.png\"; w = \"raw/SoundEffects.plist\";");
  EXPECT_EQ(found, (std::vector<std::string>{"game/cue.png", "md/ball3_0%d.png", "raw/SoundEffects.plist"}));
  const std::set<std::string> manifest = {"md/ball3_00.png", "country/de.png"};
  EXPECT_TRUE(covered("md/ball3_0%d.png", manifest));
  EXPECT_TRUE(covered("country/%s.png", manifest));
  EXPECT_FALSE(covered("md/ball3_%02d.webp", manifest));
  EXPECT_FALSE(covered("game/cue.png", manifest));
}

TEST(ManifestCoverage, EveryResourcePathInTheGameCodeIsInTheManifest) {
  const std::vector<std::string> entries = restest::readManifest(ASSETGEN_MANIFEST);
  const std::set<std::string> manifest(entries.begin(), entries.end());
  ASSERT_TRUE(fs::is_directory(CAROM_CLASSES_DIR));
  size_t files = 0, literals = 0;
  for (const auto& e : fs::recursive_directory_iterator(CAROM_CLASSES_DIR)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    ++files;
    for (const std::string& lit : resourceLiterals(ss.str())) {
      ++literals;
      EXPECT_TRUE(covered(lit, manifest))
          << lit << " (in " << fs::relative(e.path(), CAROM_CLASSES_DIR).string() << ") is not in the manifest";
    }
  }
  RecordProperty("files", int(files));
  RecordProperty("literals", int(literals));
}
