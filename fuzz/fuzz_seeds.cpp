// Writes the starting corpora that are made rather than copied: files as the game itself writes
// them (save file, settings, download list), server replies shaped like the real server's, and
// the texts of the string tables for the UTF-16 conversion.
// Usage: fuzz_seeds <corpus root> <resource tree>; each target's seeds go to <root>/<target>/.
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppManager.h"
#include "app/SaveData.h"
#include "app/ServerReplyFormat.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/Dictionary.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "platform/bridge/TextUtf16.h"

namespace {

namespace fs = std::filesystem;

// main sets this before it runs any writer, and save() puts every seed below it.
fs::path g_root;

// Creates the target's directory on demand, so the corpus root need not exist beforehand. A file
// of the same name is overwritten, which lets the tool be run again over an old corpus.
void save(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(g_root / target);
  std::ofstream(g_root / target / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, not an error, because the iterators are then
// at the end from the start.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void saveFiles() {
  // The columns follow the setter calls in the loop, where the 4-ball high score comes before the
  // 3-ball one: in the second row 2210 is the 4-ball high score and 1240 the 3-ball one. The last
  // row puts the largest 32-bit int into win3.
  const int records[][12] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                             {12, 7, 30, 21, 880, 1450, 2210, 1240, 3, 9, 14, 2},
                             {2147483647, 1, 0, 99999, 5, 6, 7, 8, 9, 10, 11, 12}};
  int n = 0;
  for (const auto& r : records) {
    vantelo::SaveData s;
    s.setWin3(r[0]), s.setLose3(r[1]), s.setWin4(r[2]), s.setLose4(r[3]);
    s.set3BallScore(r[4]), s.set4BallScore(r[5]), s.set4BallHighScore(r[6]), s.set3BallHighScore(r[7]);
    s.setSingleAddScoreCnt(r[8]), s.setMultiScoreCnt(r[9]), s.setSpinScoreCnt(r[10]), s.setAngleScoreCnt(r[11]);
    std::string bytes = s.toJsonStr();
    // The save file fuzzer runs its input through this same call before parsing, so the seed has
    // to be stored masked for readable JSON to come out there.
    vantelo::maskSaveBytes(bytes);
    save("save_file_fuzzer", "qdgames_" + std::to_string(n++) + ".sav", bytes);
  }
}

void settingsFiles(const fs::path& scratch) {
  const fs::path file = scratch / "UserDefault.json";
  {
    engine::UserDefault s(file.string());
    s.setBoolForKey("music_on", true);
    s.setBoolForKey("snd_on", false);
    s.setBoolForKey("agree", true);
    s.setIntegerForKey("plcnt", 17);
    s.setIntegerForKey("reviewplay", 3);
    s.setBoolForKey("ytbshwn", true);
    s.setBoolForKey("USERACHIV0", true);
    s.setStringForKey("GDPR_COUNTRY", "fr");
    s.setBoolForKey("GDPR_AGREE", false);
    s.setBoolForKey("GDPR_CHECK_ON", true);
    s.setStringForKey("svr_data_url", "http://gamedata.ferrolin.com:33364/QuandorGameData/GameData.aspx");
    // The seed is copied from the file on disk, so the flush must come before readAll. A failure
    // is only reported, and the seed is then whatever the file holds.
    if (!s.flush()) std::perror("fuzz_seeds: settings");
  }
  save("settings_fuzzer", "UserDefault.json", readAll(file));
  // Here the count is a string, one switch a number and another a string, so the typed reads meet
  // values of another type. The nested "x" is a key the game does not read.
  save("settings_fuzzer", "wrong_types.json",
       "{\"plcnt\": \"7\", \"music_on\": 1, \"agree\": \"true\", \"x\": [1, {\"y\": null}]}\n");
}

void downloadLists(const fs::path& scratch) {
  // The download list is written below this path, so it must be set before the first
  // addDownImgFiles.
  engine::FileUtils::getInstance()->setWritablePath(scratch.string());
  auto* app = new vantelo::AppManager();  // the constructor is all the list writer needs
  for (const char* name : {"notice_en.png", "cross_img_01.png", "cross_img_02.webp"}) app->addDownImgFiles(name);
  std::string list = readAll(scratch / "kdownlist.lst");
  vantelo::maskSaveBytes(list);  // the fuzzer masks its input itself
  save("download_list_fuzzer", "kdownlist.lst", list);
  fs::remove(scratch / "kdownlist.lst");
  app->release();
}

std::string styled(const Json::Value& v) { return Json::StyledWriter().write(v); }

void serverReplies() {
  Json::Value info(Json::objectValue);
  info["ifid"] = "MD_GAMEINFO";
  info["result"] = "MD_0000";
  // The value is JSON text held in a string: the writer escapes its quotes, and the client has to
  // parse it a second time. The same goes for noti_url, game_var, game_up and a filled gift_desc.
  info["noti_txt"] = R"({"ko":"공지","ja":"お知らせ","en":"Table night on Friday"})";
  info["noti_url"] = R"({"ko":"","en":"http://gamedata.invalid/img/notice_en.png"})";
  info["game_var"] =
      R"({"kr":{"notilink":"kr-link","crosson":"N"},"us":{"notilink":"http://gamedata.invalid/news","crosson":"Yes"},"jp":{"crosson":"Y"}})";
  info["game_up"] =
      R"({"us":{"version":31,"aid":"com.quandor.OAferrolin","subversion":32,"subaid":"x","subdesc":"New tables"},"kr":{"version":29}})";
  info["gift_idx"] = 0;
  info["gift_desc"] = "";
  info["curtime"] = Json::Int64(1700000000);
  Json::Value gift(Json::objectValue);
  gift["ifid"] = "MD_GIFT";
  gift["result"] = "MD_0000";

  // With this flag the fuzzer seals the replies itself, so the seeds carry plain JSON that
  // mutations can reach.
  const std::string sealedFlag(1, static_cast<char>(serverreply::kSealFlag));
  save("server_reply_fuzzer", "game_info", sealedFlag + styled(info));
  info["gift_idx"] = 3;
  // The fuzzer sets each of the four statistics to 5 before a run, so by plain addition -9 would
  // take lose4 to -4. This aims at its check that none ends below zero.
  info["gift_desc"] = R"({"reset":"N","win3":2,"lose3":-1,"win4":0,"lose4":-9})";
  // The separator is built by count, since a "\0" literal would be appended as an empty C string.
  save("server_reply_fuzzer", "game_info_gift", sealedFlag + styled(info) + std::string(1, '\0') + styled(gift));
  info["gift_desc"] = R"({"reset":"Y","win3":"12","lose4":1e3})";
  // Adding 2 to the flags makes the fuzzer's (flags >> 1) & 3 equal 1, which picks "jp" and "ja".
  save("server_reply_fuzzer", "game_info_gift_jp",
       std::string(1, static_cast<char>(serverreply::kSealFlag | 2)) + styled(info) + std::string(1, '\0') +
           styled(gift));
  // Already sealed, for the envelope's readers (flags 0: the body goes to the client as it is).
  save("server_reply_fuzzer", "game_info_envelope",
       std::string(1, '\0') + serverreply::seal(styled(info)) + std::string(1, '\0') + serverreply::seal(styled(gift)));
}

void stringTexts(const fs::path& tree) {
  if (tree.empty()) return;
  engine::FileUtils::getInstance()->setResourceRoot(tree.string());
  int n = 0;
  for (const auto& entry : fs::directory_iterator(tree / "raw")) {
    if (entry.path().extension() != ".xml") continue;
    engine::Dictionary* dict = engine::Dictionary::createWithContentsOfFile("raw/" + entry.path().filename().string());
    if (!dict) continue;
    // A few texts of each table, in both directions.
    int taken = 0;
    for (const std::string& key : dict->allKeys()) {
      const std::string text = dict->valueForKey(key);
      // An empty text is skipped before taken is counted, so it does not use up one of the table's
      // four places.
      if (text.empty() || taken++ >= 4) continue;
      save("text_utf16_fuzzer", "utf8_" + std::to_string(n), std::string(1, '\0') + text);
      // An odd first byte selects UTF-16 to UTF-8 in the fuzzer, an even one the reverse. Units go
      // low byte first, so U+AC00 becomes 00 AC.
      std::string units(1, '\1');
      for (char16_t c : utf8ToUtf16(text)) units += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
      // The number moves on only here, so both files of a text share it, and it runs on across
      // tables so that names do not collide.
      save("text_utf16_fuzzer", "utf16_" + std::to_string(n++), units);
    }
  }
  engine::AutoreleasePool::getInstance().clear();  // the tables are autoreleased
}

void fontFiles(const fs::path& tree) {
  if (tree.empty()) return;
  const std::string fnt = readAll(tree / "fonts" / "num.fnt");
  save("bmfont_fuzzer", "num.fnt", fnt);
  // The text after the NUL becomes the label; the seed without one makes the fuzzer use its
  // built-in text.
  save("bmfont_fuzzer", "num_text.fnt", fnt + std::string(1, '\0') + "+1,250\n-37%  x4 X 9\n0123456789");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <corpus root> <resource tree>\n", argv[0]);
    return 2;
  }
  engine::setLogSink([](const std::string&) {});
  g_root = argv[1];
  // An argument that is not a directory becomes an empty path, on which stringTexts and fontFiles
  // write nothing while the other seeds are still made.
  const fs::path tree = fs::is_directory(argv[2]) ? fs::path(argv[2]) : fs::path();
  // This must be a writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/carom_fuzz_seeds_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path scratch = tmpl;
  saveFiles();
  settingsFiles(scratch);
  downloadLists(scratch);
  serverReplies();
  stringTexts(tree);
  fontFiles(tree);
  fs::remove_all(scratch);
  return 0;
}
