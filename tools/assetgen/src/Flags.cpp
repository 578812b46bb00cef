// Country flags "country/<code>.png" for every ISO 3166 two-letter code (lower case), 42 x 28 so
// that they fit the player panels. Flags the game meets most often are drawn as they are; the rest
// show their code on a plain field.
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Registry.h"
#include "Style.h"

namespace assetgen {

namespace {

// Both are ints, so the drawing code divides by 2.0, 9.0 or 13.0 where the result is not whole: 28
// / 13 in integers would give 2 instead of 2.15. Many flags below also use plain pixel positions
// that only suit 42 x 28, so changing the size means redrawing those.
constexpr int W = 42, H = 28;
using FlagFn = std::function<void(Canvas&)>;

Color C(uint32_t rgb) { return Color::hex(rgb); }

// Adds a rectangle to the current path and fills it, which empties the path. A path still pending
// when this is called would be filled in the same colour, so callers finish their own shapes
// first.
void rect(Canvas& c, double x, double y, double w, double h, const Color& col) {
  cairo_rectangle(c.cr(), x, y, w, h);
  c.set(col);
  cairo_fill(c.cr());
}

// Horizontal bands, top to bottom, with relative heights.
FlagFn hbands(std::vector<Color> cols, std::vector<double> parts = {}) {
  // The painter keeps its own copies of the colours and parts, because it is stored in the flag
  // table and runs long after the arguments are gone. An empty parts list means equal bands;
  // otherwise it needs one entry for each colour, as the index is not checked.
  return [cols, parts](Canvas& c) {
    double total = 0;
    for (size_t i = 0; i < cols.size(); ++i) total += parts.empty() ? 1 : parts[i];
    double y = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
      // The share of the height follows the weight: parts {1, 2, 1} add up to 4 and give 7, 14 and
      // 7 px, while three equal bands get 9.33 px each.
      const double h = H * (parts.empty() ? 1 : parts[i]) / total;
      // Band edges often fall between pixels, where two antialiased edges would let the background
      // through. The extra half pixel runs under the next band, which is painted later and covers
      // it; the last one runs off the image.
      rect(c, 0, y, W, h + 0.5, cols[i]);
      y += h;
    }
  };
}

// The same scheme as hbands, turned to run from left to right. Parts {2, 3} split the 42 px into
// 16.8 and 25.2.
FlagFn vbands(std::vector<Color> cols, std::vector<double> parts = {}) {
  return [cols, parts](Canvas& c) {
    double total = 0;
    for (size_t i = 0; i < cols.size(); ++i) total += parts.empty() ? 1 : parts[i];
    double x = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
      const double w = W * (parts.empty() ? 1 : parts[i]) / total;
      // The overlap of half a pixel relies on painting from left to right, so that each later band
      // hides the excess of the one before.
      rect(c, x, 0, w + 0.5, H, cols[i]);
      x += w;
    }
  };
}

// Nordic cross, optionally with a border of another colour.
FlagFn nordic(Color field, Color cross, Color border = Color(0, 0, 0, 0)) {
  // Everything is captured by value for the same reason as in the band painters: the function
  // outlives this call.
  return [=](Canvas& c) {
    rect(c, 0, 0, W, H, field);
    // The upright sits left of the middle, at x 15.12, while the horizontal bar is centred at y
    // 14.
    const double cx = W * 0.36, cy = H / 2.0;
    // The default border has alpha 0, which stands for no border. A real one is painted first, so
    // that the cross covers its middle.
    if (border.a > 0) {
      rect(c, cx - 5, 0, 10, H, border);
      rect(c, 0, cy - 5, W, 10, border);
    }
    // With a border the cross is 5 px wide on a 10 px strip, leaving 2.5 px of border on either
    // side. Without one it widens to 7 px.
    const double t = border.a > 0 ? 5 : 7;
    rect(c, cx - t / 2, 0, t, H, cross);
    rect(c, 0, cy - t / 2, W, t, cross);
  };
}

// Draws a filled star with five points around (cx, cy). r is the distance to the outer points and
// rot turns the star clockwise in radians, since y grows downwards.
void star5(Canvas& c, double cx, double cy, double r, const Color& col, double rot = 0) {
  cairo_t* cr = c.cr();
  // Drops whatever path or current point is left over, so that nothing but the star is filled.
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten corners, 36 degrees apart, starting straight up at -90 degrees. Even steps lie on the
    // outer radius and odd ones on the inner, at 0.4 of it: for r = 8 the corners alternate
    // between 8 and 3.2.
    const double a = -M_PI / 2 + rot + i * M_PI / 5;
    const double rr = (i % 2 == 0) ? r : r * 0.4;
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

// Only builds the path and paints nothing: the caller must fill, stroke or clip it afterwards. The
// sides run straight down for 55 % of the height, then two mirrored curves meet in the point at
// (cx, top + h).
void shieldShape(Canvas& c, double cx, double top, double w, double h) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, cx - w / 2, top);
  cairo_line_to(cr, cx + w / 2, top);
  cairo_line_to(cr, cx + w / 2, top + h * 0.55);
  cairo_curve_to(cr, cx + w / 2, top + h * 0.85, cx + w * 0.2, top + h, cx, top + h);
  cairo_curve_to(cr, cx - w * 0.2, top + h, cx - w / 2, top + h * 0.85, cx - w / 2, top + h * 0.55);
  cairo_close_path(cr);
}

