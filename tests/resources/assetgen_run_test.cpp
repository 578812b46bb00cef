// The generator as the build runs it: the same bytes on every run, and a failed run when the
// manifest names something that was not produced.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "ResourceTree.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/assetgen_test_XXXXXX";
    // mkdtemp writes the unique suffix into its argument, so the template has to be a writable
    // array, not a string literal.
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    // Failure goes into ec, so the destructor does not throw on a file it cannot remove.
    fs::remove_all(path, ec);
  }
};

// Runs assetgen with the arguments; returns its exit status and collects its error output.
int runAssetgen(const std::string& args, std::string* err) {
  // The log has a directory of its own, so it does not show up in a snapshot of the output tree.
  // It is deleted on return, after its text has been copied to err.
  TempDir logDir;
  const fs::path log = logDir.path / "stderr.txt";
  const std::string cmd = std::string("'") + ASSETGEN_EXE + "' " + args + " 2> '" + log.string() + "'";
  const int st = std::system(cmd.c_str());
  std::ifstream in(log);
  err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::map<std::string, std::vector<uint8_t>> snapshot(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = restest::readBytes(e.path());
  return files;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

TEST(AssetgenRun, TwoRunsWriteIdenticalTrees) {
  TempDir a, b;
  std::string err;
  const std::string common = " --copy-from " + quoted(CAROM_RESOURCES_SRC) + " --manifest " + quoted(ASSETGEN_MANIFEST);
  ASSERT_EQ(runAssetgen("--out " + quoted(a.path) + common, &err), 0) << err;
  // The second run alone passes --jobs 1, so the trees must also match across that setting.
  ASSERT_EQ(runAssetgen("--out " + quoted(b.path) + " --jobs 1" + common, &err), 0) << err;
  const auto first = snapshot(a.path), second = snapshot(b.path);
  // Without this floor, two empty trees would count as identical.
  ASSERT_GT(first.size(), 300u);
  // Equal counts, with each name of the first run found in the second, mean that neither run has a
  // file the other lacks.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [name, bytes] : first) {
    auto it = second.find(name);
    ASSERT_NE(it, second.end()) << name << " only in the first run";
    EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
  }
}

TEST(AssetgenRun, FailsWhenAManifestEntryIsNotProduced) {
  TempDir out, man;
  const fs::path manifest = man.path / "manifest.txt";
  // The unnamed stream closes at the end of this statement, so the manifest is complete on disk
  // before assetgen starts.
  std::ofstream(manifest) << "# one real entry and one that nothing makes\ngame/cue.png\ngame/no_such_picture.png\n";
  std::string err;
  EXPECT_NE(runAssetgen("--out " + quoted(out.path) + " --manifest " + quoted(manifest), &err), 0);
  EXPECT_NE(err.find("game/no_such_picture.png"), std::string::npos) << err;
  // The entry that was produced must not be reported, so failing with a list of the whole manifest
  // is not enough.
  EXPECT_EQ(err.find("game/cue.png"), std::string::npos) << err;
}

TEST(AssetgenRun, RefusesACatalogueThatNamesAFileOutsideTheSoundFolder) {
  TempDir src, out;
  fs::create_directories(src.path / "raw");
  std::ofstream(src.path / "raw/SoundEffects.plist")
      << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>BTN_CLICK</key><string>../../evil.wav</string>"
         "</dict></plist>";
  std::string err;
  EXPECT_NE(runAssetgen("--out " + quoted(out.path) + " --copy-from " + quoted(src.path), &err), 0);
  EXPECT_NE(err.find("unsafe"), std::string::npos) << err;
  // From a folder one level below the output directory, ../../evil.wav leads to the output's
  // parent, so that is where the file must not appear.
  EXPECT_FALSE(fs::exists(out.path.parent_path() / "evil.wav"));
}
