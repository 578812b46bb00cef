// The play-screen table and the title backgrounds.
//
// The table picture fills the 480 x 800 screen (it is drawn centred at (240, 400)), so picture
// rows run from design y 800 at the top to 0 at the bottom. The cushion noses lie exactly on the
// physics cushion loop, x 49..363 and y 46..681 in design space.
#include <cmath>

#include "Registry.h"
#include "Style.h"

namespace assetgen {

namespace {

constexpr double kScreenH = 800;
// Cushion loop in picture coordinates.
constexpr double kLeft = 49, kRight = 363, kTop = kScreenH - 681, kBottom = kScreenH - 46;
constexpr double kCushion = 11;  // rubber between the nose and the wood
constexpr double kRail = 30;     // wooden rail

double py(double designY) { return kScreenH - designY; }

void diamond(Canvas& c, double cx, double cy, bool vertical) {
  cairo_t* cr = c.cr();
  const double a = vertical ? 3.2 : 5.0, b = vertical ? 5.0 : 3.2;
  cairo_move_to(cr, cx, cy - b);
  cairo_line_to(cr, cx + a, cy);
  cairo_line_to(cr, cx, cy + b);
  cairo_line_to(cr, cx - a, cy);
  cairo_close_path(cr);
  c.set(Color::hex(0xF3EEE0));
  cairo_fill_preserve(cr);
  c.set(pal::woodDark.withAlpha(0.6));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// Felt inside the nose line, rubber cushions around it, wooden rail with sights around that.
void drawTable(Canvas& c, double left, double top, double right, double bottom, double cushion, double rail,
               uint32_t seed, bool sights) {
  cairo_t* cr = c.cr();
  const double ol = left - cushion - rail, ot = top - cushion - rail;
  const double ow = (right - left) + 2 * (cushion + rail), oh = (bottom - top) + 2 * (cushion + rail);
  // drop shadow of the whole table
  c.softShadow(ol, ot + 3, ow, oh, 18, 8, 0.5);
  // rail
  c.save();
  c.roundRect(ol, ot, ow, oh, 18);
  cairo_clip(cr);
  woodFill(c, ol, ot, ow, oh, false, seed);
  // bevel: light along the outer top-left, dark along the outer bottom-right
  c.strokeRoundRect(ol + 1.5, ot + 1.5, ow - 3, oh - 3, 17, pal::woodLight.withAlpha(0.55), 2);
  c.strokeRoundRect(ol + 4, ot + 4, ow - 8, oh - 8, 15, pal::woodDark.withAlpha(0.35), 1.5);
  c.restore();
  c.strokeRoundRect(ol + 0.5, ot + 0.5, ow - 1, oh - 1, 18, pal::woodDark.shade(-0.5), 1);
  // inner lip of the rail
  cairo_rectangle(cr, left - cushion - 2, top - cushion - 2, right - left + 2 * cushion + 4,
                  bottom - top + 2 * cushion + 4);
  c.set(pal::woodDark.shade(-0.3));
  cairo_fill(cr);
  // rubber cushions
  cairo_rectangle(cr, left - cushion, top - cushion, right - left + 2 * cushion, bottom - top + 2 * cushion);
  c.set(pal::feltDark.shade(-0.15));
  cairo_fill(cr);
  // top face of each cushion, lit from above
  struct Side {
    double ax, ay, bx, by, cx, cy, dx, dy;  // outer a-b, inner d-c (trapezoid)
    double g0x, g0y, g1x, g1y;
  };
  const double L = left, T = top, R = right, B = bottom, k = cushion;
  const Side sides[4] = {
      {L - k, T - k, R + k, T - k, R, T, L, T, 0, T - k, 0, T},  // top
      {R + k, T - k, R + k, B + k, R, B, R, T, R + k, 0, R, 0},  // right
      {R + k, B + k, L - k, B + k, L, B, R, B, 0, B + k, 0, B},  // bottom
      {L - k, B + k, L - k, T - k, L, T, L, B, L - k, 0, L, 0},  // left
  };
  for (const Side& s : sides) {
    cairo_move_to(cr, s.ax, s.ay);
    cairo_line_to(cr, s.bx, s.by);
    cairo_line_to(cr, s.cx, s.cy);
    cairo_line_to(cr, s.dx, s.dy);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(s.g0x, s.g0y, s.g1x, s.g1y);
    const Color a = pal::feltDark.shade(-0.2), b = pal::felt.shade(0.06);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, 1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // mitre line at the corner
    cairo_move_to(cr, s.ax, s.ay);
    cairo_line_to(cr, s.dx, s.dy);
    c.set(Color(0, 0, 0, 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // the cloth
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  feltFill(c, left, top, right - left, bottom - top);
  // shadow the cushions cast on the cloth
  for (int i = 0; i < 7; ++i) {
    const double a = 0.16 * (1 - i / 7.0);
    c.set(Color(0, 0, 0, a / 2));
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left + i + 0.5, top + i + 0.5, right - left - 2 * i - 1, bottom - top - 2 * i - 1);
    cairo_stroke(cr);
  }
  // the nose line itself, faintly lit
  cairo_rectangle(cr, left - 0.5, top - 0.5, right - left + 1, bottom - top + 1);
  c.set(Color(1, 1, 1, 0.18));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  if (sights) {
    const double topRail = top - cushion - rail / 2, bottomRail = bottom + cushion + rail / 2;
    const double leftRail = left - cushion - rail / 2, rightRail = right + cushion + rail / 2;
    for (int i = 1; i < 4; ++i) {
      const double x = left + (right - left) * i / 4;
      diamond(c, x, topRail, false);
      diamond(c, x, bottomRail, false);
    }
    for (int i = 1; i < 8; ++i) {
      const double y = top + (bottom - top) * i / 8;
      diamond(c, leftRail, y, true);
      diamond(c, rightRail, y, true);
    }
  }
}

void darkBackdrop(Canvas& c, Image& img, uint32_t seed) {
  c.radial(img.width() / 2.0, img.height() * 0.45, 0, pal::nightLight, img.height() * 0.75, pal::night.shade(-0.3));
  cairo_paint(c.cr());
  // a fine diagonal weave keeps the backdrop from looking empty
  cairo_t* cr = c.cr();
  c.set(Color(1, 1, 1, 0.025));
  cairo_set_line_width(cr, 1);
  for (int d = -img.height(); d < img.width(); d += 6) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + img.height(), img.height());
  }
  cairo_stroke(cr);
  addGrain(img, 0.02, seed);
}

ImagePtr playTable() {
  auto img = std::make_shared<Image>(480, 800);
  Canvas c(*img);
  darkBackdrop(c, *img, 11);
  // recess behind the right-hand controls
  c.fillRoundRect(414, py(560) - 6, 60, 392, 12, Color(0, 0, 0, 0.22));
  drawTable(c, kLeft, kTop, kRight, kBottom, kCushion, kRail, 7, true);
  addGrain(*img, 0.018, 23, int(kLeft), int(kTop), int(kRight - kLeft), int(kBottom - kTop));
  // spots where the racks put the balls
  for (double y : {200.0, 528.0, 611.0}) c.fillCircle(206, py(y), 2.2, Color(1, 1, 1, 0.75));
  // the game's name woven faintly into the middle of the cloth
  TextStyle st;
  st.px = 26;
  st.fill = Color(1, 1, 1, 0.07);
  st.letterSpacing = 6;
  drawText(c, "FERROLIN", 206, py(400), st);
  return img;
}

ImagePtr titleBackground() {
  auto img = std::make_shared<Image>(480, 800);
  Canvas c(*img);
  darkBackdrop(c, *img, 31);
  drawTable(c, 40, 52, 440, 758, 10, 28, 5, true);
  addGrain(*img, 0.018, 37, 40, 52, 400, 706);
  // a few balls at rest around the menu
  const Color spotRed = pal::ballSpot;
  const Color spotDark = Color::hex(0x222222);
  ball2D(c, 96, 180, 17, pal::ballRed, nullptr);
  ball2D(c, 392, 218, 17, pal::ballWhite, &spotRed);
  ball2D(c, 362, 560, 17, pal::ballYellow, &spotDark);
  ball2D(c, 110, 612, 17, pal::ballDarkRed, nullptr);
  // cue lying across the lower cloth
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_translate(cr, 300, 668);
  cairo_rotate(cr, -0.18);
  c.fillRoundRect(-150, -3, 300, 6, 3, Color(0, 0, 0, 0.25));
  cairo_restore(cr);
  return img;
}

ImagePtr titleBottom() {
  auto img = std::make_shared<Image>(480, 64);
  Canvas c(*img);
  c.vgradient(0, pal::woodDark.withAlpha(0.0), 14, pal::woodDark.withAlpha(0.85));
  cairo_paint(c.cr());
  cairo_rectangle(c.cr(), 0, 14, 480, 50);
  c.vgradient(14, pal::wood.shade(-0.25), 64, pal::woodDark.shade(-0.35));
  cairo_fill(c.cr());
  cairo_rectangle(c.cr(), 0, 14, 480, 2);
  c.set(pal::goldDark.withAlpha(0.8));
  cairo_fill(c.cr());
  addGrain(*img, 0.02, 41, 0, 16, 480, 48);
  return img;
}

}  // namespace

void addTablePictures(Registry& r) {
  r.picture("game/ui_table.png", playTable);
  r.picture("bg/main_bg.png", titleBackground);
  r.picture("bg/main_bottom.png", titleBottom);
}

}  // namespace assetgen
