// The MD2 loader from arbitrary bytes: whatever it accepts must be safe to draw, so every accepted
// mesh also has its draw buffers filled from its tables.
#include <cstddef>
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "match/CCMD2Model.h"

namespace {

struct Target {
  CCMD2Model* model;
  engine::Texture2D* texture;
  Target() {
    model = CCMD2Model::create();
    model->retain();
    texture = new engine::Texture2D();
    const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    texture->initWithRGBA(pixels, 2, 2, false);
    engine::AutoreleasePool::getInstance().clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target target;
  if (target.model->LoadFromData(data, size, target.texture)) {
    target.model->FillBuffers();
    const MD2ModelData* md = target.model->GetModelData();
    // The tables must be exactly as large as the header says.
    if (md->vertices.size() != size_t(md->nFrames) * size_t(md->nVertices) * 3) __builtin_trap();
    if (md->triangles.size() != size_t(md->nTriangles)) __builtin_trap();
    if (target.model->GetVertexBuffer().size() != size_t(md->nTriangles) * 9) __builtin_trap();
  }
  // Give the model back, so that every run frees what it allocated.
  target.model->LoadFromData(nullptr, 0, target.texture);
  return 0;
}
