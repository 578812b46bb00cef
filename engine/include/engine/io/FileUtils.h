#pragma once
// Resource lookup (a root plus search paths in the order added) and the writable directory.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils* getInstance();
  static void destroyInstance();

  // The resource root, set by the host ("res" in the working directory until then). Kept as an
  // absolute path, so the full paths handed out resolve to themselves.
  void setResourceRoot(const std::string& dir);
  const std::string& getResourceRoot() const { return m_root; }

  // Search paths are relative to the root (or absolute) and are tried after the root, in order.
  void addSearchPath(const std::string& path);
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

  // Absolute path of the first existing candidate; an absolute name passes through; "" when missing.
  std::string fullPathForFilename(const std::string& filename) const;
  bool isFileExist(const std::string& path) const;
  bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
  // Whole file by name (resolved through the search paths); empty with ok=false when unreadable.
  std::vector<uint8_t> getFileData(const std::string& filename, bool* ok = nullptr) const;
  std::string getStringFromFile(const std::string& filename) const;

  // Writable directory, always ending in '/', set by the host ("writable" in the working directory,
  // with a log line, if it never was). Created on first use.
  std::string getWritablePath() const;
  void setWritablePath(const std::string& dir);

  // Forgets the root, the search paths and the writable path.
  void reset();

  // Changes whenever the root or the search paths change, so a caller keeping resolved paths
  // knows when to resolve again.
  unsigned lookupGeneration() const { return m_nLookupGeneration; }

 private:
  FileUtils();
  std::string m_root;
  std::vector<std::string> m_searchPaths;
  mutable std::string m_writable;
  unsigned m_nLookupGeneration = 0;
};

}  // namespace engine
