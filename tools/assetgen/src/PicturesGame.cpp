// Pictures of the play screen: HUD panels, controls, announcements, cue and guide line.
#include <cmath>
#include <cstdio>

#include "Registry.h"
#include "Style.h"
#include "Words.h"

namespace assetgen {

namespace {

ImagePtr make(int w, int h) { return std::make_shared<Image>(w, h); }

// --- right-hand controls ---------------------------------------------------------------------

ImagePtr powerGauge() {
  // 60 x 350: the shot slider covers it exactly; the knob travels from y 324 (power 0) down to 33.
  auto img = make(60, 350);
  Canvas c(*img);
  c.softShadow(4, 4, 52, 342, 14, 3, 0.35);
  c.roundRect(2, 2, 56, 346, 14);
  c.vgradient(0, pal::woodLight, 350, pal::woodDark);
  cairo_fill(c.cr());
  woodFill(c, 6, 6, 48, 338, true, 53);
  // track: green at rest, through gold, to red at full power (power grows downwards)
  c.roundRect(18, 14, 24, 322, 10);
  // The gradient spans exactly the track, from y 14 to 14 + 322 = 336, so full red is reached at
  // its lower end.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 14, 0, 336);
  const Color g = pal::green, y = pal::gold, r = pal::red;
  cairo_pattern_add_color_stop_rgb(p, 0, g.r, g.g, g.b);
  cairo_pattern_add_color_stop_rgb(p, 0.55, y.r, y.g, y.b);
  cairo_pattern_add_color_stop_rgb(p, 1, r.r, r.g, r.b);
  cairo_set_source(c.cr(), p);
  cairo_fill(c.cr());
  // The canvas holds its own reference to the pattern while it is the source, so this only gives
  // up ours; leaving it out would leak the pattern.
  cairo_pattern_destroy(p);
  c.strokeRoundRect(18, 14, 24, 322, 10, Color(0, 0, 0, 0.45), 2);
  // ticks every 10 % of power between the knob's rest and full positions
  for (int i = 0; i <= 10; ++i) {
    // Turns the knob's positions, counted from the bottom, into canvas rows: 29.1 is a tenth of
    // the travel of 324 - 33 = 291 px. The first tick is at y 39 and the last at 330.
    const double ty = 350 - 324 + i * 29.1 + 13;
    // Longer ticks mark 0, 50 and 100 %. The right-hand ones start at 52 - len, so that both sides
    // mirror each other and stay off the track between x 18 and 42.
    const double len = (i % 5 == 0) ? 9 : 5;
    c.set(pal::cream.withAlpha(0.85));
    cairo_rectangle(c.cr(), 8, ty - 1, len, 2);
    cairo_rectangle(c.cr(), 52 - len, ty - 1, len, 2);
    cairo_fill(c.cr());
  }
  c.strokeRoundRect(2, 2, 56, 346, 14, pal::woodDark.shade(-0.4), 1.5);
  return img;
}

ImagePtr powerKnob() {
  auto img = make(56, 30);
  Canvas c(*img);
  c.softShadow(3, 4, 50, 22, 8, 3, 0.4);
  buttonBody(c, 2, 2, 52, 26, 9, pal::cream);
  for (int i = 0; i < 3; ++i) c.fillRoundRect(16, 8 + i * 4.5, 24, 2, 1, pal::woodDark.withAlpha(0.55));
  return img;
}

// i runs from 0 to 4. Over the frames the radius grows from 30 to 40 while the strength falls from
// 0.85 to 0.17.
ImagePtr glowFrame(int i) {
  // a gold ring that swells and fades over five frames
  auto img = make(84, 84);
  Canvas c(*img);
  const double t = i / 4.0;
  const double r = 30 + t * 10;
  const double a = 0.85 * (1 - t * 0.8);
  // Six strokes on the same circle, each wider and fainter than the last, from 2 to 13 px. Where
  // they overlap they add up, which gives a bright core with soft edges.
  for (int k = 0; k < 6; ++k) {
    c.circle(42, 42, r);
    c.set(pal::gold.withAlpha(a / (k + 1)));
    cairo_set_line_width(c.cr(), 2 + k * 2.2);
    cairo_stroke(c.cr());
  }
  return img;
}

ImagePtr spinBall() {
  // centre (66, 85) is the spin ball's centre; the spin point may move 56 px from it
  auto img = make(132, 170);
  Canvas c(*img);
  const double cx = 66, cy = 85, r = 64;
  c.fillCircle(cx + 3, cy + 4, r, Color(0, 0, 0, 0.35));
  c.circle(cx, cy, r);
  c.radial(cx - 20, cy - 22, 4, pal::white, r * 1.05, Color::hex(0xC9C6BC));
  cairo_fill(c.cr());
  // Drawing the 2 px line at r - 1 keeps it inside the ball's edge.
  c.circle(cx, cy, r - 1);
  c.set(Color(0, 0, 0, 0.35));
  cairo_set_line_width(c.cr(), 2);
  cairo_stroke(c.cr());
  // guides: cross, the limit ring and the dead zone
  c.set(Color(0.2, 0.2, 0.2, 0.35));
  cairo_set_line_width(c.cr(), 1.2);
  cairo_move_to(c.cr(), cx - 58, cy);
  cairo_line_to(c.cr(), cx + 58, cy);
  cairo_move_to(c.cr(), cx, cy - 58);
  cairo_line_to(c.cr(), cx, cy + 58);
  cairo_stroke(c.cr());
  const double dash[] = {4, 4};
  // Both rings drawn next are dashed. The dash stays in force until it is cleared, so without the
  // reset after them the outline of the arrows would be dashed as well.
  cairo_set_dash(c.cr(), dash, 2, 0);
  c.circle(cx, cy, 56);
  cairo_stroke(c.cr());
  // Half of the limit radius, a mark for medium spin.
  c.circle(cx, cy, 28);
  cairo_stroke(c.cr());
  cairo_set_dash(c.cr(), nullptr, 0, 0);
  c.circle(cx, cy, 11);
  c.set(Color(0.2, 0.2, 0.2, 0.18));
  cairo_fill(c.cr());
  // arrows above and below hint at follow and draw
  cairo_t* cr = c.cr();
  c.set(pal::gold);
  // Both arrows go into one path, then are filled and outlined together. They mirror each other
  // about the ball's centre at y 85: the tips are at 3 and 167.
  cairo_move_to(cr, cx, 3);
  cairo_line_to(cr, cx + 9, 16);
  cairo_line_to(cr, cx - 9, 16);
  cairo_close_path(cr);
  cairo_move_to(cr, cx, 167);
  cairo_line_to(cr, cx + 9, 154);
  cairo_line_to(cr, cx - 9, 154);
  cairo_close_path(cr);
  cairo_fill_preserve(cr);
  c.set(pal::woodDark);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return img;
}

ImagePtr spinPoint() {
  auto img = make(24, 24);
  Canvas c(*img);
  // The white disc shows as a rim of 2.5 px around the red one, which keeps the point visible on
  // the pale ball.
  c.fillCircle(12, 12, 11, pal::white);
  c.fillCircle(12, 12, 8.5, pal::red);
  c.fillCircle(10, 10, 3, Color(1, 1, 1, 0.5));
  c.circle(12, 12, 11);
  c.set(Color(0, 0, 0, 0.5));
  cairo_set_line_width(c.cr(), 1);
  cairo_stroke(c.cr());
  return img;
}

// --- HUD panels --------------------------------------------------------------------------------

ImagePtr infoPanel() {
  // 236 x 78 at (120, 760) and (360, 760): name row at y 55, flag and point balls at y 30,
  // turn clock at y 10 (y up from the panel's bottom)
  auto img = make(236, 78);
  Canvas c(*img);
  // The rows are counted up from the bottom but the canvas runs down, hence the 78 - 30 = 48 and
  // 78 - 43 = 35 below.
  hudPanel(c, 0, 0, 236, 78, 12);
  // sockets for the five point balls
  for (double x : {78.0, 109.0, 140.0, 171.0, 202.0}) c.fillCircle(x, 78 - 30, 12.5, Color(0, 0, 0, 0.35));
  // divider under the name row
  c.fillRoundRect(10, 78 - 43, 216, 1, 0.5, Color(1, 1, 1, 0.10));
  return img;
}

ImagePtr smallPanel(int w, const char* caption, Lang lang) {
  auto img = make(w, 40);
  Canvas c(*img);
  hudPanel(c, 0, 0, w, 40, 10);
  // A null caption gives the bare panel. With one, the text takes the left side and leaves the
  // right free.
  if (caption) {
    TextStyle st = buttonText(12, pal::gold, lang, 56);
    st.align = Align::Left;
    drawText(c, caption, 10, 20, st);
  }
  return img;
}

ImagePtr lifePanel() {
  auto img = make(140, 40);
  Canvas c(*img);
  hudPanel(c, 0, 0, 140, 40, 10);
  // Three sockets, 38 px apart.
  for (double x : {25.0, 63.0, 101.0}) c.fillCircle(x, 21, 15, Color(0, 0, 0, 0.25));
  return img;
}

ImagePtr badge(int w, int h, const std::string& text, const Color& base, double px) {
  auto img = make(w, h);
  Canvas c(*img);
  // A corner radius of half the height makes a pill, or a circle when w equals h, as with the 20 x
  // 20 badges. The second, lighter shape is 1 px smaller all round and leaves a dark rim.
  c.fillRoundRect(0, 0, w, h, h / 2.0, base.shade(-0.4));
  c.fillRoundRect(1, 1, w - 2, h - 2, h / 2.0 - 1, base);
  drawText(c, text, w / 2.0, h / 2.0, buttonText(px, pal::white, Lang::En, w - 4));
  return img;
}

ImagePtr timeFrame() {
  auto img = make(216, 12);
  Canvas c(*img);
  c.fillRoundRect(0, 0, 216, 12, 6, Color(0, 0, 0, 0.6));
  c.strokeRoundRect(0.5, 0.5, 215, 11, 5.5, pal::goldDark, 1);
  return img;
}

ImagePtr timeBar() {
  // cut from the right as the clock runs down, so it has no rounded right end
  auto img = make(216, 12);
  Canvas c(*img);
  // The bar has the same picture size as timeFrame and keeps 2 px from every side, so laid over
  // the frame at the same place it fits inside.
  cairo_rectangle(c.cr(), 2, 2, 212, 8);
  c.vgradient(2, pal::gold.shade(0.35), 10, pal::gold.shade(-0.2));
  cairo_fill(c.cr());
  cairo_rectangle(c.cr(), 2, 2, 212, 2);
  c.set(Color(1, 1, 1, 0.35));
  cairo_fill(c.cr());
  return img;
}

ImagePtr pointBall(const Color& base, const Color* spot) {
  auto img = make(26, 26);
  Canvas c(*img);
  ball2D(c, 12.5, 12.5, 10.5, base, spot);
  return img;
}

ImagePtr heartPic(int kind) {  // 0 full, 1 empty, 2 half
  auto img = make(32, 30);
  Canvas c(*img);
  cairo_t* cr = c.cr();
  // icon::heart only adds the outline to the path; the calls after it choose how it is painted. As
  // filling uses the path up, it is laid out again for each layer.
  icon::heart(c, 16, 15.5, 28);
  c.set(Color::hex(0x3A1A1A));
  cairo_fill(cr);
  if (kind != 1) {
    cairo_save(cr);
    // For the half heart, painting is limited to the left 16 of 32 px, so the dark heart beneath
    // shows on the right.
    if (kind == 2) {
      cairo_rectangle(cr, 0, 0, 16, 30);
      cairo_clip(cr);
    }
    icon::heart(c, 16, 15.5, 28);
    c.vgradient(2, pal::red.shade(0.35), 28, pal::redDark);
    cairo_fill(cr);
    // The clip has to end here, so that the half heart still gets its outline all the way round.
    cairo_restore(cr);
  }
  icon::heart(c, 16, 15.5, 28);
  c.set(pal::cream.withAlpha(kind == 1 ? 0.45 : 0.9));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // The glint lies in the left half, so it suits the half heart as well as the full one.
  if (kind != 1) c.fillCircle(10, 10, 3, Color(1, 1, 1, 0.55));
  return img;
}

ImagePtr pingPic(int level) {
  // four bars; level 0 shows none lit and a red mark
  auto img = make(40, 24);
  Canvas c(*img);
  c.fillRoundRect(0, 0, 40, 24, 6, Color(0, 0, 0, 0.55));
  // Three or four bars are green, two are gold and fewer are red.
  const Color on = level >= 3 ? pal::green.shade(0.2) : level == 2 ? pal::gold : pal::red.shade(0.15);
  for (int i = 0; i < 4; ++i) {
    // Bars grow from 5 to 17 px and all stand on y 20, because the top is worked out as 20 - h.
    // Bar i is lit when i is below level, so level 2 lights the first two.
    const double h = 5 + i * 4;
    c.fillRoundRect(5 + i * 7, 20 - h, 5, h, 1.2, i < level ? on : Color(1, 1, 1, 0.18));
  }
  if (level == 0) icon::cross(c, 33, 8, 9, pal::red.shade(0.2));
  return img;
}

// --- balls and guide ----------------------------------------------------------------------------

ImagePtr ballShadow() {
  auto img = make(64, 64);
  Canvas c(*img);
  // The gradient is fully transparent at radius 32, the edge of the picture, so painting the whole
  // canvas leaves no square border.
  c.radial(32, 32, 0, Color(0, 0, 0, 1), 32, Color(0, 0, 0, 0));
  cairo_paint(c.cr());
  return img;
}

ImagePtr ballLight() {
  auto img = make(16, 16);
  Canvas c(*img);
  c.radial(8, 8, 0, Color(1, 1, 1, 0.95), 8, Color(1, 1, 1, 0));
  cairo_paint(c.cr());
  return img;
}

// The stick points along +x from its tip at the left edge (its anchor is the tip).
void drawCue(Canvas& c, double len, double h) {
  cairo_t* cr = c.cr();
  const double cy = h / 2;
  // Half the thickness at either end. For h = 14 the cue widens from 3.64 to 6.72 on each side of
  // its axis.
  const double tipR = h * 0.26, buttR = h * 0.48;
  // Adds the piece between x0 and x1 as a closed path. Both ends take their half thickness from
  // the same straight taper, so neighbouring pieces meet without a step: at x 232 of 400 both
  // sides use 5.43.
  auto outline = [&](double x0, double x1) {
    const double r0 = tipR + (buttR - tipR) * x0 / len, r1 = tipR + (buttR - tipR) * x1 / len;
    cairo_move_to(cr, x0, cy - r0);
    cairo_line_to(cr, x1, cy - r1);
    cairo_line_to(cr, x1, cy + r1);
    cairo_line_to(cr, x0, cy + r0);
    cairo_close_path(cr);
  };
  // Sets a gradient across the cue, light above and dark below. It spans the butt's thickness for
  // every piece, so the light runs on evenly from tip to butt.
  auto shadeAcross = [&](const Color& col) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - buttR, 0, cy + buttR);
    const Color a = col.shade(0.35), b = col, d = col.shade(-0.45);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 0.4, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
    cairo_set_source(cr, p);
    // The canvas keeps its own reference, so the pattern may be released before the fill that uses
    // it.
    cairo_pattern_destroy(p);
  };
  // Tip and ferrule have fixed lengths while shaft and wrap follow the length: at 400 px they end
  // at x 232 and 360.
  const double tip = 5, ferrule = 14, shaftEnd = len * 0.58, wrapEnd = len * 0.9;
  outline(0, tip);
  shadeAcross(Color::hex(0x3F6FB0));  // chalked tip
  cairo_fill(cr);
  outline(tip, ferrule);
  shadeAcross(Color::hex(0xF4F1E8));
  cairo_fill(cr);
  outline(ferrule, shaftEnd);
  shadeAcross(Color::hex(0xE8CF9A));  // maple shaft
  cairo_fill(cr);
  outline(shaftEnd, shaftEnd + 4);
  shadeAcross(pal::gold);
  cairo_fill(cr);
  outline(shaftEnd + 4, wrapEnd);
  shadeAcross(pal::woodDark.shade(-0.2));  // dark butt
  cairo_fill(cr);
  // inlay points on the butt
  for (int i = 0; i < 3; ++i) {
    // Three wedges start at x 246, 264 and 282 for the 400 px cue, each 9 px long. Their height
    // follows the taper, so they grow slightly towards the butt.
    const double x = shaftEnd + 14 + i * 18;
    const double r = tipR + (buttR - tipR) * x / len;
    cairo_move_to(cr, x, cy - r * 0.7);
    cairo_line_to(cr, x + 9, cy);
    cairo_line_to(cr, x, cy + r * 0.7);
    cairo_close_path(cr);
    c.set(pal::cream.withAlpha(0.85));
    cairo_fill(cr);
  }
  outline(wrapEnd, len - 3);
  shadeAcross(Color::hex(0x1E1E1E));  // wrap
  cairo_fill(cr);
  outline(len - 3, len);
  shadeAcross(Color::hex(0x111111));
  cairo_fill(cr);
}

