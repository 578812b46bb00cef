/*
 * Turns the bytes of an MD2 file into vertex, texture-coordinate and triangle tables and draws
 * them with the depth test on. Both loaders drop the old model, parse into a fresh MD2ModelData
 * and hand it to adoptModelData, which attaches the texture and sizes the draw buffers. Rotations
 * gather in one orientation matrix, which loading leaves alone. Each draw expands the indexed
 * triangles into the flat buffers and passes those to the GL from client memory. init() has to run
 * before the first draw, since it sets the shader program.
 */
#include "match/CCMD2Model.h"

#include <cassert>
#include <cstring>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/core/Mat4.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLState.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {

// Byte offsets of the header fields the renderer reads.
constexpr size_t kHeaderSize = 68;
constexpr size_t kOfsFrameSize = 16;
constexpr size_t kOfsNumVertices = 24;
constexpr size_t kOfsNumTexCoords = 28;
constexpr size_t kOfsNumTriangles = 32;
constexpr size_t kOfsNumFrames = 40;
constexpr size_t kOfsTexCoords = 48;
constexpr size_t kOfsTriangles = 52;
constexpr size_t kOfsFrames = 56;

// A frame: scale (3 floats), translate (3 floats), a 16-byte name, then 4 bytes per vertex.
constexpr uint64_t kFrameHeaderSize = 40;
// Two signed 16-bit integers, s and t.
constexpr uint64_t kTexCoordSize = 4;
// Three 16-bit vertex indices followed by three 16-bit texture-coordinate indices.
constexpr uint64_t kTriangleSize = 12;
constexpr uint64_t kVertexSize = 4;

