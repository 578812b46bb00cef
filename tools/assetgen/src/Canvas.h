#pragma once
// Drawing surfaces and the few Cairo/Pango helpers every picture uses.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace assetgen {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  Color() = default;
  constexpr Color(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static Color hex(uint32_t rgb, double a = 1) {
    return Color(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a);
  }
  Color withAlpha(double na) const { return Color(r, g, b, na); }
  // Mix towards white (t > 0) or black (t < 0).
  Color shade(double t) const;
  Color mix(const Color& o, double t) const {
    return Color(r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t);
  }
};

// An ARGB32 picture. Shared so that finished pictures can be kept for the contact sheet.
class Image {
 public:
  Image(int w, int h);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  int width() const { return m_w; }
  int height() const { return m_h; }
  cairo_surface_t* surface() const { return m_surface; }
  // Straight (not premultiplied) RGBA, rows top to bottom.
  std::vector<uint8_t> rgba() const;
  bool opaque() const;

 private:
  int m_w, m_h;
  cairo_surface_t* m_surface;
};
using ImagePtr = std::shared_ptr<Image>;

// A cairo context on an image with the usual helpers; y grows downwards as in the picture file.
class Canvas {
 public:
  explicit Canvas(Image& img);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return m_cr; }
  int width() const { return m_w; }
  int height() const { return m_h; }

  void set(const Color& c);
  void roundRect(double x, double y, double w, double h, double r);
  void circle(double cx, double cy, double r);
  void fillRoundRect(double x, double y, double w, double h, double r, const Color& c);
  void fillCircle(double cx, double cy, double r, const Color& c);
  void strokeRoundRect(double x, double y, double w, double h, double r, const Color& c, double lw);
  // Vertical linear gradient as the current source.
  void vgradient(double y0, const Color& top, double y1, const Color& bottom);
  void radial(double cx, double cy, double r0, const Color& inner, double r1, const Color& outer);
  // Soft blurred drop shadow of a rounded rectangle, built from stacked translucent outlines.
  void softShadow(double x, double y, double w, double h, double r, double spread, double alpha);
  void save() { cairo_save(m_cr); }
  void restore() { cairo_restore(m_cr); }

 private:
  cairo_t* m_cr;
  int m_w, m_h;
};

enum class Align { Left, Center, Right };

struct TextStyle {
  double px = 20;  // font size in pixels
  bool bold = true;
  Color fill = Color(1, 1, 1);
  double outline = 0;  // outline width in pixels (0: none)
  Color outlineColor = Color(0, 0, 0);
  double shadowDx = 0, shadowDy = 0;  // drop shadow offset (0, 0: none)
  Color shadow = Color(0, 0, 0, 0.45);
  Align align = Align::Center;
  double maxWidth = 0;       // shrink the font until the text fits (0: no limit)
  double letterSpacing = 0;  // extra pixels between letters
  std::string lang = "en";   // steers the font fallback for Korean and Japanese
  bool gradient = false;     // fill from `fill` at the top to `fill2` at the bottom
  Color fill2 = Color(1, 1, 1);
};

// Draws a line (or several, separated by '\n') with its visual centre at y and x set by the
// alignment (left edge, centre or right edge). Returns the width drawn.
double drawText(Canvas& c, const std::string& text, double x, double y, const TextStyle& st);
// Width and height of the ink the text would cover at the style's size (after fitting).
void measureText(const std::string& text, const TextStyle& st, double* w, double* h);

// A fixed pseudo-random sequence (the pictures must come out the same on every run).
class Rng {
 public:
  explicit Rng(uint32_t seed) : m_s(seed ? seed : 1) {}
  uint32_t next() {
    m_s ^= m_s << 13;
    m_s ^= m_s >> 17;
    m_s ^= m_s << 5;
    return m_s;
  }
  double uniform() { return (next() & 0xffffff) / double(0x1000000); }

 private:
  uint32_t m_s;
};

// Adds fine grain to the opaque parts of a picture (felt, wood); amount in 0..1 of full range.
void addGrain(Image& img, double amount, uint32_t seed, int x0 = 0, int y0 = 0, int w = -1, int h = -1);

}  // namespace assetgen
