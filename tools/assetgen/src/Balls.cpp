// The ball model "md/ball.md2" (a sphere one unit across) and the four ball textures that wrap it.
//
// The textures are longitude/latitude maps: x runs once round the ball, row 0 is the north pole.
// The sphere's texture coordinates use the same mapping, in pixels of the 256 x 128 skin.
#include <cmath>
#include <cstdio>

#include "Encode.h"
#include "Md2Writer.h"
#include "Registry.h"
#include "Style.h"
#include "Tree.h"

namespace assetgen {

namespace {

constexpr int kTexW = 256, kTexH = 128;
constexpr int kSlices = 32, kStacks = 16;

struct Vec {
  double x, y, z;
};

Vec dirOf(double lon, double lat) {
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

struct Marking {
  Vec dir;
  double radius;  // angular radius of a spot, radians
};

struct BallLook {
  Color base;
  Color mark;
  std::vector<Marking> spots;
  double band;  // half width of an equator stripe in radians (0: none)
};

double smooth(double edge, double x, double width) {
  const double t = std::clamp((edge - x) / width + 0.5, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

ImagePtr ballTexture(const BallLook& look) {
  auto img = std::make_shared<Image>(kTexW, kTexH);
  cairo_surface_flush(img->surface());
  unsigned char* data = cairo_image_surface_get_data(img->surface());
  const int stride = cairo_image_surface_get_stride(img->surface());
  const double pixelAngle = M_PI / kTexH;
  for (int y = 0; y < kTexH; ++y) {
    const double lat = M_PI / 2 - (y + 0.5) * M_PI / kTexH;
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < kTexW; ++x) {
      const double lon = (x + 0.5) * 2 * M_PI / kTexW;
      const Vec d = dirOf(lon, lat);
      double cover = 0;
      for (const Marking& m : look.spots) {
        const double dot = std::clamp(d.x * m.dir.x + d.y * m.dir.y + d.z * m.dir.z, -1.0, 1.0);
        cover = std::max(cover, smooth(m.radius, std::acos(dot), pixelAngle * 1.5));
      }
      if (look.band > 0) cover = std::max(cover, smooth(look.band, std::fabs(lat), pixelAngle * 1.5));
      const Color c = look.base.mix(look.mark, cover);
      auto ch = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      row[x] = 0xff000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    }
  }
  cairo_surface_mark_dirty(img->surface());
  return img;
}

// Two spots on opposite sides, plus two more at right angles for the balls that carry four.
std::vector<Marking> spots(double r, bool four) {
  std::vector<Marking> s = {{dirOf(0, 0), r}, {dirOf(M_PI, 0), r}};
  if (four) {
    s.push_back({dirOf(M_PI / 2, 0.0), r});
    s.push_back({dirOf(0, M_PI / 2), r});
  }
  return s;
}

const BallLook& look(int index) {
  static const BallLook looks[4] = {
      {pal::ballWhite, pal::ballSpot, spots(0.24, false), 0},          // cue ball of player 0
      {pal::ballYellow, Color::hex(0x1E1E1E), spots(0.24, false), 0},  // cue ball of player 1
      {pal::ballRed, pal::ballWhite, spots(0.22, true), 0},            // object ball, light red
      {pal::ballDarkRed, pal::ballWhite, {{dirOf(M_PI / 2, 0), 0.2}, {dirOf(3 * M_PI / 2, 0), 0.2}}, 0.13},
  };
  return looks[index];
}

Md2Model sphere() {
  Md2Model m;
  m.skinWidth = kTexW;
  m.skinHeight = kTexH;
  m.skins.push_back("md/ball3_00.png");
  // positions: north pole, the rings, south pole
  Md2Frame f;
  f.name = "ball";
  const double r = 0.5;
  f.vertices.push_back({0, 0, float(r)});
  for (int j = 1; j < kStacks; ++j) {
    const double lat = M_PI / 2 - j * M_PI / kStacks;
    for (int i = 0; i < kSlices; ++i) {
      const Vec d = dirOf(i * 2 * M_PI / kSlices, lat);
      f.vertices.push_back({float(r * d.x), float(r * d.y), float(r * d.z)});
    }
  }
  f.vertices.push_back({0, 0, float(-r)});
  m.frames.push_back(f);
  auto vertexAt = [](int i, int j) -> uint16_t {
    if (j == 0) return 0;
    if (j == kStacks) return uint16_t(1 + (kStacks - 1) * kSlices);
    return uint16_t(1 + (j - 1) * kSlices + (i % kSlices));
  };
  // texture coordinates: a (slices + 1) x (stacks + 1) grid, the seam column doubled; the pole rows
  // take the middle of each slice
  for (int j = 0; j <= kStacks; ++j)
    for (int i = 0; i <= kSlices; ++i) {
      const double u = (j == 0 || j == kStacks) ? (std::min(i, kSlices - 1) + 0.5) / kSlices : double(i) / kSlices;
      m.st.push_back({int16_t(std::lround(u * kTexW)), int16_t(std::lround(double(j) / kStacks * kTexH))});
    }
  auto stAt = [](int i, int j) { return uint16_t(j * (kSlices + 1) + i); };
  // corners listed clockwise as seen from outside
  for (int j = 0; j < kStacks; ++j)
    for (int i = 0; i < kSlices; ++i) {
      const uint16_t a = vertexAt(i, j), b = vertexAt(i + 1, j), c = vertexAt(i + 1, j + 1), d = vertexAt(i, j + 1);
      if (j != 0) m.triangles.push_back({{a, b, c}, {stAt(i, j), stAt(i + 1, j), stAt(i + 1, j + 1)}});
      if (j != kStacks - 1) m.triangles.push_back({{a, c, d}, {stAt(i, j), stAt(i + 1, j + 1), stAt(i, j + 1)}});
    }
  return m;
}

}  // namespace

void addBalls(Registry& r) {
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "md/ball3_%02d.png", i);
    r.picture(name, [i] { return ballTexture(look(i)); });
  }
  r.file("md/ball.md2", [](Tree& t) { t.write("md/ball.md2", writeMd2(sphere())); });
}

}  // namespace assetgen
