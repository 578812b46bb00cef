#pragma once
// Textures by the full path of their file, loaded once. A file that cannot be found or decoded gives
// null and is logged the first time only.
#include <set>
#include <string>
#include <unordered_map>

namespace engine {

class Texture2D;

class TextureCache {
 public:
  static TextureCache* getInstance();
  static void destroyInstance();
  ~TextureCache();

  // The name goes through FileUtils (search paths); PNG and WebP are understood.
  Texture2D* addImage(const std::string& name);
  // A texture made elsewhere (rendered text, generated pictures) under a key of the caller's choice.
  void addTexture(Texture2D* texture, const std::string& key);
  Texture2D* textureForKey(const std::string& name) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& name);
  // Drops the textures nobody else holds.
  void removeUnusedTextures();
  void removeAllTextures();
  size_t getTextureCount() const { return m_textures.size(); }

 private:
  TextureCache() = default;
  std::string keyFor(const std::string& name) const;
  std::unordered_map<std::string, Texture2D*> m_textures;
  std::set<std::string> m_missing;
};

}  // namespace engine