// Joins the bytes lowest first, so neither the alignment of p nor the byte order of the machine
// matters: 44 01 00 00 in hex reads as 0x144, or 324.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t readS32(const uint8_t* p) {
  const uint32_t u = readU32(p);
  // Copying the bits keeps the sign without a pointer cast: four FF bytes become -1, which the
  // range checks can then refuse.
  int32_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int16_t readS16(const uint8_t* p) {
  const uint16_t u = readU16(p);
  int16_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
float readFloat(const uint8_t* p) {
  const uint32_t u = readU32(p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// A table of count entries of entrySize bytes at offset lies wholly inside the file.
bool fits(int32_t offset, int32_t count, uint64_t entrySize, size_t size) {
  if (offset < 0 || count < 0) return false;
  // The sum is made in 64 bits because count times entrySize can exceed 32. With both below 2^31
  // the product stays under 2^62, so it cannot wrap round and pass as small.
  return uint64_t(offset) + uint64_t(count) * entrySize <= uint64_t(size);
}

}  // namespace

// Checks the header and table bounds before any table is allocated, so a false count cannot ask
// for more entries than the file holds. The reset of out does not release a texture it may hold,
// so callers pass a fresh one.
bool ParseMD2(const uint8_t* data, size_t size, float scale, MD2ModelData& out) {
  out = MD2ModelData();
  if (!data || size < kHeaderSize) return false;

  const int32_t frameSize = readS32(data + kOfsFrameSize);
  const int32_t nVertices = readS32(data + kOfsNumVertices);
  const int32_t nTexCoords = readS32(data + kOfsNumTexCoords);
  const int32_t nTriangles = readS32(data + kOfsNumTriangles);
  const int32_t nFrames = readS32(data + kOfsNumFrames);
  const int32_t ofsTexCoords = readS32(data + kOfsTexCoords);
  const int32_t ofsTriangles = readS32(data + kOfsTriangles);
  const int32_t ofsFrames = readS32(data + kOfsFrames);

  // A mesh without frames, vertices, texture coordinates or triangles has nothing to draw.
  if (nFrames <= 0 || nVertices <= 0 || nTexCoords <= 0 || nTriangles <= 0) return false;
  // A frame of 100 vertices needs at least 40 + 100 * 4 = 440 bytes. A larger frameSize is
  // accepted, as frames are stepped through by frameSize and not by this minimum.
  if (frameSize < 0 || uint64_t(frameSize) < kFrameHeaderSize + uint64_t(nVertices) * kVertexSize) return false;
  if (!fits(ofsFrames, nFrames, uint64_t(frameSize), size)) return false;
  if (!fits(ofsTexCoords, nTexCoords, kTexCoordSize, size)) return false;
  if (!fits(ofsTriangles, nTriangles, kTriangleSize, size)) return false;

  // Kept in a local until every index has passed, so a refusal halfway leaves out empty.
  std::vector<MD2Triangle> triangles(static_cast<size_t>(nTriangles));
  for (int32_t i = 0; i < nTriangles; ++i) {
    const uint8_t* p = data + size_t(ofsTriangles) + size_t(i) * kTriangleSize;
    MD2Triangle& t = triangles[size_t(i)];
    for (int k = 0; k < 3; ++k) {
      t.vertex[k] = readU16(p + 2 * k);
      t.st[k] = readU16(p + 6 + 2 * k);
      // FillBuffers follows these indices without checking them again, so a bad one has to be
      // refused here.
      if (t.vertex[k] >= nVertices || t.st[k] >= nTexCoords) return false;
    }
  }

  out.rawTexCoords.resize(size_t(nTexCoords) * 2);
  for (int32_t i = 0; i < nTexCoords; ++i) {
    const uint8_t* p = data + size_t(ofsTexCoords) + size_t(i) * kTexCoordSize;
    // The values stay in pixels because the texture, whose size divides them, is not known until
    // adoptModelData.
    out.rawTexCoords[size_t(i) * 2] = readS16(p);
    out.rawTexCoords[size_t(i) * 2 + 1] = readS16(p + 2);
  }

  out.vertices.resize(size_t(nFrames) * size_t(nVertices) * 3);
  float* v = out.vertices.data();
  for (int32_t f = 0; f < nFrames; ++f) {
    const uint8_t* frame = data + size_t(ofsFrames) + size_t(f) * size_t(frameSize);
    float frameScale[3], translate[3];
    for (int k = 0; k < 3; ++k) {
      frameScale[k] = readFloat(frame + 4 * k);
      translate[k] = readFloat(frame + 12 + 4 * k);
    }
    // Each coordinate is one byte, widened by its frame's own scale and offset and then by the
    // model scale. A byte of 100 with frame scale 0.5, offset -20 and model scale 29.25 gives (50
    // - 20) * 29.25 = 877.5.
    const uint8_t* packed = frame + kFrameHeaderSize;
    for (int32_t i = 0; i < nVertices; ++i, packed += kVertexSize) {
      // The fourth byte, the normal index, is not used: the balls are not lit.
      for (int k = 0; k < 3; ++k) *v++ = (packed[k] * frameScale[k] + translate[k]) * scale;
    }
  }

  out.triangles = std::move(triangles);
  out.nFrames = nFrames;
  out.nVertices = nVertices;
  out.nTriangles = nTriangles;
  out.nTexCoords = nTexCoords;
  out.nFrameSize = frameSize;
  out.nCurrentFrame = 0;
  out.nNextFrame = 1;
  out.fInterpolation = 0.0f;
  return true;
}

CCMD2Model* CCMD2Model::create() { return engine::createRef<CCMD2Model>(); }

CCMD2Model::CCMD2Model()
    : m_pModelData(nullptr),
      m_fScale(kModelScale),
      m_fAxisX(0),
      m_fAxisY(0),
      m_fAxisZ(0),
      m_fTotalAngle(0),
      m_fTransX(0),
      m_fTransY(0),
      m_fTransZ(0) {}

CCMD2Model::~CCMD2Model() { freeModelData(); }

bool CCMD2Model::init() {
  if (!Node::init()) return false;
  setShaderProgram(engine::GLProgramCache::getInstance()->getProgram(engine::kShaderPositionTexture));
  m_fAxisX = m_fAxisY = m_fAxisZ = 0;
  m_fTotalAngle = 0;
  m_fTransX = m_fTransY = m_fTransZ = 0;
  scheduleUpdate();
  return true;
}

void CCMD2Model::update(float dt) { (void)dt; }

void CCMD2Model::freeModelData() {
  if (m_pModelData) {
    if (m_pModelData->pTexture) m_pModelData->pTexture->release();
    delete m_pModelData;
    m_pModelData = nullptr;
  }
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<float>().swap(m_vertexBuffer);
  std::vector<float>().swap(m_texCoordBuffer);
}

bool CCMD2Model::Load(const char* path, const char* textureFile) {
  // The old model goes first, so any failure below leaves the node without one.
  freeModelData();
  if (!path || !textureFile) return false;

  bool ok = false;
  std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getFileData(path, &ok);
  if (!ok) return false;

  MD2ModelData* data = new MD2ModelData();
  if (!ParseMD2(bytes.data(), bytes.size(), m_fScale, *data)) {
    engine::log("CCMD2Model: %s is not a usable MD2 mesh", path);
    delete data;
    return false;
  }
  // The tables are copies, so the file's bytes can be freed before the texture is loaded.
  std::vector<uint8_t>().swap(bytes);
  return adoptModelData(data, engine::TextureCache::getInstance()->addImage(textureFile));
}

bool CCMD2Model::LoadFromData(const uint8_t* bytes, size_t size, engine::Texture2D* texture) {
  // This may release the old model's texture, so a caller passing that same texture must hold its
  // own reference.
  freeModelData();
  MD2ModelData* data = new MD2ModelData();
  if (!ParseMD2(bytes, size, m_fScale, *data)) {
    delete data;
    return false;
  }
  return adoptModelData(data, texture);
}

// Takes over data, either storing it or deleting it on failure. The callers have already freed the
// old model; otherwise the assignment to m_pModelData would leak it.
bool CCMD2Model::adoptModelData(MD2ModelData* data, engine::Texture2D* texture) {
  if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
    delete data;
    return false;
  }
  texture->retain();
  data->pTexture = texture;

  // Over the picture's real size, not the skin size the header claims.
  const float width = float(texture->getPixelsWide());
  const float height = float(texture->getPixelsHigh());
  // An s of 64 on a picture 256 pixels wide becomes 0.25. Dividing by a float keeps the fraction.
  data->texCoords.resize(data->rawTexCoords.size());
  for (size_t i = 0; i + 1 < data->rawTexCoords.size(); i += 2) {
    data->texCoords[i] = data->rawTexCoords[i] / width;
    data->texCoords[i + 1] = data->rawTexCoords[i + 1] / height;
  }

  m_pModelData = data;
  // Three corners of three floats make 9 per triangle, and three of two make 6. FillBuffers writes
  // through bare pointers and relies on these sizes.
  m_vertexBuffer.assign(size_t(data->nTriangles) * 9, 0.0f);
  m_texCoordBuffer.assign(size_t(data->nTriangles) * 6, 0.0f);
  return true;
}

void CCMD2Model::SetRotate(float x, float y, float z, float angle) {
  m_fAxisX = x;
  m_fAxisY = y;
  m_fAxisZ = z;
  // The sum ignores the axis, so it does not describe the orientation once axes differ; drawing
  // uses only the matrix.
  m_fTotalAngle += angle;
  m_matOrientation.rotate(angle, x, y, z);
}

void CCMD2Model::FillBuffers() {
  if (!m_pModelData) return;
  const MD2ModelData& md = *m_pModelData;
  // Positions and texture coordinates have separate indices, which glDrawArrays cannot follow, so
  // each corner is written out in full. Swapping the last two corners reverses the winding:
  // vertices 5, 6, 7 are written as 5, 7, 6.
  static const int kCornerOrder[3] = {0, 2, 1};
  const float* frame = md.vertices.data() + size_t(md.nCurrentFrame) * size_t(md.nVertices) * 3;
  const float* st = md.texCoords.data();
  float* pos = m_vertexBuffer.data();
  float* tex = m_texCoordBuffer.data();
  for (const MD2Triangle& t : md.triangles) {
    for (int corner : kCornerOrder) {
      const float* v = frame + size_t(t.vertex[corner]) * 3;
      *pos++ = v[0];
      *pos++ = v[1];
      *pos++ = v[2];
      const float* c = st + size_t(t.st[corner]) * 2;
      *tex++ = c[0];
      *tex++ = c[1];
    }
  }
}

void CCMD2Model::draw() {
  Node::draw();
  engine::GLProgram* program = getShaderProgram();
  assert(program && "CCMD2Model drawn before init()");
  // use() draws the sprite quads still pending, and they must not meet the depth test.
  if (!program || !program->use()) return;
  glEnable(GL_DEPTH_TEST);
  engine::gl::enableVertexAttribs(engine::kVertexAttribFlagPosition | engine::kVertexAttribFlagTexCoords);

  const engine::Mat4& projection = engine::MatrixStack::projection().top();
  const engine::Mat4& modelView = engine::MatrixStack::modelView().top();

  // The orientation is kept row by row; the GL reads the inverse's array as its transpose,
  // which for a rotation is the orientation itself, turns applied in the order they were made.
  Matrix4 inverse = m_matOrientation;
  inverse.invertGeneral();
  engine::Mat4 world;
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) world.m[col * 4 + row] = inverse[col * 4 + row];
  // Elements 12 to 14 are the translation column in the GL's order.
  world.m[12] = m_fTransX;
  world.m[13] = m_fTransY;
  world.m[14] = m_fTransZ;
  // Read from the right: a vertex is turned and moved by world, then placed by the node's model
  // view, then projected.
  program->setUniformMVP(projection * modelView * world);

  if (m_pModelData) {
    const MD2ModelData& md = *m_pModelData;
    engine::gl::bindTexture2D(md.pTexture->getName());

    FillBuffers();

    // With a buffer bound, the GL would take the pointers below as offsets into it. Both vectors
    // must stay unresized until glDrawArrays has read them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(engine::kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, 0, m_vertexBuffer.data());
    glVertexAttribPointer(engine::kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_texCoordBuffer.data());
    engine::gl::DriverCall timed;
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(md.nTriangles) * 3);
    engine::gl::addDrawCalls(1);
  }

  // Runs with or without a model, so nodes drawn later do not inherit the depth test.
  glDisable(GL_DEPTH_TEST);
}