ImagePtr cuePic() {
  auto img = make(400, 14);
  Canvas c(*img);
  drawCue(c, 400, 14);
  return img;
}

ImagePtr guideBall() {
  auto img = make(64, 64);
  Canvas c(*img);
  c.fillCircle(32, 32, 30, Color(1, 1, 1, 0.18));
  // With a line of 3 px the ring reaches radius 31.5 and just stays within the 64 px picture.
  c.circle(32, 32, 30);
  c.set(Color(1, 1, 1, 0.85));
  cairo_set_line_width(c.cr(), 3);
  cairo_stroke(c.cr());
  c.fillCircle(32, 32, 3, Color(1, 1, 1, 0.85));
  return img;
}

ImagePtr guideLine(const Color& col) {
  // anchored at its right end; the far (left) end fades out
  auto img = make(90, 6);
  Canvas c(*img);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 90, 0);
  // All three stops carry the same colour and only the opacity changes: from clear at the far end
  // to 0.85 halfway and solid at the anchor.
  cairo_pattern_add_color_stop_rgba(p, 0, col.r, col.g, col.b, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.5, col.r, col.g, col.b, 0.85);
  cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, 1);
  c.roundRect(0, 1, 90, 4, 2);
  cairo_set_source(c.cr(), p);
  cairo_fill(c.cr());
  cairo_pattern_destroy(p);
  return img;
}

