#pragma once
// What assetgen makes: pictures (drawn once, or once per language when they carry words) and other
// files (font, model, sounds). Each source file of pictures adds its own entries.
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

class Tree;

enum class Lang { En, Kor, Ja };

struct LangInfo {
  Lang lang;
  const char* dir;   // language directory below the resource root
  const char* code;  // language code for the text shaper
};
const std::vector<LangInfo>& languages();

struct PictureJob {
  std::string path;  // resource path, ".png" or ".webp"
  bool localised;    // one copy per language directory instead of one at the root
  std::function<ImagePtr(Lang)> draw;
};

struct FileJob {
  std::string name;  // for messages
  std::function<void(Tree&)> run;
};

class Registry {
 public:
  void picture(std::string path, std::function<ImagePtr()> draw) {
    m_pictures.push_back({std::move(path), false, [d = std::move(draw)](Lang) { return d(); }});
  }
  void localised(std::string path, std::function<ImagePtr(Lang)> draw) {
    m_pictures.push_back({std::move(path), true, std::move(draw)});
  }
  void file(std::string name, std::function<void(Tree&)> run) { m_files.push_back({std::move(name), std::move(run)}); }
  const std::vector<PictureJob>& pictures() const { return m_pictures; }
  const std::vector<FileJob>& files() const { return m_files; }

 private:
  std::vector<PictureJob> m_pictures;
  std::vector<FileJob> m_files;
};

void addGamePictures(Registry& r);
void addTablePictures(Registry& r);
void addMenuPictures(Registry& r);
void addConsentPictures(Registry& r);
void addFlags(Registry& r);
// Lower-case two-letter codes of every country flag drawn.
std::vector<std::string> countryCodes();
void addBalls(Registry& r);
void addBitmapFont(Registry& r);
// The effect files named by the sound catalogue (name -> file under "mfx/").
void addSounds(Registry& r, const std::vector<std::pair<std::string, std::string>>& catalogue);

}  // namespace assetgen
