// Writes seed meshes for the MD2 loader's fuzzer into the directory given: a UV sphere like the
// game's ball and a one-triangle mesh of two frames.
#include <cstdio>
#include <fstream>
#include <string>

#include "Md2TestWriter.h"

namespace {
void save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  save(dir + "/sphere_8x4.md2", balltest::uvSphere(8, 4, 64, 32).bytes());
  save(dir + "/sphere_32x16.md2", balltest::uvSphere(32, 16, 256, 128).bytes());
  balltest::Md2File tri;
  tri.st = {{0, 0}, {32, 16}, {64, 32}};
  tri.triangles = {{0, 1, 2, 0, 1, 2}};
  balltest::Md2Frame f;
  f.vertices = {{2, 4, 6}, {0, 0, 0}, {255, 1, 3}};
  tri.frames = {f, f};
  save(dir + "/triangle.md2", tri.bytes());
  return 0;
}
