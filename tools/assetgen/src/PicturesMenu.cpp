// Pictures of the title screen, the shared popups and buttons, and the maker's logo.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Registry.h"
#include "Style.h"
#include "Words.h"

namespace assetgen {

namespace {

// Each picture function below draws through a Canvas on the image made here and returns the shared
// pointer. Image cannot be copied, so the pointer is what gets passed around.
ImagePtr make(int w, int h) { return std::make_shared<Image>(w, h); }

ImagePtr popupPanel() {
  // nine-slice source: corners and rim stay inside the 21-pixel border, the centre is plain cream
  auto img = make(48, 48);
  Canvas c(*img);
  // Keeping 21 pixels at each side of 48 leaves a middle of 48 - 2 * 21 = 6 pixels for stretching.
  // A larger radius or rim has to stay within those 21 pixels, or it would be stretched along with
  // the middle.
  creamPanel(c, 0, 0, 48, 48, 16, 5);
  return img;
}

ImagePtr titleLogo() {
  auto img = make(360, 180);
  Canvas c(*img);
  // three balls behind the name
  const Color spotRed = pal::ballSpot;
  ball2D(c, 250, 46, 26, pal::ballRed);
  ball2D(c, 296, 62, 22, pal::ballYellow);
  // White comes after red because the two overlap: their centres are about 40.5 pixels apart,
  // while the radii add up to 26 + 18 = 44. Swapping the calls would put red in front.
  ball2D(c, 212, 60, 18, pal::ballWhite, &spotRed);
  TextStyle name = displayText(62);
  name.letterSpacing = 1;
  // The font shrinks until the name is at most 350 pixels wide, which keeps it inside the
  // 360-pixel picture.
  name.maxWidth = 350;
  drawText(c, "Ferrolin", 180, 104, name);
  // "CAROM" on a wooden ribbon
  c.softShadow(70, 138, 220, 34, 10, 3, 0.35);
  c.fillRoundRect(70, 136, 220, 34, 10, pal::woodDark);
  // The lighter face is inset by 2 pixels on every side, so the dark shape beneath shows as a rim.
  c.fillRoundRect(72, 138, 216, 30, 9, pal::wood);
  // The half-pixel position makes the 1-pixel line fill whole pixels (74 to 75 at the left)
  // instead of blurring over two. It runs 2 pixels inside the lighter face all round.
  c.strokeRoundRect(74.5, 140.5, 211, 25, 7.5, pal::gold.withAlpha(0.8), 1);
  TextStyle sub = buttonText(22, pal::cream, Lang::En, 200);
  sub.letterSpacing = 8;
  drawText(c, "CAROM", 182, 153, sub);
  return img;
}

// Pass 3 or 4 only. The fourth ball is drawn for exactly 4, but the words fall back to the
// four-ball ones for anything other than 3, so another number would give a card whose picture and
// text disagree.
ImagePtr selectCard(int balls, Lang lang) {
  // 150 x 140 choice card: a little table with the rack and the name of the game
  auto img = make(150, 140);
  Canvas c(*img);
  c.softShadow(3, 4, 144, 132, 14, 3, 0.35);
  buttonBody(c, 2, 2, 146, 134, 14, pal::cream);
  // mini table
  c.fillRoundRect(14, 12, 122, 64, 8, pal::wood);
  // The cloth is 7 pixels in from the wood on every side (21 - 14 and 19 - 12), which leaves the
  // rail visible. This rectangle and the one given to feltFill must stay the same.
  cairo_rectangle(c.cr(), 21, 19, 108, 50);
  feltFill(c, 21, 19, 108, 50);
  const Color spotRed = pal::ballSpot;
  const Color dark = Color::hex(0x222222);
  ball2D(c, 50, 44, 8, pal::ballWhite, &spotRed);
  ball2D(c, 100, 34, 8, pal::ballYellow, &dark);
  ball2D(c, 80, 56, 8, pal::ballRed);
  if (balls == 4) ball2D(c, 66, 30, 8, pal::ballDarkRed);
  TextStyle st = buttonText(22, pal::ink, lang, 132);
  // A text shadow is left out only when both offsets are 0; shadowDx stays as buttonText set it.
  st.shadowDy = 0;
  drawText(c, word(balls == 3 ? "three_ball" : "four_ball", lang), 75, 94, st);
  TextStyle sub = buttonText(12, pal::woodDark, lang, 132);
  sub.shadowDy = 0;
  sub.bold = false;
  drawText(c, word(balls == 3 ? "three_rule" : "four_rule", lang), 75, 116, sub);
  return img;
}

ImagePtr sidePanel() {
  // 349 x 620, slides in from the right edge; its buttons sit at x 170
  auto img = make(349, 620);
  Canvas c(*img);
  // The shape is 380 wide on a 349-pixel picture on purpose: its right-hand corners begin at 380 -
  // 22 = 358, outside the image, so only the left corners look round and the right edge is cut
  // straight.
  c.roundRect(0, 0, 380, 620, 22);
  c.vgradient(0, pal::woodLight, 620, pal::woodDark);
  cairo_fill(c.cr());
  c.save();
  // cairo_fill has used up the path, so the outline is built again for the clip. A clip can only
  // be narrowed, never widened, which is why it sits between save and restore.
  c.roundRect(0, 0, 380, 620, 22);
  cairo_clip(c.cr());
  woodFill(c, 0, 0, 349, 620, true, 71);
  c.restore();
  // The cloth also runs off the right edge, to x 372, with its right corners out of sight.
  c.roundRect(12, 12, 360, 596, 14);
  feltFill(c, 12, 12, 360, 596);
  // Grain covers just the visible cloth, as 12 + 337 = 349. It changes pixels already drawn, so
  // the header mark and line, which lie in this area, must come later to stay free of it.
  addGrain(*img, 0.018, 73, 12, 12, 337, 596);
  // handle on the left edge
  c.fillRoundRect(3, 270, 5, 80, 2.5, pal::gold.withAlpha(0.7));
  // header: the game-service mark
  c.fillCircle(170, 44, 24, Color(0, 0, 0, 0.25));
  icon::gamepad(c, 170, 44, 40, pal::cream);
  // The line spans x 40 to 300, so its middle is 170, the same axis as the mark and the panel's
  // buttons.
  c.fillRoundRect(40, 78, 260, 2, 1, pal::gold.withAlpha(0.6));
  return img;
}

ImagePtr makerLogo() {
  auto img = make(360, 200);
  Canvas c(*img);
  // emblem: a white ball with a red spot inside a gold ring
  c.fillCircle(180, 66, 46, pal::goldDark);
  // The discs are stacked from large to small, so each covers the middle of the one before: radii
  // 46, 42 and 36 leave a dark gold ring of 4 pixels and a gold ring of 6, and the ball of radius
  // 24 leaves 12 pixels of felt.
  c.fillCircle(180, 66, 42, pal::gold);
  c.fillCircle(180, 66, 36, pal::felt);
  const Color spotRed = pal::ballSpot;
  ball2D(c, 180, 66, 24, pal::ballWhite, &spotRed);
  TextStyle st;
  st.px = 40;
  st.fill = pal::ink;
  st.letterSpacing = 6;
  drawText(c, "QUANDOR", 180, 142, st);
  TextStyle sub;
  sub.px = 14;
  sub.bold = false;
  sub.fill = pal::woodLight.shade(-0.2);
  sub.letterSpacing = 9;
  drawText(c, "GAMES", 180, 178, sub);
  return img;
}

// 200 x 120 picture of a rule for the help page: a little table, the balls, and the way of the
// cue ball in a dashed line (a cross where it must not go).
ImagePtr helpRule(int balls) {
  // Any number other than 3 gives the four-ball picture. In both cases the lines are drawn before
  // the balls, so the balls cover the points where the lines meet them.
  auto img = make(200, 120);
  Canvas c(*img);
  c.fillRoundRect(6, 6, 188, 108, 10, pal::wood);
  cairo_rectangle(c.cr(), 16, 16, 168, 88);
  feltFill(c, 16, 16, 168, 88);
  cairo_t* cr = c.cr();
  // Strokes a dashed line through the points in order. It needs at least one point, since
  // points[0] is read without a check.
  auto path = [&](const std::vector<std::pair<double, double>>& points, const Color& colour, double alpha) {
    c.set(colour.withAlpha(alpha));
    cairo_set_line_width(cr, 2.0);
    const double dash[] = {5.0, 4.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
    cairo_stroke(cr);
    // The dash pattern stays set on the context, so it is cleared here; otherwise the cross
    // further down would come out dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
  };
  const Color spotRed = pal::ballSpot;
  const Color dark = Color::hex(0x222222);
  if (balls == 3) {
    // White strikes the red, then touches three cushions before it reaches the yellow.
    path({{40, 84}, {78, 62}, {112, 16}, {184, 52}, {150, 104}, {126, 82}}, pal::cream, 0.9);
    // These three points are corners of the path and lie exactly on the cloth's edges: y 16 is the
    // top, x 184 = 16 + 168 the right and y 104 = 16 + 88 the bottom. Moving one means changing
    // the path as well.
    for (const auto& touch : {std::make_pair(112.0, 16.0), std::make_pair(184.0, 52.0), std::make_pair(150.0, 104.0)})
      c.fillCircle(touch.first, touch.second, 4, pal::gold);
    ball2D(c, 78, 62, 7, pal::ballRed);
    ball2D(c, 126, 82, 7, pal::ballYellow, &dark);
  } else {
    // White strikes both reds; the way to the opponent's yellow ball is crossed out.
    path({{40, 84}, {86, 58}, {144, 40}}, pal::cream, 0.9);
    // The forbidden way starts at the first red ball and stops just short of the yellow one: (140,
    // 86) is about 10.8 pixels from its centre at (150, 90), and its radius is 7.
    path({{86, 58}, {140, 86}}, pal::red, 0.7);
    ball2D(c, 86, 58, 7, pal::ballRed);
    ball2D(c, 144, 40, 7, pal::ballDarkRed);
    ball2D(c, 150, 90, 7, pal::ballYellow, &dark);
    c.set(pal::red);
    cairo_set_line_width(cr, 3.0);
    // Two separate strokes in one path, 12 pixels each way around (123, 72).
    cairo_move_to(cr, 117, 66);
    cairo_line_to(cr, 129, 78);
    cairo_move_to(cr, 129, 66);
    cairo_line_to(cr, 117, 78);
    cairo_stroke(cr);
  }
  ball2D(c, 40, 84, 7, pal::ballWhite, &spotRed);
  return img;
}

// A button face without words: the words are the game's own labels, in every language.
ImagePtr plainButton(int w, int h, const Color& base) {
  auto img = make(w, h);
  Canvas c(*img);
  // The corner radius is 30% of the height but never above 12. A height of 40 just reaches the
  // limit, while 30 would give 9.
  buttonBody(c, 0, 0, w, h, std::min(12.0, h * 0.3), base);
  return img;
}

// The tick box of a choice: empty, or ticked.
ImagePtr tickBox(bool ticked) {
  auto img = make(30, 30);
  Canvas c(*img);
  c.fillRoundRect(1, 1, 28, 28, 6, pal::cream);
  // A 2-pixel line centred on this rectangle reaches 1 pixel outwards, so its outer edge falls on
  // the edge of the cream box at 1 and 29.
  c.strokeRoundRect(2, 2, 26, 26, 5, pal::woodDark, 2);
  if (ticked) icon::check(c, 15, 15, 26, pal::green);
  return img;
}

}  // namespace

// Only names and drawing functions are handed over here. Pictures with words go through localised,
// whose function receives the language and uses it both to look up the word and to build the
// button.
void addMenuPictures(Registry& r) {
  // shared
  r.picture("common/popup.png", popupPanel);
  r.picture("common/popup_close.png", [] { return roundButton(44, pal::red, icon::cross); });
  r.picture("common/main_back.png", [] { return roundButton(64, pal::wood, icon::back); });
  r.localised("common/button_yes.png",
              [](Lang l) { return wordButton(124, 56, word("yes", l), pal::green, pal::white, l); });
  r.localised("common/button_no.png",
              [](Lang l) { return wordButton(124, 56, word("no", l), pal::red, pal::white, l); });
  // Gold buttons with words take ink where the green, red and wooden ones take white.
  r.localised("common/button_done.png",
              [](Lang l) { return wordButton(124, 56, word("ok", l), pal::gold, pal::ink, l); });
  r.localised("common/bar_menu.png", [](Lang l) { return barButton(word("menu", l), icon::home, pal::wood, l); });
  r.localised("common/bar_retry.png", [](Lang l) { return barButton(word("retry", l), icon::retry, pal::wood, l); });
  r.localised("common/bar_continue.png",
              [](Lang l) { return barButton(word("continue", l), icon::play, pal::green, l); });

  // title
  r.picture("title/title.png", titleLogo);
  r.localised("title/main_single.png",
              [](Lang l) { return wordButton(300, 76, word("single", l), pal::green, pal::white, l, icon::person); });
  r.localised("title/main_two.png",
              [](Lang l) { return wordButton(300, 76, word("two", l), pal::wood, pal::white, l, icon::people); });
  r.localised("title/main_multi.png",
              [](Lang l) { return wordButton(300, 76, word("multi", l), pal::red, pal::white, l, icon::gamepad); });
  r.localised("title/achieve.png", [](Lang l) {
    return stackedButton(140, 64, word("achievements", l), pal::wood, pal::white, l, icon::trophy);
  });
  r.localised("title/leader.png", [](Lang l) {
    return stackedButton(140, 64, word("ranking", l), pal::wood, pal::white, l, icon::podium);
  });
  r.localised("title/moregames.png",
              [](Lang l) { return stackedButton(140, 64, word("more_games", l), pal::gold, pal::ink, l, icon::grid); });
  r.localised("title/sub_signin000.png",
              [](Lang l) { return wordButton(260, 64, word("sign_in", l), pal::green, pal::white, l, icon::person); });
  r.localised("title/sub_signout000.png", [](Lang l) {
    return wordButton(260, 64, word("sign_out", l), pal::wood, pal::white, l, icon::exitDoor);
  });
  // The sub_ versions repeat the title buttons at 280 pixels instead of 300; centred at x 170 they
  // would span 30 to 310 on the 349-pixel side panel.
  r.localised("title/sub_multi.png",
              [](Lang l) { return wordButton(280, 76, word("multi", l), pal::red, pal::white, l, icon::gamepad); });
  r.localised("title/sub_achieve.png", [](Lang l) {
    return wordButton(280, 76, word("achievements", l), pal::wood, pal::white, l, icon::trophy);
  });
  r.localised("title/sub_leader.png",
              [](Lang l) { return wordButton(280, 76, word("ranking", l), pal::wood, pal::white, l, icon::podium); });
  r.localised("title/bar_soundon.png",
              [](Lang l) { return barButton(word("sound_on", l), icon::speaker, pal::green, l); });
  r.localised("title/bar_soundoff.png",
              [](Lang l) { return barButton(word("sound_off", l), icon::speakerOff, Color::hex(0x6B6B6B), l); });
  r.localised("title/more_quit.png",
              [](Lang l) { return wordButton(124, 56, word("more", l), pal::gold, pal::ink, l); });
  r.picture("help/rule_3ball.png", [] { return helpRule(3); });
  r.picture("help/rule_4ball.png", [] { return helpRule(4); });
  r.localised("title/select_3ball.png", [](Lang l) { return selectCard(3, l); });
  r.localised("title/select_4ball.png", [](Lang l) { return selectCard(4, l); });
  r.picture("title/select_cpu.png", [] { return plainButton(360, 40, pal::wood); });
  r.picture("title/select_level.png", [] { return plainButton(112, 40, pal::green); });
  // The number at the end of the name follows the state: 000 is the empty box, 001 the ticked one.
  r.picture("title/select_tick000.png", [] { return tickBox(false); });
  r.picture("title/select_tick001.png", [] { return tickBox(true); });
  r.picture("title/sub_bg.png", sidePanel);
  r.picture("title/main_option.png", [] { return roundButton(64, pal::wood, icon::gear); });
  r.picture("title/more_btn.png", [] { return roundButton(56, pal::gold, icon::grid); });
  r.picture("title/main_share.png", [] { return roundButton(56, pal::green, icon::share); });
  r.picture("title/facebook_btn.png", [] { return roundButton(56, pal::green, icon::people); });
  r.picture("title/youtube_btn.png", [] { return roundButton(56, pal::red, icon::film); });
  r.picture("title/main_control.png", [] { return roundButton(56, pal::wood, icon::gamepad); });

  r.picture("logo/logo_m.png", makerLogo);
}

}  // namespace assetgen
