/*
 * Checks how a language code picks a text table, how the table is loaded and kept, and what
 * lookups give when a key or the whole table is missing. The tests built on StringTableTest write
 * small tables into a temporary resource root. The last test instead reads the real tables from
 * the source tree and looks up every key listed in keys.txt.
 */
#include <fstream>
#include <set>

#include "AppTestEnv.h"
#include "engine/io/Dictionary.h"

using apptest::AppEnv;
using vantelo::AppManager;
namespace fs = std::filesystem;

namespace {

TEST(StringTableFileTest, LanguageChoosesTheFile) {
  // The case of the code does not matter, and a region after the language is ignored except for
  // Chinese: zh_cn has its own table, while zh_TW and plain zh share another. Codes without a
  // table, a single letter and an empty code fall back to string_e.xml.
  const std::pair<const char*, const char*> cases[] = {
      {"KO", "raw/string_k.xml"},        {"ko_KR", "raw/string_k.xml"},     {"ja", "raw/string_j.xml"},
      {"zh_cn", "raw/string_zh_cn.xml"}, {"zh_CN", "raw/string_zh_cn.xml"}, {"zh_TW", "raw/string_zh.xml"},
      {"zh", "raw/string_zh.xml"},       {"en", "raw/string_e.xml"},        {"pl", "raw/string_e.xml"},
      {"", "raw/string_e.xml"},          {"k", "raw/string_e.xml"},         {"IN", "raw/string_in.xml"},
      {"tr_TR", "raw/string_tr.xml"},    {"pt_BR", "raw/string_pt.xml"},    {"jv", "raw/string_e.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppManager::stringFileForLanguage(c.first), c.second) << c.first;
}

class StringTableTest : public AppEnv {
 protected:
  void writeTable(const char* file, const std::string& body) { apptest::writeFile(m_res / file, apptest::plist(body)); }
};

TEST_F(StringTableTest, LoadsTheDeviceLanguageTableOnceAndAnswersEmptyForMissingKeys) {
  m_host.setLanguage("KO");
  // The two tables give different texts for the same key, so the answer shows which file was read.
  writeTable("raw/string_k.xml", "<key>turn</key><string>차례</string><key>nested</key><dict/>");
  writeTable("raw/string_e.xml", "<key>turn</key><string>Turn</string>");

  AppManager* app = AppManager::sharedAppManager();
  EXPECT_EQ(app->getstringData("turn"), "차례");
  const std::string& missing = app->getstringData("no such key");
  EXPECT_EQ(missing, "");
  EXPECT_EQ(app->getstringData("nested"), "") << "only top-level texts are used";

  // The file is changed behind the manager's back, so a second read would show as "changed". After
  // stringUnLoad the first text is still answered, so unloading neither empties the table nor
  // brings on a new read.
  writeTable("raw/string_k.xml", "<key>turn</key><string>changed</string>");
  EXPECT_TRUE(app->stringLoad());
  EXPECT_EQ(app->getstringData("turn"), "차례") << "a loaded table is not read again";
  EXPECT_TRUE(app->stringUnLoad());
  EXPECT_EQ(app->getstringData("turn"), "차례");
}

TEST_F(StringTableTest, MissingTableGivesEmptyTexts) {
  m_host.setLanguage("fr");
  AppManager* app = AppManager::sharedAppManager();
  // With no table on disk the load reports failure, yet lookups still answer with an empty text.
  EXPECT_FALSE(app->stringLoad());
  EXPECT_EQ(app->getstringData("turn"), "");
}

// The shipped tables: every key the game looks up has a text in every language.
TEST(ShippedStringTablesTest, EveryKeyHasATextInEveryLanguage) {
  const fs::path root = CAROM_SOURCE_DIR;
  std::ifstream keysIn(root / "tools/strings/keys.txt");
  ASSERT_TRUE(keysIn) << "tools/strings/keys.txt is missing";
  std::vector<std::string> keys;
  // Drops carriage returns and spaces at the end of a line, so a list with Windows line ends gives
  // the same keys. Blank lines and lines starting with # are skipped.
  for (std::string line; std::getline(keysIn, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] != '#') keys.push_back(line);
  }
  // An empty list would let the loops below pass without checking a single text.
  ASSERT_FALSE(keys.empty());

  const char* languages[] = {"ko", "ja", "zh_CN", "zh_TW", "es", "ru", "pt", "de",
                             "fr", "it", "th",    "in",    "vi", "hi", "tr", "en"};
  std::set<std::string> files;
  for (const char* lang : languages) {
    const std::string file = AppManager::stringFileForLanguage(lang);
    files.insert(file);
    engine::FileUtils::getInstance()->setResourceRoot((root / "resources").string());
    engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile(file);
    ASSERT_NE(dict, nullptr) << file;
    for (const std::string& key : keys) {
      const engine::PlistValue* v = dict->objectForKey(key);
      EXPECT_TRUE(v && v->isString() && !v->asString().empty()) << file << ": " << key;
    }
  }
  // Sixteen languages must give sixteen different files. If one fell back to string_e.xml, which
  // "en" also uses, the set would hold only fifteen.
  EXPECT_EQ(files.size(), 16u);
  // This test does not use AppEnv, so it drains the pool and resets the resource root itself for
  // the tests that follow.
  engine::AutoreleasePool::getInstance().clear();
  engine::FileUtils::getInstance()->reset();
}

}  // namespace