// Paints the flag with its top left corner at the origin, with all line widths taken from h, so
// that it also serves as a small canton. The ends of the diagonals stick out past the w x h area;
// a caller drawing into part of an image has to clip.
void unionJack(Canvas& c, double w, double h) {
  cairo_t* cr = c.cr();
  const Color blue = C(0x012169), red = C(0xC8102E), white = C(0xFFFFFF);
  rect(c, 0, 0, w, h, blue);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w, h);
  cairo_move_to(cr, w, 0);
  cairo_line_to(cr, 0, h);
  c.set(white);
  cairo_set_line_width(cr, h * 0.2);
  cairo_stroke(cr);
  // Stroking has used up the path, so both diagonals are laid out again for the narrower red
  // lines, which run along the middle of the white ones: 1.96 px on 5.6 px at full height.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w, h);
  cairo_move_to(cr, w, 0);
  cairo_line_to(cr, 0, h);
  c.set(red);
  cairo_set_line_width(cr, h * 0.07);
  cairo_stroke(cr);
  // The upright cross goes over the diagonals, white before red. At h = 28 the white arms are 9.33
  // px wide and the red ones 5.6, which leaves a white edge of 1.87 px on both sides.
  rect(c, w / 2 - h / 6, 0, h / 3, h, white);
  rect(c, 0, h / 3, w, h / 3, white);
  rect(c, w / 2 - h / 10, 0, h / 5, h, red);
  rect(c, 0, h / 2 - h / 10, w, h / 5, red);
}

void flagGB(Canvas& c) { unionJack(c, W, H); }

void flagUS(Canvas& c) {
  // Thirteen stripes of 2.15 px, red on even numbers, so that both the first and the last are red.
  // The extra 0.3 px closes the seams as in hbands.
  for (int i = 0; i < 13; ++i) rect(c, 0, i * H / 13.0, W, H / 13.0 + 0.3, i % 2 ? C(0xFFFFFF) : C(0xB22234));
  // The canton is exactly seven stripes high, 15.08 px, so its lower edge meets the edge of a
  // stripe.
  rect(c, 0, 0, W * 0.4, H * 7 / 13.0, C(0x3C3B6E));
  // Dots stand in for stars at this size. Rows alternate between six and five, 28 in all, and the
  // shorter rows are shifted by 1.4 px, about half the 2.75 px spacing, to sit in the gaps.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 6 - (row % 2); ++col)
      c.fillCircle(1.6 + col * 2.75 + (row % 2) * 1.4, 1.7 + row * 2.95, 0.6, C(0xFFFFFF));
}

void flagKR(Canvas& c) {
  cairo_t* cr = c.cr();
  rect(c, 0, 0, W, H, C(0xFFFFFF));
  const double cx = W / 2.0, cy = H / 2.0, r = 7;
  // The angle of the diagonal of a 3:2 field, about 33.7 degrees. 42 x 28 has just that shape, so
  // the disc and the trigrams line up with the corners.
  const double tilt = std::atan2(2.0, 3.0);
  // The disc is drawn around the origin in turned axes, which keeps its halves and swirls simple.
  // The restore further down is needed because the trigrams are placed in untilted coordinates.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, tilt);
  // red upper half, blue lower half, with the two small swirls
  cairo_arc(cr, 0, 0, r, M_PI, 2 * M_PI);
  c.set(C(0xCD2E3A));
  cairo_fill(cr);
  // Angles from 0 to pi give the lower half because y points down; filling closes the half circle
  // along its straight edge.
  cairo_arc(cr, 0, 0, r, 0, M_PI);
  c.set(C(0x0047A0));
  cairo_fill(cr);
  // Two circles of half the radius, centred on the dividing line, turn the straight division into
  // an S: the red one bulges into the blue half and the blue one into the red half. They must
  // follow the two halves.
  c.fillCircle(-r / 2, 0, r / 2, C(0xCD2E3A));
  c.fillCircle(r / 2, 0, r / 2, C(0x0047A0));
  cairo_restore(cr);
  // four trigrams
  const double d = 13;
  // Top left, top right, bottom right and bottom left, in the order of the rows of pattern. At
  // distance 13 the centres lie about 10.8 px sideways and 7.2 px up or down from the middle.
  const double angles[4] = {-M_PI + tilt, -tilt, tilt, M_PI - tilt};
  const int pattern[4][3] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 0}};  // 1 = solid bar
  for (int k = 0; k < 4; ++k) {
    const double a = angles[k];
    cairo_save(cr);
    cairo_translate(cr, cx + d * std::cos(a), cy + d * std::sin(a));
    // The quarter turn lays the bars across the line to the flag's centre. Local y then points
    // towards the centre, so a pattern row reads from the outermost bar to the innermost.
    cairo_rotate(cr, a + M_PI / 2);
    for (int b = 0; b < 3; ++b) {
      // Bars are centred at -2.2, 0 and 2.2 and are 1.4 px thick, which leaves gaps of 0.8 px.
      const double y = -2.2 + b * 2.2;
      if (pattern[k][b]) {
        rect(c, -3, y - 0.7, 6, 1.4, C(0x000000));
      } else {
        // A broken bar is two pieces of 2.6 px with 0.8 px between them, as long overall as the
        // solid bar of 6 px.
        rect(c, -3, y - 0.7, 2.6, 1.4, C(0x000000));
        rect(c, 0.4, y - 0.7, 2.6, 1.4, C(0x000000));
      }
    }
    cairo_restore(cr);
  }
}

