/*
 * Checks saving, loading and finding files against a real writable directory, reading the results
 * back with plain streams and directory calls rather than the functions under test. Names given to
 * save and load are relative to that directory, while the existence check takes its path
 * literally.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/WritableFiles.h"
#include "engine/io/FileUtils.h"
#include "support/CaromTest.h"
#include "utils/utils.h"

namespace {

// A private writable directory for each test (the shared fixture's data/).
class WritableDir : public caromtest::CaromTest {
 protected:
  WritableDir() : caromtest::CaromTest("utils-files") {}
  void SetUp() override {
    caromtest::CaromTest::SetUp();
    m_strDir = engine::FileUtils::getInstance()->getWritablePath();
  }
  // Returns an empty string both for an empty file and for one that cannot be opened.
  std::string read(const std::string& name) {
    std::ifstream in(m_strDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int entries() {
    int n = 0;
    DIR* d = opendir(m_strDir.c_str());
    while (dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return n;
  }
  std::string m_strDir;
};

TEST_F(WritableDir, SaveThenLoadGivesTheSameBytes) {
  // The explicit length keeps the bytes after the embedded zero; without it the string would end
  // after "save".
  std::string bytes("save\0data\xff", 10);
  ASSERT_TRUE(utils::saveFile("qdgames.sav", &bytes[0], static_cast<int>(bytes.size())));
  EXPECT_EQ(read("qdgames.sav"), bytes);

  // A value the call must overwrite, so a length left untouched would show up.
  unsigned long length = 99;
  char* loaded = utils::loadFile("qdgames.sav", "rb", &length);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::string(loaded, length), bytes);
  // The caller owns the loaded buffer, which is released as an array.
  delete[] loaded;
}

TEST_F(WritableDir, SaveReplacesTheWholeFileAndLeavesNoTemporary) {
  std::string longer(5000, 'a');
  ASSERT_TRUE(utils::saveFile("f.sav", &longer[0], static_cast<int>(longer.size())));
  chmod((m_strDir + "f.sav").c_str(), 0640);
  std::string shorter = "bc";
  ASSERT_TRUE(utils::saveFile("f.sav", &shorter[0], 2));
  EXPECT_EQ(read("f.sav"), "bc");
  // Only the saved file may remain, so a helper file used while saving would be counted here.
  EXPECT_EQ(entries(), 1);
  struct stat st;
  ASSERT_EQ(stat((m_strDir + "f.sav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its mode

  // A null buffer is accepted with size zero and empties the existing file.
  ASSERT_TRUE(utils::saveFile("f.sav", nullptr, 0));
  EXPECT_EQ(read("f.sav"), "");
}

TEST_F(WritableDir, SaveFailsWithoutTouchingAnythingWhenTheDirectoryIsMissing) {
  char byte = 'x';
  EXPECT_FALSE(utils::saveFile("no/such/dir/f.sav", &byte, 1));
  // A negative size is refused before a file appears, as the entry count below confirms.
  EXPECT_FALSE(utils::saveFile("f.sav", &byte, -1));
  EXPECT_EQ(entries(), 0);
}

TEST_F(WritableDir, LoadOfMissingOrEmptyFileIsNull) {
  unsigned long length = 99;
  EXPECT_EQ(utils::loadFile("missing.sav", "rb", &length), nullptr);
  EXPECT_EQ(length, 0u);

  std::ofstream(m_strDir + "empty.sav").close();
  // Set again because the previous call zeroed it. A missing and an empty file give the same
  // result: null and length 0.
  length = 99;
  EXPECT_EQ(utils::loadFile("empty.sav", "rb", &length), nullptr);
  EXPECT_EQ(length, 0u);
}

TEST_F(WritableDir, ExistFileTakesThePathAsGiven) {
  std::string bytes = "1";
  ASSERT_TRUE(utils::saveFile("here.lst", &bytes[0], 1));
  EXPECT_TRUE(utils::bExistFile((m_strDir + "here.lst").c_str()));
  EXPECT_FALSE(utils::bExistFile("here.lst"));  // not joined to the writable directory
  EXPECT_FALSE(utils::bExistFile((m_strDir + "gone.lst").c_str()));
}

}  // namespace
