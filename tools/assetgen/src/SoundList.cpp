/*
 * Supplies the sound catalogue as pairs of effect name and file name. The pairs come from a
 * property list or from a built-in list; the reader's ok flag tells the caller which to use. A
 * file name from either can then be checked before it becomes part of a path.
 */
#include "SoundList.h"

#include <algorithm>
#include <cctype>

#include <pugixml.hpp>

namespace assetgen {

Catalogue readCatalogue(const std::filesystem::path& plist, bool* ok) {
  Catalogue out;
  *ok = false;
  pugi::xml_document doc;
  if (!doc.load_file(plist.c_str())) return out;
  pugi::xml_node dict = doc.child("plist").child("dict");
  if (!dict) return out;
  std::string key;
  for (pugi::xml_node n : dict.children()) {
    const std::string tag = n.name();
    if (tag == "key") {
      key = n.text().as_string();
    } else if (!key.empty()) {
      // A value of another type is dropped together with its key, so that key can't pair up with a
      // later string.
      if (tag == "string") out.emplace_back(key, n.text().as_string());
      key.clear();
    }
  }
  *ok = true;
  return out;
}

Catalogue defaultCatalogue() {
  Catalogue c;
  for (const char* name :
       {"BTN_CLICK", "POP_WARN", "TIME_WARN", "TURN_CHANGE", "WIN", "BALL_COLLIDE_S", "CUE_COLLIDE_S", "BLOCK_COLLIDE",
        "BLOCK_SUCCESS", "POWER_CANCEL", "CUSHION_SOFT", "CUSHION_MEDIUM", "CUSHION_HARD"}) {
    std::string file = name;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    c.emplace_back(name, file + ".wav");
  }
  return c;
}

bool safeResourceName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos || name.find('\\') != std::string::npos)
    return false;
  // Bytes from 0x80 up pass, so UTF-8 names are accepted; control characters and DEL are not.
  return std::all_of(name.begin(), name.end(), [](unsigned char ch) { return ch >= 0x20 && ch != 0x7f; });
}

}  // namespace assetgen
