#pragma once
// Where the resources live under the resource root: the pictures for the screen, and the folder of
// pictures with words for each device language. The launch picks its search paths from this table,
// the asset generator writes these folders and the resource tests walk them.
#include <cstddef>

namespace vantelo {
namespace layout {

// Pictures without words (one screen size is shipped).
inline constexpr const char* kScreenFolder = "gfx/pool/small";

// The folders of pictures with words, with the language code they are drawn in.
struct PictureLanguage {
  const char* code;
  const char* folder;
};
inline constexpr PictureLanguage kPictureLanguages[] = {
    {"en", "gfx/pool/en"},
    {"ko", "gfx/pool/kor"},
    {"ja", "gfx/pool/ja"},
};
inline constexpr const char* kDefaultLanguageFolder = "gfx/pool/en";

// Device language to folder, looked up in this order; the first match wins and no match gives the
// default folder. `compareLength` characters are compared without regard to case.
struct LanguageFolder {
  const char* code;
  size_t compareLength;
  const char* folder;
};
inline constexpr LanguageFolder kLanguageFolders[] = {
    {"ko", 2, "gfx/pool/kor"}, {"ja", 2, "gfx/pool/ja"}, {"zh_CN", 5, "gfx/pool/en"}, {"zh", 2, "gfx/pool/en"},
    {"es", 2, "gfx/pool/en"},  {"ru", 2, "gfx/pool/en"}, {"pt", 2, "gfx/pool/en"},    {"de", 2, "gfx/pool/en"},
    {"fr", 2, "gfx/pool/en"},  {"it", 2, "gfx/pool/en"}, {"th", 2, "gfx/pool/en"},    {"in", 2, "gfx/pool/en"},
    {"vi", 2, "gfx/pool/en"},  {"hi", 2, "gfx/pool/en"}, {"tr", 2, "gfx/pool/en"},
};

}  // namespace layout
}  // namespace vantelo