// --- announcements --------------------------------------------------------------------------------

ImagePtr display(const std::string& text, int w, int h, double px, const Color* top = nullptr,
                 const Color* bottom = nullptr) {
  auto img = make(w, h);
  Canvas c(*img);
  TextStyle st = displayText(px);
  st.maxWidth = w - 12;
  // A null pointer keeps the colour that displayText chose, so a caller may replace the top
  // colour, the bottom one, both or neither.
  if (top) st.fill = *top;
  if (bottom) st.fill2 = *bottom;
  drawText(c, text, w / 2.0, h / 2.0 - 2, st);
  return img;
}

ImagePtr continueBox(Lang lang) {
  // 320 x 150; the score labels end at x 300 on the rows y 59 (score) and y 18 (best), y up
  auto img = make(320, 150);
  Canvas c(*img);
  TextStyle head = displayText(34, lang);
  head.maxWidth = 300;
  drawText(c, word("continue_q", lang), 160, 38, head);
  for (int row = 0; row < 2; ++row) {
    // Turns the rows from the bottom into canvas rows: 59 becomes 91 and 18 becomes 132. The
    // backing boxes then cover y 73 to 109 and 114 to 150.
    const double y = 150 - (row == 0 ? 59 : 18);
    c.fillRoundRect(10, y - 18, 300, 36, 10, Color(0, 0, 0, 0.10));
    TextStyle st = buttonText(20, row == 0 ? pal::ink : pal::goldDark.shade(-0.3), lang, 120);
    st.shadowDy = 0;
    // The words start at the left so that the numbers, which end at x 300, have the right side of
    // the row.
    st.align = Align::Left;
    drawText(c, word(row == 0 ? "score" : "best", lang), 22, y, st);
  }
  return img;
}

