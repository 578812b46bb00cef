/*
 * Turns a pair of GLSL sources into a linked GL program, and does so lazily. Creation only stores
 * the sources, so it needs no GL context; getProgram compiles and links once the recorded context
 * generation differs from the current one, and the other methods get the GL name through it. A new
 * context therefore leads to a rebuild on the next use, with uniform locations looked up afresh.
 */
#include "engine/render/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "render/GLStateCache.h"

namespace engine {

namespace {
// GLSL ES sources also compile as desktop GLSL when the precision words mean nothing.
const char* kPrelude =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#else\n"
    "#define lowp\n#define mediump\n#define highp\n"
    "#endif\n";
}  // namespace

GLProgram* GLProgram::createWithSource(const std::string& vertexSource, const std::string& fragmentSource) {
  GLProgram* p = new GLProgram();
  if (p->initWithSource(vertexSource, fragmentSource)) return static_cast<GLProgram*>(p->autorelease());
  delete p;
  return nullptr;
}

bool GLProgram::initWithSource(const std::string& vertexSource, const std::string& fragmentSource) {
  if (vertexSource.empty() || fragmentSource.empty()) return false;
  m_strVertex = vertexSource;
  m_strFragment = fragmentSource;
  return true;
}

GLProgram::~GLProgram() {
  // A name from an earlier context is void, and the new context may have given the same number to
  // another object, so only a name of the current generation is deleted.
  if (m_nProgram && m_nGeneration == GLStateCache::contextGeneration()) GLStateCache::deleteProgram(m_nProgram);
}

GLuint GLProgram::compile(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const std::string full = std::string(kPrelude) + source;
  const char* text = full.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so that buf.data() is a terminated string even when the driver
    // reports no log.
    std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    m_strLog = buf.data();
    log("GLProgram: %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
        m_strLog.c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool GLProgram::build() {
  // Failure is recorded before any work, so each early return leaves the program marked failed for
  // this generation and getProgram answers 0 without compiling again on each call.
  m_nProgram = 0;
  m_nGeneration = GLStateCache::contextGeneration();
  m_bFailed = true;
  GLuint vs = compile(GL_VERTEX_SHADER, m_strVertex);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, m_strFragment);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
  glBindAttribLocation(prog, kVertexAttribPosition, kAttributeNamePosition);
  glBindAttribLocation(prog, kVertexAttribColor, kAttributeNameColor);
  glBindAttribLocation(prog, kVertexAttribTexCoords, kAttributeNameTexCoord);
  glLinkProgram(prog);
  // The shaders are attached, so GL only marks them here and frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(prog, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    m_strLog = buf.data();
    log("GLProgram: link failed: %s", m_strLog.c_str());
    glDeleteProgram(prog);
    return false;
  }
  m_nProgram = prog;
  m_bFailed = false;
  m_nMVPLocation = glGetUniformLocation(prog, kUniformMVPMatrix);
  m_nSamplerLocation = glGetUniformLocation(prog, kUniformSampler);
  if (m_nSamplerLocation >= 0) {
    // glUniform1i writes to the program in use, so this one has to be current first. The sampler
    // then reads texture unit 0.
    GLStateCache::useProgramNoFlush(prog);
    glUniform1i(m_nSamplerLocation, 0);
  }
  return true;
}

GLuint GLProgram::getProgram() {
  if (!gl::isContextAvailable()) return 0;
  if (m_nGeneration != GLStateCache::contextGeneration()) build();
  return m_bFailed ? 0 : m_nProgram;
}

bool GLProgram::use() {
  GLuint name = getProgram();
  if (!name) return false;
  GLStateCache::useProgram(name);
  return true;
}

void GLProgram::setUniformMVP(const Mat4& mvp) {
  // Does not bind the program: the value goes to whichever one is in use, so call use() before. A
  // location of -1 means the linked program has no such active uniform.
  if (!getProgram() || m_nMVPLocation < 0) return;
  glUniformMatrix4fv(m_nMVPLocation, 1, GL_FALSE, mvp.m);
}

void GLProgram::setUniformsForBuiltins() { setUniformMVP(currentMVP()); }

void GLProgram::setUniformColor(GLint location, float r, float g, float b, float a) {
  if (!getProgram() || location < 0) return;
  glUniform4f(location, r, g, b, a);
}

GLint GLProgram::getUniformLocation(const char* name) {
  GLuint prog = getProgram();
  return prog ? glGetUniformLocation(prog, name) : -1;
}

}  // namespace engine
