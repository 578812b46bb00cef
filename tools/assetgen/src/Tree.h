#pragma once
// The output directory: files are written below one root, and only when their bytes change, so
// that a repeated run leaves the tree (and its time stamps) as it was.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class Tree {
 public:
  explicit Tree(std::filesystem::path root) : m_root(std::move(root)) {}
  const std::filesystem::path& root() const { return m_root; }
  // rel is a resource path with '/' separators; it must stay inside the root.
  void write(const std::string& rel, const std::vector<uint8_t>& bytes);
  std::set<std::string> written() const;

 private:
  std::filesystem::path m_root;
  mutable std::mutex m_mutex;
  std::set<std::string> m_written;
};

std::vector<uint8_t> readFile(const std::filesystem::path& p, bool* ok = nullptr);

}  // namespace assetgen