ImagePtr bonusTarget(const Color& ring, const Color& core) {
  auto img = make(64, 64);
  Canvas c(*img);
  // Discs are stacked from large to small, so each one shows only as a ring around the next: the
  // coloured ring, for one, is visible between radius 21 and 27.
  c.fillCircle(32, 32, 31, Color(0, 0, 0, 0.25));
  c.fillCircle(32, 32, 29, ring.shade(-0.35));
  c.fillCircle(32, 32, 27, ring);
  c.fillCircle(32, 32, 21, pal::cream.withAlpha(0.95));
  c.fillCircle(32, 32, 17, core);
  c.radial(32, 32, 4, core.shade(0.35), 17, core.shade(-0.2));
  c.circle(32, 32, 17);
  cairo_fill(c.cr());
  const double dash[] = {5, 4};
  cairo_set_dash(c.cr(), dash, 2, 0);
  // The dashes run at radius 24, the middle of that visible ring.
  c.circle(32, 32, 24);
  c.set(ring.shade(-0.25));
  cairo_set_line_width(c.cr(), 1.5);
  cairo_stroke(c.cr());
  return img;
}

ImagePtr shine() {
  auto img = make(24, 24);
  Canvas c(*img);
  c.radial(12, 12, 0, Color(1, 1, 1, 0.8), 12, Color(1, 1, 1, 0));
  cairo_paint(c.cr());
  icon::star(c, 12, 12, 11.5, 2.4, 4, pal::white);
  return img;
}

