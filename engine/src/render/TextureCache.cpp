/*
 * Keeps loaded textures by key and owns one reference to each entry, released when the entry goes.
 * Pictures loaded by addImage() are keyed by their resolved path, while addTexture() uses the key
 * as given, so lookups by name try both forms. Returned pointers carry no extra reference: a
 * caller that needs a texture beyond its removal must retain it.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
TextureCache* g_cache = nullptr;
}

TextureCache* TextureCache::getInstance() {
  if (!g_cache) g_cache = new TextureCache();
  return g_cache;
}

void TextureCache::destroyInstance() {
  delete g_cache;
  g_cache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& name) const {
  return FileUtils::getInstance()->fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string path = keyFor(name);
  // An empty path means the name did not resolve; both the lookup and the read are skipped.
  if (!path.empty()) {
    auto it = m_textures.find(path);
    if (it != m_textures.end()) return it->second;
  }
  Image image;
  bool ok = false;
  if (!path.empty()) {
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getFileData(path, &ok);
    ok = ok && image.initWithData(bytes.data(), bytes.size());
  }
  if (!ok) {
    // Looked for again next time (a download may bring it), but reported once.
    if (m_missing.insert(name).second) log("TextureCache: cannot load picture \"%s\"", name.c_str());
    return nullptr;
  }
  // Forgetting the name lets a later failure be logged again.
  m_missing.erase(name);
  Texture2D* tex = new Texture2D();
  tex->initWithImage(image);
  m_textures[path] = tex;  // the cache's reference
  return tex;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
  if (!texture || key.empty()) return;
  // Retaining first matters when the same texture is added again under its key: its count goes 1,
  // 2, 1 instead of reaching 0.
  texture->retain();
  auto it = m_textures.find(key);
  if (it != m_textures.end()) {
    it->second->release();
    it->second = texture;
  } else {
    m_textures[key] = texture;
  }
  m_missing.erase(key);
}

Texture2D* TextureCache::textureForKey(const std::string& name) const {
  auto it = m_textures.find(name);
  if (it != m_textures.end()) return it->second;
  it = m_textures.find(keyFor(name));
  return it == m_textures.end() ? nullptr : it->second;
}

// Removes the first entry found; a texture held under two keys keeps the other one.
void TextureCache::removeTexture(Texture2D* texture) {
  for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
    if (it->second == texture) {
      it->second->release();
      m_textures.erase(it);
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& name) {
  auto it = m_textures.find(name);
  if (it == m_textures.end()) it = m_textures.find(keyFor(name));
  if (it == m_textures.end()) return;
  it->second->release();
  m_textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    // A count of 1 is the cache's own reference, so nobody else holds the texture.
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = m_textures.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::removeAllTextures() {
  // Textures retained elsewhere live on outside the cache.
  for (auto& kv : m_textures) kv.second->release();
  m_textures.clear();
  m_missing.clear();
}

}  // namespace engine