void flagJP(Canvas& c) {
  rect(c, 0, 0, W, H, C(0xFFFFFF));
  // The radius is 8.4 px, so the disc takes up 60 % of the height.
  c.fillCircle(W / 2.0, H / 2.0, H * 0.3, C(0xBC002D));
}

void flagCN(Canvas& c) {
  rect(c, 0, 0, W, H, C(0xDE2910));
  const Color y = C(0xFFDE00);
  // All positions are multiples of 1.4 px, a grid of 30 x 20 squares over the flag: the large star
  // is at square (5, 5) with a radius of 3, the small ones have a radius of 1 and sit at (10, 2),
  // (12, 4), (12, 7) and (10, 9).
  star5(c, 7, 7, 4.2, y);
  star5(c, 14, 2.8, 1.4, y, 0.4);
  star5(c, 16.8, 5.6, 1.4, y, 0.8);
  star5(c, 16.8, 9.8, 1.4, y, 0);
  star5(c, 14, 12.6, 1.4, y, 0.4);
}

void flagCY(Canvas& c) {
  cairo_t* cr = c.cr();
  rect(c, 0, 0, W, H, C(0xFFFFFF));
  // island silhouette
  cairo_move_to(cr, 9, 12);
  // Each curve starts where the last one ended, and the final one returns to (9, 12). Moving one
  // end point moves the start of the next piece too.
  cairo_curve_to(cr, 14, 8, 22, 9, 27, 8.5);
  cairo_curve_to(cr, 30, 8, 33, 6, 35, 5.5);
  cairo_curve_to(cr, 33, 8, 31, 10.5, 29, 12);
  cairo_curve_to(cr, 26, 14, 22, 15, 18, 15);
  cairo_curve_to(cr, 14, 15, 11, 14.5, 9, 12);
  cairo_close_path(cr);
  c.set(C(0xD57800));
  cairo_fill(cr);
  // olive branches
  c.set(C(0x4E5B31));
  cairo_set_line_width(cr, 1.2);
  // Both branches are collected as two open lines and stroked together; they meet at (21, 22) on
  // the vertical centre line.
  cairo_move_to(cr, 13, 18);
  cairo_curve_to(cr, 16, 21.5, 19, 22, 21, 22);
  cairo_move_to(cr, 29, 18);
  cairo_curve_to(cr, 26, 21.5, 23, 22, 21, 22);
  cairo_stroke(cr);
  // Three pairs of leaves step down and inwards along the branches, mirrored about x = 21: the
  // first pair is at 14.5 and 27.5.
  for (int i = 0; i < 3; ++i) {
    c.fillCircle(14.5 + i * 2.2, 18.6 + i * 1.1, 1.0, C(0x4E5B31));
    c.fillCircle(27.5 - i * 2.2, 18.6 + i * 1.1, 1.0, C(0x4E5B31));
  }
}

void flagCZ(Canvas& c) {
  cairo_t* cr = c.cr();
  // hbands returns a painter, which is called at once. Two equal bands put the division at y 14,
  // where the tip of the wedge lands; the wedge has to come after them.
  hbands({C(0xFFFFFF), C(0xD7141A)})(c);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, W / 2.0, H / 2.0);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  c.set(C(0x11457E));
  cairo_fill(cr);
}

void flagES(Canvas& c) {
  // The parts make the middle band 14 px high, from y 7 to 21, and the arms, from y 8.3 to 18, fit
  // inside it.
  hbands({C(0xAA151B), C(0xF1BF00), C(0xAA151B)}, {1, 2, 1})(c);
  // simplified arms: a small shield with a crown
  shieldShape(c, 13, 10, 6, 8);
  c.set(C(0xAA151B));
  cairo_fill(c.cr());
  rect(c, 10.5, 8.3, 5, 1.6, C(0xC8A200));
  rect(c, 8.3, 10, 1.2, 7, C(0x9A9A9A));
  rect(c, 16.5, 10, 1.2, 7, C(0x9A9A9A));
}

void flagGR(Canvas& c) {
  // Nine stripes of 3.11 px, blue on even numbers, so that blue is both first and last.
  for (int i = 0; i < 9; ++i) rect(c, 0, i * H / 9.0, W, H / 9.0 + 0.3, i % 2 ? C(0xFFFFFF) : C(0x0D5EAF));
  // The square canton is five stripes high, 15.56 px, and the arms of its cross are a fifth of
  // that, the same thickness as one stripe.
  const double s = H * 5 / 9.0;
  rect(c, 0, 0, s, s, C(0x0D5EAF));
  rect(c, s / 2 - s / 10, 0, s / 5, s, C(0xFFFFFF));
  rect(c, 0, s / 2 - s / 10, s, s / 5, C(0xFFFFFF));
}