// A light bulb: the hint button's icon.
void bulb(Canvas& c, double cx, double cy, double s, const Color& col) {
  cairo_t* cr = c.cr();
  // All measures are tenths of s. The bulb reaches from 4.5 units above cy to 5.3 below, so it
  // nearly fills the height s.
  const double u = s / 10;
  c.fillCircle(cx, cy - 1.2 * u, 3.3 * u, col);
  cairo_move_to(cr, cx - 2.2 * u, cy + 0.8 * u);
  cairo_line_to(cr, cx + 2.2 * u, cy + 0.8 * u);
  cairo_line_to(cr, cx + 1.5 * u, cy + 3.0 * u);
  cairo_line_to(cr, cx - 1.5 * u, cy + 3.0 * u);
  cairo_close_path(cr);
  c.set(col);
  cairo_fill(cr);
  c.fillRoundRect(cx - 1.5 * u, cy + 3.4 * u, 3.0 * u, 0.8 * u, 0.3 * u, col);
  c.fillRoundRect(cx - 1.1 * u, cy + 4.5 * u, 2.2 * u, 0.8 * u, 0.3 * u, col);
  // the glint
  c.fillCircle(cx - 1.2 * u, cy - 2.3 * u, 0.8 * u, pal::gold.shade(0.6));
}

}  // namespace

