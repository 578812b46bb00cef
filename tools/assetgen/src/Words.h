#pragma once
// The words on the localised pictures.
#include <string>

#include "Registry.h"

namespace assetgen {

// The word for key in that language; English when the language has none. Unknown keys throw.
std::string word(const std::string& key, Lang lang);
const char* langCode(Lang lang);

}  // namespace assetgen
