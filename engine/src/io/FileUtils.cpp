/*
 * Turns resource names into full paths, reads files whole and supplies the directory for written
 * files. Lookups try the resource root first and then the search paths in order. Changes to either
 * raise m_nLookupGeneration, which lets callers that cache resolved paths notice that they are
 * stale.
 */
#include "engine/io/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace engine {

namespace {
FileUtils* g_fileUtils = nullptr;

std::string withSlash(std::string dir) {
  // An empty string stays empty; adding a slash would turn it into the filesystem root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Resolved paths are handed on to loaders that look names up again, so a root must not depend on
// being joined a second time: keep it absolute.
std::string absoluteDir(const std::string& dir) {
  if (dir.empty() || dir[0] == '/') return withSlash(dir);
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(dir, ec);
  // If the working directory cannot be determined, the relative path is kept as given.
  return withSlash(ec ? dir : abs.lexically_normal().string());
}

// Creates each missing level in turn: "/a/b/" makes "/a/" and then "/a/b/". Levels that already
// exist are accepted, so repeated calls are harmless.
bool makeDirs(const std::string& dir) {
  std::string partial;
  for (size_t i = 0; i < dir.size(); ++i) {
    partial += dir[i];
    if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) {
      if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
  if (!g_fileUtils) g_fileUtils = new FileUtils();
  return g_fileUtils;
}

void FileUtils::destroyInstance() {
  delete g_fileUtils;
  g_fileUtils = nullptr;
}

FileUtils::FileUtils() { reset(); }

void FileUtils::reset() {
  m_root = absoluteDir("res");
  m_searchPaths.clear();
  m_writable.clear();
  ++m_nLookupGeneration;
}

void FileUtils::setResourceRoot(const std::string& dir) {
  m_root = absoluteDir(dir);
  ++m_nLookupGeneration;
}

void FileUtils::addSearchPath(const std::string& path) {
  m_searchPaths.push_back(withSlash(path));
  ++m_nLookupGeneration;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  m_searchPaths.clear();
  for (const auto& p : paths) addSearchPath(p);
  // Needed for an empty list, where addSearchPath never runs to raise the generation.
  ++m_nLookupGeneration;
}

bool FileUtils::isFileExist(const std::string& path) const {
  struct stat st;
  // Directories do not count as files; only regular files pass.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns the first match, or an empty string when nothing is found. Absolute names bypass the
// root and search paths.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (isAbsolutePath(filename)) return isFileExist(filename) ? filename : "";
  const std::string direct = m_root + filename;
  if (isFileExist(direct)) return direct;
  for (const std::string& sp : m_searchPaths) {
    // A relative search path is taken below the resource root.
    const std::string candidate = (isAbsolutePath(sp) ? sp : m_root + sp) + filename;
    if (isFileExist(candidate)) return candidate;
  }
  return "";
}

// The ok flag separates an empty file (true) from a missing or unreadable one (false), since both
// return an empty vector.
std::vector<uint8_t> FileUtils::getFileData(const std::string& filename, bool* ok) const {
  if (ok) *ok = false;
  const std::string path = fullPathForFilename(filename);
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {};
  if (ok) *ok = true;
  return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
  std::vector<uint8_t> d = getFileData(filename);
  return std::string(d.begin(), d.end());
}

std::string FileUtils::getWritablePath() const {
  if (m_writable.empty()) {
    // Hosts set this before anything is stored; a host that forgot still keeps its files, beside it.
    m_writable = absoluteDir("writable");
    log("FileUtils: no writable directory was set; using %s", m_writable.c_str());
  }
  // The directory is created on request, and its path is returned even if that fails.
  if (!makeDirs(m_writable)) log("FileUtils: cannot create writable directory %s", m_writable.c_str());
  return m_writable;
}

void FileUtils::setWritablePath(const std::string& dir) { m_writable = absoluteDir(dir); }

}  // namespace engine
