#pragma once
// The sound catalogue: effect name -> file name under "mfx/".
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

using Catalogue = std::vector<std::pair<std::string, std::string>>;

// Reads a property-list dictionary of strings. ok is false when the file is missing or unreadable.
Catalogue readCatalogue(const std::filesystem::path& plist, bool* ok);
// The effects the game plays, with file names of our own, for a tree without a catalogue.
Catalogue defaultCatalogue();
// A catalogue file name is used below "mfx/" and must not leave it.
bool safeResourceName(const std::string& name);

}  // namespace assetgen
