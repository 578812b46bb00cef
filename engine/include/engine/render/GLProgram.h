#pragma once
// A GL shader program with the engine's fixed attribute slots (position 0, colour 1, texture
// coordinate 2) and the built-in uniform CC_MVPMatrix. Sources are kept and compiled on first use in
// each context, so nodes can pick their program before any context exists.
#include <string>

#include <GLES2/gl2.h>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"

namespace engine {

// Names of the built-in programs in the program cache.
constexpr const char* kShaderPositionTexture = "ShaderPositionTexture";
constexpr const char* kShaderPositionTextureColor = "ShaderPositionTextureColor";
constexpr const char* kShaderPositionColor = "ShaderPositionColor";

constexpr const char* kAttributeNamePosition = "a_position";
constexpr const char* kAttributeNameColor = "a_color";
constexpr const char* kAttributeNameTexCoord = "a_texCoord";
constexpr const char* kUniformMVPMatrix = "CC_MVPMatrix";
constexpr const char* kUniformSampler = "CC_Texture0";

class GLProgram : public Ref {
 public:
  static GLProgram* createWithSource(const std::string& vertexSource, const std::string& fragmentSource);
  bool initWithSource(const std::string& vertexSource, const std::string& fragmentSource);
  ~GLProgram() override;

  // Makes the program current (drawing pending sprite quads first). False without a context or when
  // the sources do not compile.
  bool use();
  // Uploads projection x model-view as CC_MVPMatrix.
  void setUniformsForBuiltins();
  void setUniformMVP(const Mat4& mvp);
  void setUniformColor(GLint location, float r, float g, float b, float a);
  GLint getUniformLocation(const char* name);

  // The GL name in the current context (compiling if needed); 0 without a context.
  GLuint getProgram();
  // The compiler's or linker's complaint, if any.
  const std::string& getLog() const { return m_strLog; }

 private:
  bool build();
  GLuint compile(GLenum type, const std::string& source);

  std::string m_strVertex;
  std::string m_strFragment;
  std::string m_strLog;
  GLuint m_nProgram = 0;
  unsigned m_nGeneration = ~0u;
  bool m_bFailed = false;
  GLint m_nMVPLocation = -1;
  GLint m_nSamplerLocation = -1;
};

}  // namespace engine
