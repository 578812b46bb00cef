#pragma once
// Pictures of promotions and notices: fetched over HTTP into the download folder of the writable
// directory, recorded for deletion at the next start, and shown in sprites once they are on disk.
#include <string>

namespace engine {
class Sprite;
}

namespace vantelo {

class ImageDownloader {
 public:
  // Starts fetching `url` into AppManager::downImgPath(fileName); `target` (may be null, retained
  // until the answer comes) shows the picture once it is written. A second call for a name still
  // on its way only adds its sprite. False, with nothing sent, for an empty address or a file name
  // that is not a plain name.
  static bool download(const std::string& url, const std::string& fileName, engine::Sprite* target);
  // Puts an already downloaded picture into `target`; false when there is none.
  static bool showDownloaded(const std::string& fileName, engine::Sprite* target);
  // Names on their way.
  static size_t pendingCount();
  // Forgets every download on its way and lets go of the sprites waiting for them; answers that
  // still come are dropped.
  static void abandonAll();
};

}  // namespace vantelo
