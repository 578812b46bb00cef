/*
 * Reads a list of resource names, finds the file behind a name under a root directory and decodes
 * pictures to RGBA bytes. The names are read once, in the constructor, while resolve asks the disk
 * on each call. allVariants runs resolve for each language directory and merges the results, and
 * those paths can go straight to decodePicture. An unreadable manifest throws, a name without a
 * file gives an empty path, and a picture that fails to decode gives false and a message.
 */
#include "ResourceTree.h"

#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>

#include "app/ResourceLayout.h"

namespace restest {

std::vector<std::string> readManifest(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    // Trimming \r lets a manifest with CRLF line ends give the same names. A line of only blanks
    // or a comment has no first character to find and is dropped.
    const size_t b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
    if (b != std::string::npos) out.push_back(line.substr(b, e - b + 1));
  }
  return out;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& p) {
  // A file that cannot be opened gives an empty vector, not an exception.
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ResourceTree::ResourceTree(std::filesystem::path root, std::filesystem::path manifest)
    : m_root(std::move(root)), m_entries(readManifest(manifest)) {}

const std::vector<std::string>& ResourceTree::languageDirs() {
  static const std::vector<std::string> dirs = [] {
    std::vector<std::string> out;
    for (const vantelo::layout::PictureLanguage& p : vantelo::layout::kPictureLanguages) out.push_back(p.folder);
    return out;
  }();
  return dirs;
}

std::vector<std::string> ResourceTree::entriesEndingWith(const std::string& suffix) const {
  std::vector<std::string> out;
  for (const std::string& e : m_entries)
    if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(e);
  return out;
}

std::filesystem::path ResourceTree::resolve(const std::string& name, const std::string& languageDir) const {
  for (const std::filesystem::path& p :
       {m_root / name, m_root / vantelo::layout::kScreenFolder / name, m_root / languageDir / name})
    if (std::filesystem::is_regular_file(p)) return p;
  return {};
}

std::vector<std::filesystem::path> ResourceTree::allVariants(const std::string& name) const {
  // A name found in the root resolves to the same path for each language; the set keeps it once.
  std::set<std::filesystem::path> s;
  for (const std::string& l : languageDirs()) {
    const std::filesystem::path p = resolve(name, l);
    if (!p.empty()) s.insert(p);
  }
  return {s.begin(), s.end()};
}

bool decodePicture(const std::filesystem::path& p, Picture* out, std::string* error) {
  const std::string ext = p.extension().string();
  if (ext == ".webp") {
    const std::vector<uint8_t> data = readBytes(p);
    int w = 0, h = 0;
    uint8_t* px = WebPDecodeRGBA(data.data(), data.size(), &w, &h);
    if (!px) {
      *error = "not a WebP picture";
      return false;
    }
    out->width = w;
    out->height = h;
    out->rgba.assign(px, px + size_t(w) * h * 4);
    // The pixels belong to the WebP library, so they are copied out before this frees them.
    WebPFree(px);
    return true;
  }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, p.c_str())) {
    *error = img.message;
    return false;
  }
  // Set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
  img.format = PNG_FORMAT_RGBA;
  out->width = int(img.width);
  out->height = int(img.height);
  out->rgba.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr)) {
    *error = img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}

}  // namespace restest
