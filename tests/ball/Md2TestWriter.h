#pragma once
// A small writer of MD2 mesh files and a UV sphere one unit across, for the ball suites, the
// loader's fuzz seeds and the benchmark.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace balltest {

constexpr double kPi = 3.14159265358979323846;

// Header field offsets of the MD2 layout.
enum Md2Field : size_t {
  kIdent = 0,
  kVersion = 4,
  kSkinWidth = 8,
  kSkinHeight = 12,
  kFrameSize = 16,
  kNumSkins = 20,
  kNumVertices = 24,
  kNumTexCoords = 28,
  kNumTriangles = 32,
  kNumGlCommands = 36,
  kNumFrames = 40,
  kOfsSkins = 44,
  kOfsTexCoords = 48,
  kOfsTriangles = 52,
  kOfsFrames = 56,
  kOfsGlCommands = 60,
  kOfsEnd = 64,
};

struct Md2Frame {
  std::array<float, 3> scale{1, 1, 1};
  std::array<float, 3> translate{0, 0, 0};
  std::vector<std::array<uint8_t, 3>> vertices;
};

struct Md2File {
  int skinWidth = 64, skinHeight = 32;
  std::vector<std::array<int16_t, 2>> st;
  std::vector<std::array<uint16_t, 6>> triangles;  // three vertex indices, three st indices
  std::vector<Md2Frame> frames;

  // The full layout: header, one skin name, texture coordinates, triangles, frames and an empty
  // GL command list.
  std::vector<uint8_t> bytes() const {
    const uint32_t nv = frames.empty() ? 0 : uint32_t(frames[0].vertices.size());
    const uint32_t frameSize = 40 + 4 * nv;
    const uint32_t ofsSkins = 68, ofsSt = ofsSkins + 64;
    const uint32_t ofsTris = ofsSt + 4 * uint32_t(st.size());
    const uint32_t ofsFrames = ofsTris + 12 * uint32_t(triangles.size());
    const uint32_t ofsGl = ofsFrames + frameSize * uint32_t(frames.size());
    const uint32_t ofsEnd = ofsGl + 4;
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    };
    auto f32 = [&](float f) {
      uint32_t v;
      std::memcpy(&v, &f, 4);
      u32(v);
    };
    for (uint32_t v :
         {0x32504449u, 8u, uint32_t(skinWidth), uint32_t(skinHeight), frameSize, 1u, nv, uint32_t(st.size()),
          uint32_t(triangles.size()), 1u, uint32_t(frames.size()), ofsSkins, ofsSt, ofsTris, ofsFrames, ofsGl, ofsEnd})
      u32(v);
    const char skin[64] = "md/ball3_00.png";
    out.insert(out.end(), skin, skin + 64);
    for (const auto& c : st) {
      u16(uint16_t(c[0]));
      u16(uint16_t(c[1]));
    }
    for (const auto& t : triangles)
      for (uint16_t i : t) u16(i);
    for (const Md2Frame& f : frames) {
      for (float v : f.scale) f32(v);
      for (float v : f.translate) f32(v);
      const char name[16] = "ball";
      out.insert(out.end(), name, name + 16);
      for (const auto& v : f.vertices) {
        out.insert(out.end(), v.begin(), v.end());
        out.push_back(0);
      }
    }
    u32(0);
    return out;
  }
};

inline int32_t field(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, &b[offset], 4);
  return v;
}
inline void setField(std::vector<uint8_t>& b, size_t offset, int32_t v) { std::memcpy(&b[offset], &v, 4); }

// A sphere one unit across, centred on the origin, north pole at +z. Vertices are packed over
// [-0.5, 0.5] in 255 steps; texture coordinates map longitude across and latitude down a skin of
// skinW x skinH pixels (row 0 the north pole).
inline Md2File uvSphere(int slices = 24, int stacks = 12, int skinW = 128, int skinH = 64) {
  Md2File m;
  m.skinWidth = skinW;
  m.skinHeight = skinH;
  Md2Frame f;
  f.scale = {1.0f / 255, 1.0f / 255, 1.0f / 255};
  f.translate = {-0.5f, -0.5f, -0.5f};
  auto pack = [](double c) { return uint8_t(std::lround((c + 0.5) * 255)); };
  auto vertex = [&](double lon, double lat) {
    const double x = 0.5 * std::cos(lat) * std::cos(lon), y = 0.5 * std::cos(lat) * std::sin(lon),
                 z = 0.5 * std::sin(lat);
    f.vertices.push_back({pack(x), pack(y), pack(z)});
  };
  // A full grid with the seam and the poles repeated keeps the indices simple.
  for (int j = 0; j <= stacks; ++j)
    for (int i = 0; i <= slices; ++i) {
      vertex(i * 2 * kPi / slices, kPi / 2 - j * kPi / stacks);
      m.st.push_back(
          {int16_t(std::lround(double(i) / slices * skinW)), int16_t(std::lround(double(j) / stacks * skinH))});
    }
  m.frames.push_back(f);
  auto at = [&](int i, int j) { return uint16_t(j * (slices + 1) + i); };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      const uint16_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      m.triangles.push_back({a, b, c, a, b, c});
      m.triangles.push_back({a, c, d, a, c, d});
    }
  return m;
}

}  // namespace balltest
