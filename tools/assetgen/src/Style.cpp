/*
 * Draws the shared look with cairo: vector icons, button bodies, panels, surface fills and a
 * shaded ball. The button makers create an image, paint the body, then place icon and words on the
 * face rather than on the full height, because the lip takes the bottom pixels. Most icons measure
 * in units of a tenth of the given size, outwards from their centre. Line settings stay changed on
 * the cairo context after a call, so code that strokes sets its own first.
 */
#include "Style.h"

#include <cmath>

#include "Words.h"

namespace assetgen {

namespace {

// Sets the pen only; the caller still builds the path and strokes it. Round caps give open lines
// such as those of check and cross blunt ends.
void strokeStyle(Canvas& c, double lw, const Color& col) {
  cairo_set_line_width(c.cr(), lw);
  cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(c.cr(), CAIRO_LINE_JOIN_ROUND);
  c.set(col);
}

}  // namespace

namespace icon {

void back(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  cairo_move_to(cr, cx - 3.5 * u, cy);
  cairo_line_to(cr, cx + 0.5 * u, cy - 4 * u);
  cairo_line_to(cr, cx + 0.5 * u, cy - 1.6 * u);
  cairo_line_to(cr, cx + 4 * u, cy - 1.6 * u);
  cairo_line_to(cr, cx + 4 * u, cy + 1.6 * u);
  cairo_line_to(cr, cx + 0.5 * u, cy + 1.6 * u);
  cairo_line_to(cr, cx + 0.5 * u, cy + 4 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, u * 0.8);
  // The stroke keeps the path, so the fill can use it again. Together they round the corners and
  // grow the arrow by 0.4 u, half the line width, on each side.
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

void gear(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double ro = s * 0.42, ri = s * 0.33;
  const int teeth = 8;
  cairo_new_path(cr);
  // Each tooth takes four points, 32 in all: the first two lie on the outer radius and the next
  // two on the inner one, so the outline steps out and in eight times.
  for (int i = 0; i < teeth * 4; ++i) {
    const double a = i * 2 * M_PI / (teeth * 4);
    const double r = (i % 4 == 0 || i % 4 == 1) ? ro : ri;
    // Turning back by half a step, 5.625 degrees, puts points 0 and 1 at -5.625 and +5.625
    // degrees, which centres the first tooth on the x axis.
    const double x = cx + r * std::cos(a - M_PI / (teeth * 4)), y = cy + r * std::sin(a - M_PI / (teeth * 4));
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  // Without a new sub-path the arc would be tied to the outline by a line.
  cairo_new_sub_path(cr);
  // The hole runs the opposite way round from the teeth, so the windings cancel under cairo's
  // default fill rule and the middle stays empty.
  cairo_arc_negative(cr, cx, cy, s * 0.14, 2 * M_PI, 0);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void play(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  cairo_move_to(cr, cx - 2.6 * u, cy - 3.6 * u);
  cairo_line_to(cr, cx + 3.8 * u, cy);
  cairo_line_to(cr, cx - 2.6 * u, cy + 3.6 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Half of this width falls outside the triangle, so the rounded tip reaches cx + 4.3 u and not
  // cx + 3.8 u.
  cairo_set_line_width(cr, u);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

void share(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  const double ax = cx - 2.8 * u, ay = cy, bx = cx + 2.6 * u, by = cy - 3 * u, dx = cx + 2.6 * u, dy = cy + 3 * u;
  strokeStyle(c, u * 0.9, col);
  // One open line from b through a to d makes both links; the discs come afterwards and cover its
  // ends and its bend.
  cairo_move_to(c.cr(), bx, by);
  cairo_line_to(c.cr(), ax, ay);
  cairo_line_to(c.cr(), dx, dy);
  cairo_stroke(c.cr());
  c.fillCircle(ax, ay, 1.6 * u, col);
  c.fillCircle(bx, by, 1.6 * u, col);
  c.fillCircle(dx, dy, 1.6 * u, col);
}

void people(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  cairo_t* cr = c.cr();
  // The rear figure comes first and at three quarters of the given alpha, so the front one
  // overlaps it and stands out.
  c.fillCircle(cx - 1.9 * u, cy - 1.8 * u, 1.6 * u, col.withAlpha(col.a * 0.75));
  cairo_new_path(cr);
  // With y pointing down, the arc from pi to 2 pi is the upper half of the circle. Closing it
  // gives shoulders with a flat base at cy + 3.2 u.
  cairo_arc(cr, cx - 1.9 * u, cy + 3.2 * u, 2.9 * u, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  c.set(col.withAlpha(col.a * 0.75));
  cairo_fill(cr);
  c.fillCircle(cx + 1.6 * u, cy - 1.2 * u, 1.9 * u, col);
  cairo_new_path(cr);
  cairo_arc(cr, cx + 1.6 * u, cy + 4.2 * u, 3.4 * u, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void grid(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  // Cells of 3.3 u at a pitch of 3.9 u leave gaps of 0.6 u and span -3.6 u to 3.6 u, so the grid
  // is centred.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      c.fillRoundRect(cx - 3.6 * u + i * 3.9 * u, cy - 3.6 * u + j * 3.9 * u, 3.3 * u, 3.3 * u, 0.8 * u, col);
}

void gamepad(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  cairo_push_group(c.cr());  // the holes are cut from the icon only, not from what lies below it
  c.fillRoundRect(cx - 4.4 * u, cy - 2.4 * u, 8.8 * u, 5.2 * u, 2.4 * u, col);
  const Color hole = Color(0, 0, 0, 0);
  // CLEAR wipes whatever the shape covers and ignores the source colour, so the value of hole has
  // no effect on the result.
  cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
  // This bar and the next share the centre (cx - 2 u, cy) and cross there as a plus.
  c.fillRoundRect(cx - 3.2 * u, cy - 0.35 * u, 2.4 * u, 0.7 * u, 0.2 * u, hole);
  c.fillRoundRect(cx - 2.35 * u, cy - 1.2 * u, 0.7 * u, 2.4 * u, 0.2 * u, hole);
  c.fillCircle(cx + 2.0 * u, cy - 0.6 * u, 0.55 * u, hole);
  c.fillCircle(cx + 3.0 * u, cy + 0.5 * u, 0.55 * u, hole);
  cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(c.cr());
  cairo_paint(c.cr());
}

void trophy(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  cairo_move_to(cr, cx - 3 * u, cy - 4 * u);
  cairo_line_to(cr, cx + 3 * u, cy - 4 * u);
  // Two mirrored curves take the cup from its rim at cy - 4 u down to cy + 1.2 u and up again.
  cairo_curve_to(cr, cx + 3 * u, cy + 0.5 * u, cx + 1.5 * u, cy + 1.2 * u, cx, cy + 1.2 * u);
  cairo_curve_to(cr, cx - 1.5 * u, cy + 1.2 * u, cx - 3 * u, cy + 0.5 * u, cx - 3 * u, cy - 4 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
  strokeStyle(c, 0.8 * u, col);
  // The left handle sweeps through pi and the right one runs backwards through 0, so both bulge
  // away from the cup.
  cairo_arc(cr, cx - 3 * u, cy - 2.2 * u, 1.4 * u, M_PI / 2, 3 * M_PI / 2);
  cairo_stroke(cr);
  cairo_arc_negative(cr, cx + 3 * u, cy - 2.2 * u, 1.4 * u, M_PI / 2, -M_PI / 2);
  cairo_stroke(cr);
  c.fillRoundRect(cx - 0.6 * u, cy + 1 * u, 1.2 * u, 1.8 * u, 0.2 * u, col);
  c.fillRoundRect(cx - 2.4 * u, cy + 2.6 * u, 4.8 * u, 1.4 * u, 0.4 * u, col);
}

void podium(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  // The three blocks share one base line at cy + 4 u: 0.2 + 3.8, -2.0 + 6.0 and 1.2 + 2.8. A
  // change to a top needs the opposite change to its height.
  c.fillRoundRect(cx - 4.2 * u, cy + 0.2 * u, 2.7 * u, 3.8 * u, 0.4 * u, col);
  c.fillRoundRect(cx - 1.35 * u, cy - 2.0 * u, 2.7 * u, 6.0 * u, 0.4 * u, col);
  c.fillRoundRect(cx + 1.5 * u, cy + 1.2 * u, 2.7 * u, 2.8 * u, 0.4 * u, col);
  star(c, cx, cy - 3.7 * u, 1.4 * u, 0.6 * u, 5, col);
}

// The speaker's box and cone, shared by the sound on and off icons.
static void speakerBody(Canvas& c, double cx, double cy, double u, const Color& col) {
  cairo_t* cr = c.cr();
  cairo_move_to(cr, cx - 4 * u, cy - 1.4 * u);
  cairo_line_to(cr, cx - 2 * u, cy - 1.4 * u);
  cairo_line_to(cr, cx + 0.6 * u, cy - 3.8 * u);
  cairo_line_to(cr, cx + 0.6 * u, cy + 3.8 * u);
  cairo_line_to(cr, cx - 2 * u, cy + 1.4 * u);
  cairo_line_to(cr, cx - 4 * u, cy + 1.4 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void speaker(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  speakerBody(c, cx, cy, u, col);
  strokeStyle(c, 0.75 * u, col);
  // Both waves have the same centre and open 56.25 degrees each way, so they run parallel.
  cairo_arc(cr, cx + 1.2 * u, cy, 1.8 * u, -M_PI / 3.2, M_PI / 3.2);
  // Stroking here empties the path; otherwise a line would join the end of this arc to the start
  // of the next.
  cairo_stroke(cr);
  cairo_arc(cr, cx + 1.2 * u, cy, 3.3 * u, -M_PI / 3.2, M_PI / 3.2);
  cairo_stroke(cr);
}

void speakerOff(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  speakerBody(c, cx, cy, u, col);
  strokeStyle(c, 0.8 * u, col);
  // The cross takes the place of the waves, to the right of the cone. The second move starts a new
  // sub-path, so one stroke draws both bars unjoined.
  cairo_move_to(cr, cx + 1.8 * u, cy - 1.6 * u);
  cairo_line_to(cr, cx + 4.4 * u, cy + 1.6 * u);
  cairo_move_to(cr, cx + 4.4 * u, cy - 1.6 * u);
  cairo_line_to(cr, cx + 1.8 * u, cy + 1.6 * u);
  cairo_stroke(cr);
}

void home(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  // The outline runs from the peak down the right side and steps in at the bottom to leave the
  // doorway. The stroke narrows that opening from 1.8 u to 1.3 u.
  cairo_move_to(cr, cx, cy - 4.2 * u);
  cairo_line_to(cr, cx + 4.4 * u, cy - 0.2 * u);
  cairo_line_to(cr, cx + 3 * u, cy - 0.2 * u);
  cairo_line_to(cr, cx + 3 * u, cy + 3.8 * u);
  cairo_line_to(cr, cx + 0.9 * u, cy + 3.8 * u);
  cairo_line_to(cr, cx + 0.9 * u, cy + 1.2 * u);
  cairo_line_to(cr, cx - 0.9 * u, cy + 1.2 * u);
  cairo_line_to(cr, cx - 0.9 * u, cy + 3.8 * u);
  cairo_line_to(cr, cx - 3 * u, cy + 3.8 * u);
  cairo_line_to(cr, cx - 3 * u, cy - 0.2 * u);
  cairo_line_to(cr, cx - 4.4 * u, cy - 0.2 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.5 * u);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
}

void retry(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  strokeStyle(c, 1.1 * u, col);
  cairo_new_path(cr);
  // The arc covers 324 degrees, from -63 to 261, and leaves a gap of 36 degrees at the top.
  cairo_arc(cr, cx, cy, 3.2 * u, -M_PI * 0.35, M_PI * 1.45);
  cairo_stroke(cr);
  // The arrow head is placed around the arc's starting point, so this angle must change together
  // with the arc's first one.
  const double a = -M_PI * 0.35;
  const double tx = cx + 3.2 * u * std::cos(a), ty = cy + 3.2 * u * std::sin(a);
  cairo_move_to(cr, tx + 2.0 * u, ty - 1.2 * u);
  cairo_line_to(cr, tx + 0.3 * u, ty + 1.9 * u);
  cairo_line_to(cr, tx - 1.9 * u, ty - 1.2 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void pause(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  // The bars mirror each other across cx with 1.6 u between them.
  c.fillRoundRect(cx - 3 * u, cy - 3.8 * u, 2.2 * u, 7.6 * u, 0.6 * u, col);
  c.fillRoundRect(cx + 0.8 * u, cy - 3.8 * u, 2.2 * u, 7.6 * u, 0.6 * u, col);
}

void crosshair(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  strokeStyle(c, 0.8 * u, col);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 3 * u, 0, 2 * M_PI);
  cairo_stroke(cr);
  for (int i = 0; i < 4; ++i) {
    const double a = i * M_PI / 2;
    // Each arm runs from 1.6 u to 4.6 u and so crosses the ring at 3 u. The four arms gather in
    // one path and are stroked together after the loop.
    cairo_move_to(cr, cx + 1.6 * u * std::cos(a), cy + 1.6 * u * std::sin(a));
    cairo_line_to(cr, cx + 4.6 * u * std::cos(a), cy + 4.6 * u * std::sin(a));
  }
  cairo_stroke(cr);
  c.fillCircle(cx, cy, 0.7 * u, col);
}

void spin(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  c.fillCircle(cx, cy, 3.6 * u, col);
  // The spot takes its red from the palette whatever colour the caller asks for.
  c.fillCircle(cx + 1.3 * u, cy - 1.2 * u, 1.1 * u, pal::red);
  strokeStyle(c, 0.7 * u, col);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 4.7 * u, M_PI * 0.75, M_PI * 1.55);
  cairo_stroke(cr);
  // This arrow head sits at the arc's end, 279 degrees, so the angle must follow the arc's last
  // one.
  const double a = M_PI * 1.55;
  const double tx = cx + 4.7 * u * std::cos(a), ty = cy + 4.7 * u * std::sin(a);
  cairo_move_to(cr, tx + 1.4 * u, ty + 0.2 * u);
  cairo_line_to(cr, tx - 0.6 * u, ty + 1.3 * u);
  cairo_line_to(cr, tx - 0.4 * u, ty - 1.2 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void check(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  strokeStyle(c, 1.5 * u, col);
  // The tick is a single line of two legs, so the bend gets the round join.
  cairo_move_to(c.cr(), cx - 3.4 * u, cy + 0.2 * u);
  cairo_line_to(c.cr(), cx - 1 * u, cy + 2.8 * u);
  cairo_line_to(c.cr(), cx + 3.6 * u, cy - 2.8 * u);
  cairo_stroke(c.cr());
}

void cross(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  strokeStyle(c, 1.4 * u, col);
  cairo_move_to(c.cr(), cx - 2.6 * u, cy - 2.6 * u);
  cairo_line_to(c.cr(), cx + 2.6 * u, cy + 2.6 * u);
  // A move rather than a line keeps the two diagonals apart.
  cairo_move_to(c.cr(), cx + 2.6 * u, cy - 2.6 * u);
  cairo_line_to(c.cr(), cx - 2.6 * u, cy + 2.6 * u);
  cairo_stroke(c.cr());
}

void person(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  c.fillCircle(cx, cy - 1.8 * u, 2.1 * u, col);
  cairo_new_path(cr);
  // The shoulders peak at cy + 0.4 u while the head ends at cy + 0.3 u; that sliver of 0.1 u keeps
  // the two shapes apart.
  cairo_arc(cr, cx, cy + 4.3 * u, 3.9 * u, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void exitDoor(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  strokeStyle(c, 0.9 * u, col);
  // The frame stays open on the right, where the arrow leaves it.
  cairo_move_to(cr, cx + 0.5 * u, cy - 3.8 * u);
  cairo_line_to(cr, cx - 3.6 * u, cy - 3.8 * u);
  cairo_line_to(cr, cx - 3.6 * u, cy + 3.8 * u);
  cairo_line_to(cr, cx + 0.5 * u, cy + 3.8 * u);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 1.2 * u, cy);
  cairo_line_to(cr, cx + 4 * u, cy);
  cairo_stroke(cr);
  // The head's middle point repeats the shaft's end at cx + 4 u; move both together.
  cairo_move_to(cr, cx + 2.2 * u, cy - 1.8 * u);
  cairo_line_to(cr, cx + 4 * u, cy);
  cairo_line_to(cr, cx + 2.2 * u, cy + 1.8 * u);
  cairo_stroke(cr);
}

void shield(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  cairo_move_to(cr, cx, cy - 4.2 * u);
  cairo_line_to(cr, cx + 3.6 * u, cy - 2.8 * u);
  // This curve and its mirror image meet in the point at cy + 4.4 u.
  cairo_curve_to(cr, cx + 3.6 * u, cy + 1.2 * u, cx + 2 * u, cy + 3.2 * u, cx, cy + 4.4 * u);
  cairo_curve_to(cr, cx - 2 * u, cy + 3.2 * u, cx - 3.6 * u, cy + 1.2 * u, cx - 3.6 * u, cy - 2.8 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

void film(Canvas& c, double cx, double cy, double s, const Color& col) {
  const double u = s / 10;
  // As in gamepad, the triangle is cut inside a group, so the picture below shows through it
  // instead of being erased.
  cairo_push_group(c.cr());
  c.fillRoundRect(cx - 4.4 * u, cy - 3 * u, 8.8 * u, 6 * u, 1.6 * u, col);
  cairo_set_operator(c.cr(), CAIRO_OPERATOR_CLEAR);
  cairo_t* cr = c.cr();
  cairo_move_to(cr, cx - 1.2 * u, cy - 1.7 * u);
  cairo_line_to(cr, cx + 1.9 * u, cy);
  cairo_line_to(cr, cx - 1.2 * u, cy + 1.7 * u);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}

// The radii are absolute lengths here, not a size to be divided by ten. Points alternate between
// outer and inner radius, so n = 5 gives ten points 36 degrees apart.
void star(Canvas& c, double cx, double cy, double ro, double ri, int n, const Color& col) {
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  for (int i = 0; i < 2 * n; ++i) {
    // Starting at -pi / 2 puts the first tip straight up.
    const double a = -M_PI / 2 + i * M_PI / n;
    const double r = (i % 2 == 0) ? ro : ri;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
}

// Leaves a closed path on the context for the caller to fill or stroke, and drops any path begun
// before. It climbs the left side from the bottom tip, dips to the notch at cy - 2.8 u and mirrors
// the same curves down the right.
void heart(Canvas& c, double cx, double cy, double s) {
  cairo_t* cr = c.cr();
  const double u = s / 10;
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy + 4.3 * u);
  cairo_curve_to(cr, cx - 1.5 * u, cy + 3 * u, cx - 5 * u, cy + 0.8 * u, cx - 5 * u, cy - 1.6 * u);
  cairo_curve_to(cr, cx - 5 * u, cy - 3.8 * u, cx - 3.4 * u, cy - 4.6 * u, cx - 2.4 * u, cy - 4.6 * u);
  cairo_curve_to(cr, cx - 1.2 * u, cy - 4.6 * u, cx - 0.3 * u, cy - 3.8 * u, cx, cy - 2.8 * u);
  cairo_curve_to(cr, cx + 0.3 * u, cy - 3.8 * u, cx + 1.2 * u, cy - 4.6 * u, cx + 2.4 * u, cy - 4.6 * u);
  cairo_curve_to(cr, cx + 3.4 * u, cy - 4.6 * u, cx + 5 * u, cy - 3.8 * u, cx + 5 * u, cy - 1.6 * u);
  cairo_curve_to(cr, cx + 5 * u, cy + 0.8 * u, cx + 1.5 * u, cy + 3 * u, cx, cy + 4.3 * u);
  cairo_close_path(cr);
}

}  // namespace icon

// The lip is 8 percent of the height, rounded, but at least 3. A height of 64 gives 5.12, so a lip
// of 5 and a face of 59; a height of 30 gives 2, raised to 3, so a face of 27.
double buttonFace(double h) { return h - std::max(3.0, std::round(h * 0.08)); }

// Layers go from back to front: lip, face, rim, highlight. The lip's shape spans nearly the whole
// height, but only the strip below the face remains visible.
void buttonBody(Canvas& c, double x, double y, double w, double h, double r, const Color& base) {
  const double face = buttonFace(h);
  // lip
  c.fillRoundRect(x, y + 1, w, h - 1, r, base.shade(-0.45));
  // face
  c.roundRect(x, y, w, face, r);
  c.vgradient(y, base.shade(0.14), y + face, base.shade(-0.06));
  cairo_fill(c.cr());
  // thin rim and a highlight line near the top
  c.strokeRoundRect(x + 0.75, y + 0.75, w - 1.5, face - 1.5, r - 0.75, base.shade(-0.35), 1.5);
  cairo_save(c.cr());
  // The highlight is inset by 2 and covers 45 percent of the face's height.
  c.roundRect(x + 2, y + 2, w - 4, face * 0.45, r - 2);
  c.set(Color(1, 1, 1, 0.10));
  cairo_fill(c.cr());
  cairo_restore(c.cr());
}

TextStyle buttonText(double px, const Color& fill, Lang lang, double maxWidth) {
  TextStyle st;
  st.px = px;
  st.fill = fill;
  st.lang = langCode(lang);
  st.maxWidth = maxWidth;
  // The channels sum to between 0 and 3, so more than 1.5 counts as light. Cream comes to about
  // 2.82 and gets a shadow; ink comes to about 0.33 and gets none.
  const bool light = fill.r + fill.g + fill.b > 1.5;
  st.shadowDy = light ? 1.5 : 0;
  st.shadow = Color(0, 0, 0, 0.35);
  return st;
}

TextStyle displayText(double px, Lang lang) {
  TextStyle st;
  st.px = px;
  st.lang = langCode(lang);
  st.gradient = true;
  st.fill = Color::hex(0xFFF1B0);
  st.fill2 = pal::gold.shade(-0.1);
  // Outline and shadow grow with the letters but never drop below 2: at 20 px the outline would be
  // 1.4 and becomes 2, at 100 px it is 7.
  st.outline = std::max(2.0, px * 0.07);
  st.outlineColor = pal::woodDark.shade(-0.3);
  st.shadowDy = std::max(2.0, px * 0.06);
  st.shadow = Color(0, 0, 0, 0.5);
  st.letterSpacing = px * 0.04;
  return st;
}

ImagePtr wordButton(int w, int h, const std::string& text, const Color& base, const Color& textColor, Lang lang,
                    const IconFn& iconFn) {
  auto img = std::make_shared<Image>(w, h);
  Canvas c(*img);
  // The radius reaches its cap of 14 at heights of about 47 and up.
  const double r = std::min(14.0, h * 0.3);
  buttonBody(c, 0, 0, w, h, r, base);
  const double face = buttonFace(h);
  const double px = std::round(face * 0.42);
  if (iconFn) {
    const double is = face * 0.62;
    double tw = 0;
    // The 26 held back is the gap of 6 between icon and word plus 10 of margin at each end.
    TextStyle st = buttonText(px, textColor, lang, w - is - 26);
    // The word is measured first so that icon, gap and word can be centred as one group.
    measureText(text, st, &tw, nullptr);
    const double total = is + 6 + tw;
    // With w = 200, h = 64 and a word 80 wide, the icon is 36.58, the total 122.58, and the group
    // starts at x = 38.71.
    const double x0 = (w - total) / 2;
    iconFn(c, x0 + is / 2, face / 2, is, textColor);
    // The x passed below is the word's left edge, not its middle.
    st.align = Align::Left;
    drawText(c, text, x0 + is + 6, face / 2, st);
  } else {
    drawText(c, text, w / 2.0, face / 2, buttonText(px, textColor, lang, w - 18));
  }
  return img;
}

ImagePtr stackedButton(int w, int h, const std::string& text, const Color& base, const Color& textColor, Lang lang,
                       const IconFn& iconFn) {
  auto img = std::make_shared<Image>(w, h);
  Canvas c(*img);
  buttonBody(c, 0, 0, w, h, std::min(14.0, h * 0.3), base);
  const double face = buttonFace(h);
  // The icon is called without a test, so one must be given; an empty std::function throws when
  // called. It fills 11 to 61 percent of the face, and the words are centred at 78 percent.
  iconFn(c, w / 2.0, face * 0.36, face * 0.5, textColor);
  drawText(c, text, w / 2.0, face * 0.78, buttonText(14, textColor, lang, w - 14));
  return img;
}

ImagePtr barButton(const std::string& text, const IconFn& iconFn, const Color& base, Lang lang) {
  const int w = 300, h = 64;
  auto img = std::make_shared<Image>(w, h);
  Canvas c(*img);
  buttonBody(c, 0, 0, w, h, 16, base);
  const double face = buttonFace(h);
  // icon badge
  c.fillCircle(30, face / 2, 20, base.shade(-0.3));
  // Without an icon the badge stays as an empty disc.
  if (iconFn) iconFn(c, 30, face / 2, 26, pal::white);
  TextStyle st = buttonText(24, pal::white, lang, w - 80);
  // The centre comes to 30 + 135 + 4 = 169. Words at the full width of 220 then run from 59 to 279
  // and clear the badge, which ends at 50.
  drawText(c, text, 30 + (w - 30) / 2.0 + 4, face / 2, st);
  return img;
}

ImagePtr roundButton(int size, const Color& base, const IconFn& iconFn) {
  auto img = std::make_shared<Image>(size, size);
  Canvas c(*img);
  const double r = size / 2.0;
  const double lip = std::max(3.0, std::round(size * 0.07));
  // Lip and face are discs of equal radius, shifted down and up by half the lip. For size 100 the
  // lip is 7 and the radius 46, so the face covers 0.5 to 92.5 and the lip disc 7.5 to 99.5.
  c.fillCircle(r, r + lip / 2, r - lip / 2 - 0.5, base.shade(-0.45));
  c.circle(r, r - lip / 2, r - lip / 2 - 0.5);
  c.vgradient(0, base.shade(0.15), size - lip, base.shade(-0.05));
  cairo_fill(c.cr());
  // The radius is 0.75 less than the face's, half the line width, so the rim stays inside the
  // face.
  c.circle(r, r - lip / 2, r - lip / 2 - 1.25);
  c.set(base.shade(-0.35));
  cairo_set_line_width(c.cr(), 1.5);
  cairo_stroke(c.cr());
  if (iconFn) iconFn(c, r, r - lip / 2, size * 0.62, pal::white);
  return img;
}

void hudPanel(Canvas& c, double x, double y, double w, double h, double r) {
  // The inset of 1 leaves room for the outer half of the 2 wide rim within the given rectangle.
  c.roundRect(x + 1, y + 1, w - 2, h - 2, r);
  c.vgradient(y, pal::nightLight.withAlpha(0.94), y + h, pal::night.withAlpha(0.94));
  cairo_fill(c.cr());
  c.strokeRoundRect(x + 1, y + 1, w - 2, h - 2, r, pal::goldDark, 2);
  c.strokeRoundRect(x + 3, y + 3, w - 6, h - 6, std::max(0.0, r - 2), Color(1, 1, 1, 0.06), 1);
}

void creamPanel(Canvas& c, double x, double y, double w, double h, double r, double rim) {
  c.roundRect(x, y, w, h, r);
  c.vgradient(y, pal::woodLight, y + h, pal::woodDark);
  cairo_fill(c.cr());
  // Cream goes over the wood, and what stays uncovered is the rim. The inner radius shrinks by the
  // rim but stays at least 1: r = 12 with rim 8 gives 4, r = 6 with rim 8 gives 1.
  c.roundRect(x + rim, y + rim, w - 2 * rim, h - 2 * rim, std::max(1.0, r - rim));
  c.set(pal::cream);
  cairo_fill(c.cr());
  c.strokeRoundRect(x + rim + 0.5, y + rim + 0.5, w - 2 * rim - 1, h - 2 * rim - 1, std::max(1.0, r - rim),
                    pal::creamDark, 1);
}

// Builds no path itself: the caller must have one ready, and the fill uses it up. The rectangle
// only places the light, so 800 x 400 at the origin puts its centre at (400, 180) with a radius of
// 600.
void feltFill(Canvas& c, double x, double y, double w, double h) {
  c.radial(x + w / 2, y + h * 0.45, 0, pal::feltLight, std::max(w, h) * 0.75, pal::feltDark);
  cairo_fill(c.cr());
}

void woodFill(Canvas& c, double x, double y, double w, double h, bool vertical, uint32_t seed) {
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // The grain lines sway past the edges, so they are clipped. Cairo intersects this with the clip
  // already in force, and the restore at the end brings that one back.
  cairo_clip(cr);
  c.set(pal::wood);
  cairo_paint(cr);
  // The seed fixes the grain. Each line takes its random values in a set order, so adding or
  // removing one draw changes all the lines after it.
  Rng rng(seed);
  const double len = vertical ? h : w, across = vertical ? w : h;
  // The count follows the width across the grain, with four extra for narrow strips: 40 across
  // gives 40 lines.
  const int lines = int(across * 0.9) + 4;
  for (int i = 0; i < lines; ++i) {
    const double t = rng.uniform() * across;
    const double amp = 0.6 + rng.uniform() * 1.8;
    const double freq = 0.004 + rng.uniform() * 0.01;
    const double phase = rng.uniform() * 6.28;
    const bool dark = rng.uniform() < 0.6;
    c.set(dark ? pal::woodDark.withAlpha(0.10 + rng.uniform() * 0.14)
               : pal::woodLight.withAlpha(0.08 + rng.uniform() * 0.12));
    cairo_set_line_width(cr, 0.6 + rng.uniform() * 1.4);
    // A wave is at least about 71 long, at the highest freq of 0.014, so points 6 apart still look
    // smooth.
    for (double s = 0; s <= len; s += 6) {
      const double o = t + amp * std::sin(s * freq * 6.28 + phase);
      const double px = vertical ? x + o : x + s, py = vertical ? y + s : y + o;
      if (s == 0)
        cairo_move_to(cr, px, py);
      else
        cairo_line_to(cr, px, py);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void ball2D(Canvas& c, double cx, double cy, double r, const Color& base, const Color* spot) {
  cairo_t* cr = c.cr();
  // soft shadow below and to the right
  for (int i = 6; i >= 1; --i) {
    // Six faint discs shrink from 1.21 r to 1.035 r. Where all overlap they add up to about 26
    // percent black, and the shadow thins out towards its edge.
    c.fillCircle(cx + r * 0.18, cy + r * 0.22, r + i * r * 0.035, Color(0, 0, 0, 0.05));
  }
  c.circle(cx, cy, r);
  // The inner circle sits up and to the left of the centre, which moves the bright part there
  // while the darkest shade still meets the ball's edge.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r);
  const Color hi = base.shade(0.55), lo = base.shade(-0.45);
  cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.45, base.r, base.g, base.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this one must be released here or it
  // leaks.
  cairo_pattern_destroy(p);
  if (spot) {
    cairo_save(cr);
    cairo_translate(cr, cx + r * 0.32, cy + r * 0.18);
    // Narrowing x to 0.78 turns the circle into an upright ellipse, as a mark on the ball's side
    // would look.
    cairo_scale(cr, 0.78, 1.0);
    c.fillCircle(0, 0, r * 0.2, spot->shade(-0.1));
    cairo_restore(cr);
  }
  // specular highlight
  c.radial(cx - r * 0.38, cy - r * 0.42, 0, Color(1, 1, 1, 0.9), r * 0.32, Color(1, 1, 1, 0));
  // The circle ends where the gradient's alpha reaches 0, so the highlight shows no edge.
  c.circle(cx - r * 0.38, cy - r * 0.42, r * 0.32);
  cairo_fill(cr);
}

}  // namespace assetgen
