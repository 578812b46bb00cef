/*
 * Turns a model in memory into the bytes of an MD2 file. writeMd2 checks the counts and indices,
 * works out where each block will start, writes the header with those offsets and then appends the
 * blocks in the same order. The small helpers all append to one byte vector and nothing is patched
 * later, so the offset sums and the order of writing must be changed together. Input that does not
 * fit throws std::invalid_argument and yields no output.
 */
#include "Md2Writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace assetgen {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first, whatever the host's byte order: 0x32504449 comes out as 49 44 50 32, the
  // letters "IDP2".
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void putFloat(std::vector<uint8_t>& out, float f) {
  uint32_t v;
  // Copies the bits of the float unchanged; a cast would convert the value to an integer.
  std::memcpy(&v, &f, 4);
  put32(out, v);
}
void putName(std::vector<uint8_t>& out, const std::string& s, size_t len) {
  // A name as long as the field is refused too, since at least one zero byte must follow it: a
  // 16-byte field holds 15 characters.
  if (s.size() >= len) throw std::invalid_argument("MD2 name too long: " + s);
  for (size_t i = 0; i < len; ++i) out.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

}  // namespace

std::vector<uint8_t> writeMd2(const Md2Model& m) {
  if (m.frames.empty()) throw std::invalid_argument("MD2 model without frames");
  const size_t nv = m.frames[0].vertices.size();
  for (const Md2Frame& f : m.frames)
    if (f.vertices.size() != nv) throw std::invalid_argument("MD2 frames differ in vertex count");
  for (const Md2Triangle& t : m.triangles)
    for (int k = 0; k < 3; ++k)
      if (t.vertex[k] >= nv || t.st[k] >= m.st.size()) throw std::invalid_argument("MD2 triangle index out of range");

  // 12 bytes of scale, 12 of origin and 16 of name, then 4 for each vertex: 100 vertices make 440
  // bytes.
  const uint32_t frameSize = uint32_t(40 + 4 * nv);
  const uint32_t ofsSkins = md2::kHeaderSize;
  const uint32_t ofsSt = ofsSkins + uint32_t(64 * m.skins.size());
  const uint32_t ofsTris = ofsSt + uint32_t(4 * m.st.size());
  const uint32_t ofsFrames = ofsTris + uint32_t(12 * m.triangles.size());
  const uint32_t ofsGlcmds = ofsFrames + uint32_t(frameSize * m.frames.size());
  const uint32_t numGlcmds = 1;  // just the terminating zero
  const uint32_t ofsEnd = ofsGlcmds + 4 * numGlcmds;

  std::vector<uint8_t> out;
  out.reserve(ofsEnd);
  put32(out, uint32_t(md2::kIdent));
  put32(out, md2::kVersion);
  put32(out, uint32_t(m.skinWidth));
  put32(out, uint32_t(m.skinHeight));
  put32(out, frameSize);
  put32(out, uint32_t(m.skins.size()));
  put32(out, uint32_t(nv));
  put32(out, uint32_t(m.st.size()));
  put32(out, uint32_t(m.triangles.size()));
  put32(out, numGlcmds);
  put32(out, uint32_t(m.frames.size()));
  put32(out, ofsSkins);
  put32(out, ofsSt);
  put32(out, ofsTris);
  put32(out, ofsFrames);
  put32(out, ofsGlcmds);
  put32(out, ofsEnd);

  for (const std::string& s : m.skins) putName(out, s, 64);
  for (const auto& st : m.st) {
    put16(out, uint16_t(st[0]));
    put16(out, uint16_t(st[1]));
  }
  for (const Md2Triangle& t : m.triangles) {
    for (int k = 0; k < 3; ++k) put16(out, t.vertex[k]);
    for (int k = 0; k < 3; ++k) put16(out, t.st[k]);
  }
  for (const Md2Frame& f : m.frames) {
    // each frame packs its vertices into bytes over its own bounding box
    std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const auto& v : f.vertices)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    std::array<float, 3> scale;
    // On an axis where all vertices agree the extent is 0; a scale of 1 avoids dividing by it, and
    // every vertex is stored as 0.
    for (int k = 0; k < 3; ++k) scale[k] = hi[k] > lo[k] ? (hi[k] - lo[k]) / 255.0f : 1.0f;
    for (int k = 0; k < 3; ++k) putFloat(out, scale[k]);
    for (int k = 0; k < 3; ++k) putFloat(out, lo[k]);
    putName(out, f.name, 16);
    for (const auto& v : f.vertices) {
      for (int k = 0; k < 3; ++k) {
        // A reader gets back q * scale + lo. With lo = -10 and hi = 41 the scale is 0.2, so 0 is
        // stored as 50. The clamp catches rounding beyond 255.
        const long q = std::lround((v[k] - lo[k]) / scale[k]);
        out.push_back(uint8_t(std::clamp(q, 0L, 255L)));
      }
      out.push_back(0);  // normal index: the game lights nothing
    }
  }
  put32(out, 0);
  return out;
}

}  // namespace assetgen
