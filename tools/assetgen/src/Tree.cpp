/*
 * Reads whole files into memory and puts output files in place through a temporary file and a
 * rename, remembering each path for written().
 */
#include "Tree.h"

#include <fstream>
#include <stdexcept>

namespace assetgen {

std::vector<uint8_t> readFile(const std::filesystem::path& p, bool* ok) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    if (ok) *ok = false;
    return {};
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ok) *ok = true;
  return data;
}

// The file work runs outside the lock, so threads may write different paths at once, but never the
// same one: both would use the same .tmp file.
void Tree::write(const std::string& rel, const std::vector<uint8_t>& bytes) {
  if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos)
    throw std::runtime_error("refusing to write outside the output tree: " + rel);
  const std::filesystem::path target = m_root / rel;
  std::filesystem::create_directories(target.parent_path());
  bool ok = false;
  const std::vector<uint8_t> old = readFile(target, &ok);
  if (!ok || old != bytes) {
    const std::filesystem::path tmp = target.string() + ".tmp";
    {
      // The inner scope closes the stream before the rename, so that buffered bytes have gone out
      // first.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, target);
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_written.insert(rel);
}

std::set<std::string> Tree::written() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_written;
}

}  // namespace assetgen