void flagHR(Canvas& c) {
  hbands({C(0xFF0000), C(0xFFFFFF), C(0x171796)})(c);
  const double top = 7, size = 11, cell = size / 4;
  // A clip can only be widened again by restoring a saved state, so the chequered part is
  // bracketed by save and restore.
  cairo_save(c.cr());
  shieldShape(c, W / 2.0, top, size, 13);
  cairo_clip(c.cr());
  rect(c, W / 2.0 - size / 2, top, size, 13, C(0xFFFFFF));
  // Cells are 2.75 px wide and high, starting with red at the top left. Five rows make 13.75 px
  // against the shield's 13; the clip cuts off the rest along with the corners outside the curves.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j)
      if ((i + j) % 2 == 0) rect(c, W / 2.0 - size / 2 + i * cell, top + j * cell, cell, cell, C(0xFF0000));
  cairo_restore(c.cr());
  // The path is built a second time because clipping consumed the first. The outline waits until
  // the clip is gone, otherwise the outer half of the line would be cut away.
  shieldShape(c, W / 2.0, top, size, 13);
  c.set(C(0x171796));
  cairo_set_line_width(c.cr(), 0.6);
  cairo_stroke(c.cr());
}

void flagMT(Canvas& c) {
  vbands({C(0xFFFFFF), C(0xCF142B)})(c);
  // Two bars cross at (5.5, 5), the middle of the thin square frame drawn after them.
  rect(c, 2.5, 4, 6, 2, C(0xA0A0A0));
  rect(c, 4.5, 2, 2, 6, C(0xA0A0A0));
  cairo_rectangle(c.cr(), 2.5, 2, 6, 6);
  c.set(C(0x8A8A8A));
  cairo_set_line_width(c.cr(), 0.5);
  cairo_stroke(c.cr());
}

void flagPT(Canvas& c) {
  vbands({C(0x006600), C(0xFF0000)}, {2, 3})(c);
  // 0.4 of the width is where the 2:3 bands meet, x 16.8, so the arms straddle the division.
  // Changing the parts above means changing this factor.
  const double cx = W * 0.4, cy = H / 2.0;
  c.circle(cx, cy, 6);
  c.set(C(0xFFCC00));
  cairo_set_line_width(c.cr(), 1.6);
  cairo_stroke(c.cr());
  shieldShape(c, cx, cy - 3.6, 6, 7.4);
  c.set(C(0xFFFFFF));
  // Filling with preserve keeps the path, so the same shield can be outlined without building it
  // again.
  cairo_fill_preserve(c.cr());
  c.set(C(0xFF0000));
  cairo_set_line_width(c.cr(), 1);
  cairo_stroke(c.cr());
  rect(c, cx - 1, cy - 2, 2, 2, C(0x003399));
  rect(c, cx - 1, cy + 0.6, 2, 2, C(0x003399));
}

void flagSI(Canvas& c) {
  hbands({C(0xFFFFFF), C(0x0000FF), C(0xFF0000)})(c);
  shieldShape(c, 11, 5, 7, 9);
  c.set(C(0x0000FF));
  cairo_fill_preserve(c.cr());
  // The lower part of the shield lies on a band of the very same blue. Only this red outline
  // separates the two.
  c.set(C(0xFF0000));
  cairo_set_line_width(c.cr(), 0.8);
  cairo_stroke(c.cr());
  cairo_move_to(c.cr(), 8.3, 11.5);
  cairo_line_to(c.cr(), 11, 7.5);
  cairo_line_to(c.cr(), 13.7, 11.5);
  cairo_close_path(c.cr());
  c.set(C(0xFFFFFF));
  cairo_fill(c.cr());
}

void flagSK(Canvas& c) {
  hbands({C(0xFFFFFF), C(0x0B4EA2), C(0xEE1C25)})(c);
  shieldShape(c, 14, 6, 10, 14);
  c.set(C(0xEE1C25));
  cairo_fill_preserve(c.cr());
  c.set(C(0xFFFFFF));
  cairo_set_line_width(c.cr(), 1);
  cairo_stroke(c.cr());
  rect(c, 13.2, 8, 1.6, 9, C(0xFFFFFF));
  rect(c, 10.8, 10, 6.4, 1.4, C(0xFFFFFF));
  rect(c, 11.6, 12.8, 4.8, 1.4, C(0xFFFFFF));
  // The upper half of a circle forms the hill, reaching up to y 15.3. It is painted after the
  // cross to hide its foot, which runs down to y 17.
  cairo_arc(c.cr(), 14, 18.5, 3.2, M_PI, 2 * M_PI);
  c.set(C(0x0B4EA2));
  cairo_fill(c.cr());
}

