#pragma once
// Writes meshes in the MD2 model layout: "IDP2" version 8 header, skin names, texture
// coordinates, triangles, frames of byte-packed vertices and a (terminated, empty) GL command list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Md2Triangle {
  std::array<uint16_t, 3> vertex;
  std::array<uint16_t, 3> st;
};

struct Md2Frame {
  std::string name;                            // at most 15 characters
  std::vector<std::array<float, 3>> vertices;  // same count in every frame
};

struct Md2Model {
  int skinWidth = 0, skinHeight = 0;
  std::vector<std::string> skins;          // at most 63 characters each
  std::vector<std::array<int16_t, 2>> st;  // texture coordinates in skin pixels
  std::vector<Md2Triangle> triangles;
  std::vector<Md2Frame> frames;
};

// Field offsets of the header, shared with the readers of the format.
namespace md2 {
constexpr int kIdent = 0x32504449;  // "IDP2"
constexpr int kVersion = 8;
constexpr size_t kHeaderSize = 68;
}  // namespace md2

// Throws std::invalid_argument on an inconsistent model (index out of range, unequal frames).
std::vector<uint8_t> writeMd2(const Md2Model& m);

}  // namespace assetgen
