#include "app/ImageDownloader.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "app/AppManager.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"
#include "engine/io/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

namespace vantelo {

namespace {

// A picture is small; anything larger is not one of ours.
constexpr size_t kMaxPictureBytes = 2 * 1024 * 1024;
constexpr int kConnectTimeoutSeconds = 10;
constexpr int kReadTimeoutSeconds = 30;

// One download on its way. The id tells its own answer from a late one: if request 1 is abandoned
// and the same name is asked for again as request 2, answer 1 finds id 2 in the entry and is
// dropped.
struct Pending {
  unsigned long long id;
  std::vector<engine::Sprite*> targets;  // retained
};

std::map<std::string, Pending>& pending() {
  static std::map<std::string, Pending> m;
  return m;
}
unsigned long long g_nextId = 1;

// Returns false when there is no sprite, no path or the file can't be loaded as a texture; the
// sprite then keeps what it showed.
bool showFile(const std::string& path, engine::Sprite* target) {
  if (!target || path.empty()) return false;
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  // A new download under an old name must not show the old pixels.
  cache->removeTextureForKey(path);
  engine::Texture2D* texture = cache->addImage(path);
  if (!texture) return false;
  target->setTexture(texture, true);
  return true;
}

void finish(const std::string& fileName, unsigned long long id, const engine::HttpResponse& response) {
  auto it = pending().find(fileName);
  if (it == pending().end() || it->second.id != id) return;  // abandoned
  // The sprites are moved out and the entry erased before any work is done, so the name no longer
  // counts as pending and showDownloaded can find the file.
  std::vector<engine::Sprite*> targets = std::move(it->second.targets);
  pending().erase(it);
  const std::string path = AppManager::downImgPath(fileName);
  bool written = false;
  if (response.succeeded && response.responseCode == 200 && !response.body.empty()) {
    // The error code keeps create_directories from throwing; if the folder could not be made, the
    // write below fails and is logged.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    written = engine::writeFileAtomically(path, response.body);
    if (written) {
      if (AppManager* app = AppManager::existingAppManager()) app->addDownImgFiles(fileName);
    } else {
      engine::log("ImageDownloader: could not write %s", fileName.c_str());
    }
  } else {
    engine::log("ImageDownloader: download of %s failed (%ld)", fileName.c_str(), response.responseCode);
  }
  for (engine::Sprite* target : targets) {
    if (written && !showFile(path, target)) engine::log("ImageDownloader: %s is not a picture", fileName.c_str());
    // Released whether or not the download worked, to match the retain in download.
    target->release();
  }
}

}  // namespace

bool ImageDownloader::download(const std::string& url, const std::string& fileName, engine::Sprite* target) {
  const std::string path = AppManager::downImgPath(fileName);
  if (url.empty() || path.empty()) {
    engine::log("ImageDownloader: refusing \"%s\" as a file name", fileName.c_str());
    return false;
  }
  // Retained before the lookup, so that a sprite joining a running download and one starting a new
  // download are held alike.
  if (target) target->retain();
  auto it = pending().find(fileName);
  if (it != pending().end()) {
    if (target) it->second.targets.push_back(target);
    return true;
  }
  const unsigned long long id = g_nextId++;
  Pending& p = pending()[fileName];
  p.id = id;
  if (target) p.targets.push_back(target);

  engine::HttpRequest request;
  request.type = engine::HttpRequest::Type::Get;
  request.url = url;
  request.connectTimeout = std::chrono::seconds(kConnectTimeoutSeconds);
  request.readTimeout = std::chrono::seconds(kReadTimeoutSeconds);
  request.maxResponseBytes = kMaxPictureBytes;
  // Name and id are captured by value because the answer comes after this call's arguments are
  // gone.
  request.callback = [fileName, id](const engine::HttpResponse& response) { finish(fileName, id, response); };
  engine::HttpClient::getInstance()->send(std::move(request));
  return true;
}

bool ImageDownloader::showDownloaded(const std::string& fileName, engine::Sprite* target) {
  const std::string path = AppManager::downImgPath(fileName);
  std::error_code ec;
  // A name still on its way is refused even if an older file exists, since that file is about to
  // be replaced.
  if (path.empty() || pending().count(fileName) || !std::filesystem::exists(path, ec)) return false;
  return showFile(path, target);
}

size_t ImageDownloader::pendingCount() { return pending().size(); }

void ImageDownloader::abandonAll() {
  std::map<std::string, Pending> dropped;
  // Swapping empties the shared map first, so the sprites are released from a local copy and not
  // while the map is being walked.
  dropped.swap(pending());
  for (auto& entry : dropped)
    for (engine::Sprite* target : entry.second.targets) target->release();
}

}  // namespace vantelo