void flagLI(Canvas& c) {
  hbands({C(0x002B7F), C(0xCE1126)})(c);
  cairo_t* cr = c.cr();
  // The crown runs from its lower left corner over three peaks, at x 6, 9.5 and 13, to the lower
  // right. Its base at y 9 keeps it within the upper band, which ends at y 14.
  cairo_move_to(cr, 6, 9);
  cairo_line_to(cr, 6, 5);
  cairo_line_to(cr, 8, 6.5);
  cairo_line_to(cr, 9.5, 3.5);
  cairo_line_to(cr, 11, 6.5);
  cairo_line_to(cr, 13, 5);
  cairo_line_to(cr, 13, 9);
  cairo_close_path(cr);
  c.set(C(0xFFD83D));
  cairo_fill(cr);
}

void flagCH(Canvas& c) {
  rect(c, 0, 0, W, H, C(0xDA291C));
  rect(c, W / 2.0 - 2.2, H / 2.0 - 7.5, 4.4, 15, C(0xFFFFFF));
  rect(c, W / 2.0 - 7.5, H / 2.0 - 2.2, 15, 4.4, C(0xFFFFFF));
}

void flagTR(Canvas& c) {
  rect(c, 0, 0, W, H, C(0xE30A17));
  // The crescent is a white disc with a smaller disc in the field colour on top, moved 1.8 px to
  // the right. That one reaches x 22.4, past the white edge at 22, which opens the crescent on the
  // right; on the left 3.2 px of white remain.
  c.fillCircle(15, 14, 7, C(0xFFFFFF));
  c.fillCircle(16.8, 14, 5.6, C(0xE30A17));
  // The rotation turns the first point from straight up to the left, towards the crescent, tilted
  // upwards by about 17 degrees.
  star5(c, 23.5, 14, 3, C(0xFFFFFF), -M_PI / 2 + 0.3);
}

void flagVN(Canvas& c) {
  rect(c, 0, 0, W, H, C(0xDA251D));
  // A star reaches its full radius upwards but only about 0.81 of it downwards, here 8 against 6.5
  // px. Lowering the centre by 0.8 px makes it look centred.
  star5(c, W / 2.0, H / 2.0 + 0.8, 8, C(0xFFFF00));
}

void flagIN(Canvas& c) {
  hbands({C(0xFF9933), C(0xFFFFFF), C(0x138808)})(c);
  // With its line the ring reaches 4.05 px from the centre, inside the white band's half height of
  // 4.67.
  c.circle(W / 2.0, H / 2.0, 3.6);
  c.set(C(0x000080));
  cairo_set_line_width(c.cr(), 0.9);
  cairo_stroke(c.cr());
  c.fillCircle(W / 2.0, H / 2.0, 0.9, C(0x000080));
}

