/*
 * Holds one shared set of shader programs, found by name. The constructor registers three built-in
 * pairs of sources, and addProgram adds to them or replaces them. The cache owns one reference to
 * each program it holds and gives it back on replacement or destruction. Registering compiles
 * nothing; that waits for a program's first getProgram or for buildAll.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/render/GLProgram.h"

namespace engine {

namespace {
GLProgramCache* g_cache = nullptr;

const char* kVertPositionTexture = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 CC_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_texCoord = a_texCoord;
}
)";
const char* kFragPositionTexture = R"(
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

const char* kVertPositionTextureColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 CC_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";
const char* kFragPositionTextureColor = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main() {
  gl_FragColor = v_color * texture2D(CC_Texture0, v_texCoord);
}
)";

const char* kVertPositionColor = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 CC_MVPMatrix;
varying lowp vec4 v_color;
void main() {
  gl_Position = CC_MVPMatrix * a_position;
  v_color = a_color;
}
)";
const char* kFragPositionColor = R"(
varying lowp vec4 v_color;
void main() {
  gl_FragColor = v_color;
}
)";
}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
  if (!g_cache) g_cache = new GLProgramCache();
  return g_cache;
}

void GLProgramCache::destroyInstance() {
  delete g_cache;
  g_cache = nullptr;
}

GLProgramCache::GLProgramCache() {
  const struct {
    const char* name;
    const char* vs;
    const char* fs;
  } builtins[] = {
      {kShaderPositionTexture, kVertPositionTexture, kFragPositionTexture},
      {kShaderPositionTextureColor, kVertPositionTextureColor, kFragPositionTextureColor},
      {kShaderPositionColor, kVertPositionColor, kFragPositionColor},
  };
  for (const auto& b : builtins) {
    GLProgram* p = GLProgram::createWithSource(b.vs, b.fs);
    // createWithSource returns an autoreleased object, so without this reference the map would be
    // left with a dangling pointer.
    p->retain();
    m_programs[b.name] = p;
  }
}

GLProgramCache::~GLProgramCache() {
  for (auto& kv : m_programs) kv.second->release();
}

// The pointer is borrowed: a caller that keeps it past a replacement or destroyInstance must
// retain it.
GLProgram* GLProgramCache::getProgram(std::string_view name) const {
  auto it = m_programs.find(name);
  return it == m_programs.end() ? nullptr : it->second;
}

// Calling getProgram is what triggers the build, so shaders can be compiled ahead of their first
// draw. Without a context this does nothing.
void GLProgramCache::buildAll() {
  for (auto& kv : m_programs) kv.second->getProgram();
}

void GLProgramCache::addProgram(GLProgram* program, const std::string& name) {
  if (!program) return;
  // Retained before the old entry is released, so registering the same program again under its
  // name cannot destroy it in between.
  program->retain();
  auto it = m_programs.find(name);
  if (it != m_programs.end()) {
    it->second->release();
    it->second = program;
  } else {
    m_programs[name] = program;
  }
}

}  // namespace engine
