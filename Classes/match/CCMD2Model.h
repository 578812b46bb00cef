#pragma once
// A node drawing the first frame of an MD2 mesh, textured, turned by the rotations its owner adds up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Node.h"
#include "match/Matrix4.h"

namespace engine {
class Texture2D;
}

// One MD2 triangle: three vertex indices and three texture-coordinate indices.
struct MD2Triangle {
  uint16_t vertex[3];
  uint16_t st[3];
};

// The tables of a loaded mesh.
struct MD2ModelData {
  int32_t nFrames = 0;
  int32_t nVertices = 0;  // per frame
  int32_t nTriangles = 0;
  int32_t nTexCoords = 0;
  int32_t nFrameSize = 0;  // bytes per frame in the file
  int32_t nCurrentFrame = 0;
  int32_t nNextFrame = 1;
  float fInterpolation = 0.0f;
  std::vector<MD2Triangle> triangles;
  std::vector<int16_t> rawTexCoords;      // (s, t) pairs in skin pixels, as in the file
  std::vector<float> texCoords;           // (s, t) pairs over the texture's size
  std::vector<float> vertices;            // frames x vertices x (x, y, z), scaled
  engine::Texture2D* pTexture = nullptr;  // retained
};

// Reads an MD2 file's frames, texture coordinates and triangles into out, scaling every vertex.
// Every header field and every triangle index is checked against the file and the tables; a file
// that fails is refused (false, out left empty).
bool ParseMD2(const uint8_t* data, size_t size, float scale, MD2ModelData& out);

class CCMD2Model : public engine::Node {
 public:
  static constexpr float kModelScale = 29.25f;

  static CCMD2Model* create();
  CCMD2Model();
  ~CCMD2Model() override;

  bool init() override;
  void update(float dt) override;
  void draw() override;

  // Loads the mesh at path and its texture. False when either is missing or the mesh is
  // malformed; the node then holds no model and draws nothing.
  bool Load(const char* path, const char* textureFile);
  // The same from the bytes of a mesh file and a texture already at hand.
  bool LoadFromData(const uint8_t* data, size_t size, engine::Texture2D* texture);
  // Turns the model by angle radians about (x, y, z) on top of its present orientation.
  void SetRotate(float x, float y, float z, float angle);

  // Writes frame 0's triangles, corners 0, 2, 1, into the vertex and texture-coordinate buffers.
  void FillBuffers();

  const Matrix4& GetOrientation() const { return m_matOrientation; }
  const MD2ModelData* GetModelData() const { return m_pModelData; }
  float GetTotalAngle() const { return m_fTotalAngle; }
  const std::vector<float>& GetVertexBuffer() const { return m_vertexBuffer; }
  const std::vector<float>& GetTexCoordBuffer() const { return m_texCoordBuffer; }

 private:
  void freeModelData();
  bool adoptModelData(MD2ModelData* data, engine::Texture2D* texture);

  MD2ModelData* m_pModelData;
  float m_fScale;
  Matrix4 m_matOrientation;
  float m_fAxisX, m_fAxisY, m_fAxisZ;
  float m_fTotalAngle;
  float m_fTransX, m_fTransY, m_fTransZ;
  std::vector<float> m_vertexBuffer;    // 9 floats per triangle
  std::vector<float> m_texCoordBuffer;  // 6 floats per triangle
};
