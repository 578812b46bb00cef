#pragma once
// The generated resource tree as the game sees it: the manifest's names, resolved the way the game
// resolves them (root, then gfx/pool/small, then the language directory). Tests that load the
// resources through the engine's own loaders can iterate the same entries.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace restest {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight RGBA rows, top to bottom
};

class ResourceTree {
 public:
  ResourceTree(std::filesystem::path root, std::filesystem::path manifest);
  static const std::vector<std::string>& languageDirs();

  const std::filesystem::path& root() const { return m_root; }
  const std::vector<std::string>& entries() const { return m_entries; }
  // Entries whose name ends with the suffix (".png", ".wav", ...).
  std::vector<std::string> entriesEndingWith(const std::string& suffix) const;
  // The file the game opens for name in that language directory; empty when there is none.
  std::filesystem::path resolve(const std::string& name, const std::string& languageDir) const;
  // Every distinct file the name resolves to across the languages.
  std::vector<std::filesystem::path> allVariants(const std::string& name) const;

 private:
  std::filesystem::path m_root;
  std::vector<std::string> m_entries;
};

std::vector<std::string> readManifest(const std::filesystem::path& p);
std::vector<uint8_t> readBytes(const std::filesystem::path& p);
// Decodes a PNG or WebP file; false with a message on failure.
bool decodePicture(const std::filesystem::path& p, Picture* out, std::string* error);

}  // namespace restest