void flagBR(Canvas& c) {
  cairo_t* cr = c.cr();
  rect(c, 0, 0, W, H, C(0x009C3B));
  // The diamond keeps 3 px from the top and bottom edges and 4 px from the sides.
  cairo_move_to(cr, W / 2.0, 3);
  cairo_line_to(cr, W - 4, H / 2.0);
  cairo_line_to(cr, W / 2.0, H - 3);
  cairo_line_to(cr, 4, H / 2.0);
  cairo_close_path(cr);
  c.set(C(0xFFDF00));
  cairo_fill(cr);
  c.fillCircle(W / 2.0, H / 2.0, 6, C(0x002776));
  cairo_arc(cr, W / 2.0 + 2, H / 2.0 + 8, 9.5, M_PI * 1.25, M_PI * 1.72);
  c.set(C(0xFFFFFF));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void flagMX(Canvas& c) {
  vbands({C(0x006847), C(0xFFFFFF), C(0xCE1126)})(c);
  c.fillCircle(W / 2.0, H / 2.0, 3.2, C(0x8C5A2B));
  // Angles between 0 and pi are the lower half, so this arc, from 27 to 153 degrees, curves under
  // the disc like a wreath.
  cairo_arc(c.cr(), W / 2.0, H / 2.0 + 0.5, 4.4, M_PI * 0.15, M_PI * 0.85);
  c.set(C(0x2E7D32));
  cairo_set_line_width(c.cr(), 1);
  cairo_stroke(c.cr());
}

void flagAR(Canvas& c) {
  hbands({C(0x74ACDF), C(0xFFFFFF), C(0x74ACDF)})(c);
  c.fillCircle(W / 2.0, H / 2.0, 3, C(0xF6B40E));
}

void flagCA(Canvas& c) {
  vbands({C(0xD80621), C(0xFFFFFF), C(0xD80621)}, {1, 2, 1})(c);
  // stylised maple leaf
  cairo_t* cr = c.cr();
  const double cx = W / 2.0, cy = H / 2.0;
  // Offsets from the flag's centre with y down, clockwise from the top tip. After the tip come ten
  // points on the right and then their mirror images in reverse order, so a change on one side
  // needs the same change on the other.
  const double pts[][2] = {{0, -9},    {1.6, -5.6},  {3.6, -6.4}, {3, -2.2},  {6.8, -4.2}, {6, -1.6},
                           {8, -0.8},  {4.6, 2.6},   {5.4, 4},    {1, 3.4},   {0.6, 7},    {-0.6, 7},
                           {-1, 3.4},  {-5.4, 4},    {-4.6, 2.6}, {-8, -0.8}, {-6, -1.6},  {-6.8, -4.2},
                           {-3, -2.2}, {-3.6, -6.4}, {-1.6, -5.6}};
  for (size_t i = 0; i < sizeof pts / sizeof pts[0]; ++i) {
    // The factor enlarges the leaf slightly: its side tips reach 8.4 px from the centre, within
    // the white band's half width of 10.5.
    const double x = cx + pts[i][0] * 1.05, y = cy + pts[i][1] * 1.05;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  c.set(C(0xD80621));
  cairo_fill(cr);
}

void flagTH(Canvas& c) {
  // The parts add up to 6, so the outer four bands are 4.67 px high and the middle one 9.33.
  hbands({C(0xA51931), C(0xF4F5F8), C(0x2D2A4A), C(0xF4F5F8), C(0xA51931)}, {1, 1, 2, 1, 1})(c);
}

void flagCL(Canvas& c) {
  hbands({C(0xFFFFFF), C(0xD52B1E)})(c);
  // The square is 14 px on each side, just the height of the white band, and the star sits at its
  // centre, lowered a little as in flagVN.
  rect(c, 0, 0, H / 2.0, H / 2.0, C(0x0039A6));
  star5(c, H / 4.0, H / 4.0 + 0.4, 3.6, C(0xFFFFFF));
}

void flagPH(Canvas& c) {
  cairo_t* cr = c.cr();
  hbands({C(0x0038A8), C(0xCE1126)})(c);
  cairo_move_to(cr, 0, 0);
  // 0.866 is the height of an equilateral triangle with side 1, so with the hoist as one side of
  // 28 px the tip lies at x 24.25.
  cairo_line_to(cr, H * 0.866, H / 2.0);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  c.set(C(0xFFFFFF));
  cairo_fill(cr);
  c.fillCircle(H * 0.3, H / 2.0, 2.6, C(0xFCD116));
  star5(c, 2.5, 3.5, 1.3, C(0xFCD116));
  star5(c, 2.5, H - 3.5, 1.3, C(0xFCD116));
  star5(c, H * 0.72, H / 2.0, 1.3, C(0xFCD116));
}

void flagEG(Canvas& c) {
  hbands({C(0xCE1126), C(0xFFFFFF), C(0x000000)})(c);
  c.fillCircle(W / 2.0, H / 2.0, 2.4, C(0xC09300));
}

void flagIL(Canvas& c) {
  cairo_t* cr = c.cr();
  rect(c, 0, 0, W, H, C(0xFFFFFF));
  rect(c, 0, 3, W, 3.5, C(0x0038B8));
  rect(c, 0, H - 6.5, W, 3.5, C(0x0038B8));
  // Two triangles, the second turned by half a circle. They are stroked rather than filled so that
  // the crossing lines stay visible, and with a radius of 5 they span y 9 to 19, between the two
  // stripes.
  for (int k = 0; k < 2; ++k) {
    const double rot = k * M_PI;
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
      const double a = -M_PI / 2 + rot + i * 2 * M_PI / 3;
      const double x = W / 2.0 + 5 * std::cos(a), y = H / 2.0 + 5 * std::sin(a);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    c.set(C(0x0038B8));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
  }
}

void flagGE(Canvas& c) {
  rect(c, 0, 0, W, H, C(0xFFFFFF));
  rect(c, W / 2.0 - 2, 0, 4, H, C(0xFF0000));
  rect(c, 0, H / 2.0 - 2, W, 4, C(0xFF0000));
  // One small cross for each quarter. The distances are counted from the nearest edges, which
  // gives centres at x 9.5 and 32.5 and at y 6.5 and 21.5.
  for (double x : {9.5, W - 9.5})
    for (double y : {6.5, H - 6.5}) {
      rect(c, x - 2.2, y - 0.6, 4.4, 1.2, C(0xFF0000));
      rect(c, x - 0.6, y - 2.2, 1.2, 4.4, C(0xFF0000));
    }
}

// Serves two flags that share the blue field and the canton. With nz set the four stars on the
// right are red and the large one below the canton is left out.
void flagAU(Canvas& c, bool nz) {
  rect(c, 0, 0, W, H, C(0x012169));
  // Without the clip the ends of the diagonals in unionJack would spill out of the 21 x 14 canton
  // onto the blue field.
  cairo_save(c.cr());
  cairo_rectangle(c.cr(), 0, 0, W / 2.0, H / 2.0);
  cairo_clip(c.cr());
  unionJack(c, W / 2.0, H / 2.0);
  cairo_restore(c.cr());
  const Color s = nz ? C(0xC8102E) : C(0xFFFFFF);
  if (!nz) star5(c, W / 4.0, H * 0.76, 3, C(0xFFFFFF));
  star5(c, W * 0.75, H * 0.2, 1.5, s);
  star5(c, W * 0.62, H * 0.45, 1.5, s);
  star5(c, W * 0.87, H * 0.4, 1.5, s);
  star5(c, W * 0.75, H * 0.8, 1.8, s);
}

void flagXK(Canvas& c) {
  rect(c, 0, 0, W, H, C(0x244AA5));
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 14, 11);
  cairo_curve_to(cr, 18, 9, 24, 10, 28, 11);
  cairo_curve_to(cr, 27, 15, 25, 19, 21, 20);
  cairo_curve_to(cr, 17, 19, 15, 15, 14, 11);
  cairo_close_path(cr);
  c.set(C(0xD0A650));
  cairo_fill(cr);
  // Six stars from x 12 to 30, centred on 21. The sine lifts the middle ones: the first is at y
  // 5.98 and the third at 4.57, which forms a shallow arch.
  for (int i = 0; i < 6; ++i) star5(c, 12 + i * 3.6, 6.5 - std::sin((i + 0.5) * M_PI / 6) * 2, 1.1, C(0xFFFFFF));
}

// Maps codes to painters, built once on the first call and shared afterwards. hbands, vbands and
// nordic run while the table is built and only return painters; drawing happens when flag calls an
// entry. Keys must be lower case and also appear in kCodes, or addFlags never asks for them.
const std::map<std::string, FlagFn>& drawnFlags() {
  static const std::map<std::string, FlagFn> m = {
      // European consent list
      {"at", hbands({C(0xC8102E), C(0xFFFFFF), C(0xC8102E)})},
      {"be", vbands({C(0x000000), C(0xFDDA24), C(0xEF3340)})},
      {"bg", hbands({C(0xFFFFFF), C(0x00966E), C(0xD62612)})},
      {"cy", flagCY},
      {"cz", flagCZ},
      {"de", hbands({C(0x000000), C(0xDD0000), C(0xFFCE00)})},
      {"dk", nordic(C(0xC8102E), C(0xFFFFFF))},
      {"ee", hbands({C(0x0072CE), C(0x000000), C(0xFFFFFF)})},
      {"es", flagES},
      {"fi", nordic(C(0xFFFFFF), C(0x002F6C))},
      {"fr", vbands({C(0x0055A4), C(0xFFFFFF), C(0xEF4135)})},
      {"gb", flagGB},
      {"gr", flagGR},
      {"hr", flagHR},
      {"hu", hbands({C(0xCD2A3E), C(0xFFFFFF), C(0x436F4D)})},
      {"ie", vbands({C(0x169B62), C(0xFFFFFF), C(0xFF883E)})},
      {"it", vbands({C(0x009246), C(0xFFFFFF), C(0xCE2B37)})},
      {"lt", hbands({C(0xFDB913), C(0x006A44), C(0xC1272D)})},
      {"lu", hbands({C(0xEA141D), C(0xFFFFFF), C(0x51ADDA)})},
      {"lv", hbands({C(0x9E3039), C(0xFFFFFF), C(0x9E3039)}, {2, 1, 2})},
      {"mt", flagMT},
      {"nl", hbands({C(0xAE1C28), C(0xFFFFFF), C(0x21468B)})},
      {"pl", hbands({C(0xFFFFFF), C(0xDC143C)})},
      {"pt", flagPT},
      {"ro", vbands({C(0x002B7F), C(0xFCD116), C(0xCE1126)})},
      {"se", nordic(C(0x006AA7), C(0xFECC00))},
      {"si", flagSI},
      {"sk", flagSK},
      {"is", nordic(C(0x02529C), C(0xDC1E35), C(0xFFFFFF))},
      {"li", flagLI},
      {"no", nordic(C(0xBA0C2F), C(0x00205B), C(0xFFFFFF))},
      // the game's home markets
      {"kr", flagKR},
      {"jp", flagJP},
      {"us", flagUS},
      {"cn", flagCN},
      // more flags that are quick to draw
      {"ch", flagCH},
      {"ru", hbands({C(0xFFFFFF), C(0x0039A6), C(0xD52B1E)})},
      {"ua", hbands({C(0x0057B7), C(0xFFD700)})},
      {"id", hbands({C(0xCE1126), C(0xFFFFFF)})},
      {"mc", hbands({C(0xCE1126), C(0xFFFFFF)})},
      {"tr", flagTR},
      {"vn", flagVN},
      {"th", flagTH},
      {"in", flagIN},
      {"br", flagBR},
      {"mx", flagMX},
      {"ar", flagAR},
      {"ca", flagCA},
      {"cl", flagCL},
      {"ph", flagPH},
      {"eg", flagEG},
      {"il", flagIL},
      {"ge", flagGE},
      {"au", [](Canvas& c) { flagAU(c, false); }},
      {"nz", [](Canvas& c) { flagAU(c, true); }},
      {"xk", flagXK},
      {"ng", vbands({C(0x008751), C(0xFFFFFF), C(0x008751)})},
      {"ci", vbands({C(0xF77F00), C(0xFFFFFF), C(0x009E60)})},
      {"gn", vbands({C(0xCE1126), C(0xFCD116), C(0x009460)})},
      {"ml", vbands({C(0x14B53A), C(0xFCD116), C(0xCE1126)})},
      {"td", vbands({C(0x002664), C(0xFECB00), C(0xC60C30)})},
      {"pe", vbands({C(0xD91023), C(0xFFFFFF), C(0xD91023)})},
      {"bo", hbands({C(0xD52B1E), C(0xF9E300), C(0x007934)})},
      {"ga", hbands({C(0x009E60), C(0xFCD116), C(0x3A75C4)})},
      {"sl", hbands({C(0x1EB53A), C(0xFFFFFF), C(0x0072C6)})},
      {"ye", hbands({C(0xCE1126), C(0xFFFFFF), C(0x000000)})},
      {"am", hbands({C(0xD90012), C(0x0033A0), C(0xF2A800)})},
      {"co", hbands({C(0xFCD116), C(0x003893), C(0xCE1126)}, {2, 1, 1})},
  };
  return m;
}

// Every ISO 3166-1 alpha-2 code, plus XK, which devices report for Kosovo.
const char* const kCodes =
    "ad ae af ag ai al am ao aq ar as at au aw ax az "
    "ba bb bd be bf bg bh bi bj bl bm bn bo bq br bs bt bv bw by bz "
    "ca cc cd cf cg ch ci ck cl cm cn co cr cu cv cw cx cy cz "
    "de dj dk dm do dz ec ee eg eh er es et fi fj fk fm fo fr "
    "ga gb gd ge gf gg gh gi gl gm gn gp gq gr gs gt gu gw gy "
    "hk hm hn hr ht hu id ie il im in io iq ir is it je jm jo jp "
    "ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly "
    "ma mc md me mf mg mh mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz "
    "na nc ne nf ng ni nl no np nr nu nz om "
    "pa pe pf pg ph pk pl pm pn pr ps pt pw py qa re ro rs ru rw "
    "sa sb sc sd se sg sh si sj sk sl sm sn so sr ss st sv sx sy sz "
    "tc td tf tg th tj tk tl tm tn to tr tt tv tw tz ua ug um us uy uz "
    "va vc ve vg vi vn vu wf ws ye yt za zm zw xk";

// A field in the game's slate blue with the code in large letters.
void labelledFlag(Canvas& c, const std::string& code) {
  // The gradient becomes the paint source, and painting then fills the whole clipped area, so the
  // rounded corners set up by flag are respected.
  c.vgradient(0, Color::hex(0x5A7690), H, Color::hex(0x3B5068));
  cairo_paint(c.cr());
  rect(c, 0, 0, 5, H, pal::gold.withAlpha(0.9));
  std::string upper = code;
  // The cast matters because toupper is undefined for negative values, which a plain char may
  // hold.
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  TextStyle st;
  st.px = 17;
  st.fill = pal::white;
  st.letterSpacing = 1;
  st.shadowDy = 1;
  // The gold strip takes the first 5 px, so the text is centred on the remaining field: halfway
  // between 5 and 42 is 23.5.
  drawText(c, upper, W / 2.0 + 2.5, H / 2.0, st);
}

// Builds one flag: the rounded clip, then the drawn or labelled field, then the sheen, and last
// the rim. The painters can fill the full rectangle because the clip trims their corners.
ImagePtr flag(const std::string& code) {
  auto img = std::make_shared<Image>(W, H);
  Canvas c(*img);
  cairo_save(c.cr());
  c.roundRect(0, 0, W, H, 2.5);
  cairo_clip(c.cr());
  auto it = drawnFlags().find(code);
  // A code without an entry, or with an empty function, falls back to the labelled field, so every
  // code gets a picture.
  if (it != drawnFlags().end() && it->second)
    it->second(c);
  else
    labelledFlag(c, code);
  // a faint sheen and rim so that white flags stand out from the panel
  c.vgradient(0, Color(1, 1, 1, 0.16), H * 0.55, Color(1, 1, 1, 0));
  cairo_rectangle(c.cr(), 0, 0, W, H * 0.55);
  cairo_fill(c.cr());
  // Ends the clip before the rim is drawn, so that the line is not trimmed by the same rounded
  // edge it follows.
  cairo_restore(c.cr());
  // Moving the line in by half a pixel puts its 1 px width exactly on the outermost row and column
  // of pixels.
  c.strokeRoundRect(0.5, 0.5, W - 1, H - 1, 2.5, Color(0, 0, 0, 0.4), 1);
  return img;
}

}  // namespace

std::vector<std::string> countryCodes() {
  std::vector<std::string> out;
  const std::string all = kCodes;
  // Each code takes three characters, two letters and a space, so "ad ae" gives "ad" at 0 and "ae"
  // at 3. Every line of kCodes but the last must therefore end with a space, or all later codes
  // would shift. The condition still accepts the final code, which has no space after it.
  for (size_t i = 0; i + 1 < all.size(); i += 3) out.push_back(all.substr(i, 2));
  return out;
}

void addFlags(Registry& r) {
  // The lambda holds its own copy of the code, because the loop's reference points into a
  // temporary list that is gone after the loop.
  for (const std::string& code : countryCodes()) r.picture("country/" + code + ".png", [code] { return flag(code); });
}

}  // namespace assetgen