// Registers every picture of the play screen under its file name. Pictures with words in them that
// differ by language go through localised, whose function receives the language; the rest use
// picture.
void addGamePictures(Registry& r) {
  // right-hand controls
  r.picture("game/ui_pause.png", [] { return roundButton(64, pal::wood, icon::pause); });
  r.picture("game/ui_detail.png", [] { return roundButton(64, pal::green, icon::crosshair); });
  r.picture("game/ui_spin.png", [] { return roundButton(64, pal::red, icon::spin); });
  r.picture("game/ui_hint.png", [] { return roundButton(64, pal::goldDark, bulb); });
  for (int i = 0; i < 5; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "game/button_effect%03d.png", i);
    // i is captured by value, so each lambda keeps its own frame number after the loop has moved
    // on.
    r.picture(name, [i] { return glowFrame(i); });
  }
  r.picture("game/ui_power000.png", powerGauge);
  r.picture("game/ui_power001.png", powerKnob);
  r.picture("game/spin_ball.png", spinBall);
  r.picture("game/spin_point.png", spinPoint);

  // HUD
  r.picture("game/ui_info.png", infoPanel);
  r.picture("game/ui_text_1p.png", [] { return badge(44, 24, "1P", pal::green, 15); });
  r.picture("game/ui_text_2p.png", [] { return badge(44, 24, "2P", pal::red, 15); });
  r.picture("game/ui_win.png", [] { return badge(20, 20, "W", pal::green, 12); });
  r.picture("game/ui_lose.png", [] { return badge(20, 20, "L", pal::red, 12); });
  r.picture("game/ui_time000.png", timeFrame);
  r.picture("game/ui_time001.png", timeBar);
  r.picture("game/ball000.png", [] { return pointBall(pal::ballWhite, &pal::ballSpot); });
  r.picture("game/ball001.png", [] {
    // Static, because its address is handed on: the colour stays valid however long the pointer is
    // kept.
    static const Color dark = Color::hex(0x222222);
    return pointBall(pal::ballYellow, &dark);
  });
  r.picture("game/ui_life.png", lifePanel);
  // Should word return a temporary string, it still lives until the whole call is finished, so the
  // pointer is good for all of smallPanel.
  r.localised("game/ui_score.png", [](Lang l) { return smallPanel(160, word("score", l).c_str(), l); });
  r.localised("game/ui_best.png", [](Lang l) { return smallPanel(160, word("best", l).c_str(), l); });
  r.picture("game/hart000.png", [] { return heartPic(0); });
  r.picture("game/hart001.png", [] { return heartPic(1); });
  r.picture("game/hart002.png", [] { return heartPic(2); });
  for (int i = 0; i < 5; ++i) {
    // The names run from ping0 to ping4, and the number is the count of lit bars.
    char name[32];
    std::snprintf(name, sizeof name, "game/ping%d.png", i);
    r.picture(name, [i] { return pingPic(i); });
  }

  // balls, cue, guide line
  r.picture("game/ball0.png", ballShadow);
  r.picture("game/light.png", ballLight);
  r.picture("game/cue.png", cuePic);
  r.picture("game/guide_ball.png", guideBall);
  r.picture("game/guide_lineY.png", [] { return guideLine(pal::gold.shade(0.2)); });
  r.picture("game/guide_lineW.png", [] { return guideLine(pal::white); });

  // announcements and results
  static const Color redTop = Color::hex(0xFFB0A0), redBottom = pal::red;
  // These colours and the red pair above must be static: the lambdas below use their addresses
  // without capturing them, and may be called after this function has returned.
  static const Color greyTop = Color::hex(0xE4E8EC), greyBottom = Color::hex(0x8C96A0);
  r.picture("game/text_game.png", [] { return display("GAME", 340, 86, 64); });
  r.picture("game/text_start.png", [] { return display("START!", 340, 86, 64); });
  r.picture("game/text_over.png", [] { return display("OVER", 340, 86, 64); });
  r.picture("game/text_foul.png", [] { return display("FOUL", 300, 86, 64, &redTop, &redBottom); });
  r.picture("game/text_win.png", [] { return display("WIN", 320, 86, 70); });
  r.picture("game/text_lose.png", [] { return display("LOSE", 320, 86, 70, &greyTop, &greyBottom); });
  r.picture("game/text_1p.png", [] { return display("1P", 220, 86, 70); });
  r.picture("game/text_2p.png", [] { return display("2P", 220, 86, 70); });
  r.picture("game/text_you.png", [] { return display("YOU", 260, 86, 70); });
  r.picture("game/text_new.png", [] { return display("NEW RECORD!", 320, 56, 38, &redTop, &redBottom); });
  r.localised("game/share.png",
              [](Lang l) { return wordButton(120, 50, word("share", l), pal::green, pal::white, l, icon::share); });
  r.localised("game/continue.png", continueBox);

  // bonus targets
  r.picture("game/multiple_b.png", [] { return bonusTarget(pal::gold, pal::red); });
  r.picture("game/multiple_m.png", [] { return bonusTarget(Color::hex(0xC9D3DC), Color::hex(0x2F6DB5)); });
  r.picture("game/multiple_s.png", [] { return bonusTarget(Color::hex(0xD08A4E), pal::green); });
  r.picture("game/multiple_shine.png", shine);
}

}  // namespace assetgen
