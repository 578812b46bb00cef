#pragma once
// The one look of the game: palette, button and panel shapes, icons.
#include <functional>
#include <string>

#include "Canvas.h"
#include "Registry.h"

namespace assetgen {

namespace pal {
const Color felt = Color::hex(0x1E7B4A);
const Color feltDark = Color::hex(0x125533);
const Color feltLight = Color::hex(0x2E9C62);
const Color wood = Color::hex(0x7B4A22);
const Color woodDark = Color::hex(0x4A2A10);
const Color woodLight = Color::hex(0xA86D38);
const Color gold = Color::hex(0xF2C14E);
const Color goldDark = Color::hex(0xA67C1B);
const Color cream = Color::hex(0xFFF4DC);
const Color creamDark = Color::hex(0xE6D2A8);
const Color ink = Color::hex(0x2B1A0E);
const Color red = Color::hex(0xCF3B2E);
const Color redDark = Color::hex(0x8A1E16);
const Color green = Color::hex(0x2F9E58);
const Color greenDark = Color::hex(0x1A6635);
const Color night = Color::hex(0x14211A);
const Color nightLight = Color::hex(0x22382C);
const Color white = Color::hex(0xFFFFFF);
const Color ballWhite = Color::hex(0xF7F5EE);
const Color ballYellow = Color::hex(0xF6C21C);
const Color ballRed = Color::hex(0xE8392E);
const Color ballDarkRed = Color::hex(0x8E1020);
const Color ballSpot = Color::hex(0xC8201A);
}  // namespace pal

// Draws a white (or coloured) icon centred at (cx, cy) within a square of the given size.
using IconFn = std::function<void(Canvas&, double cx, double cy, double size, const Color&)>;

namespace icon {
void back(Canvas&, double, double, double, const Color&);
void gear(Canvas&, double, double, double, const Color&);
void play(Canvas&, double, double, double, const Color&);
void share(Canvas&, double, double, double, const Color&);
void people(Canvas&, double, double, double, const Color&);
void grid(Canvas&, double, double, double, const Color&);
void gamepad(Canvas&, double, double, double, const Color&);
void trophy(Canvas&, double, double, double, const Color&);
void podium(Canvas&, double, double, double, const Color&);
void speaker(Canvas&, double, double, double, const Color&);
void speakerOff(Canvas&, double, double, double, const Color&);
void home(Canvas&, double, double, double, const Color&);
void retry(Canvas&, double, double, double, const Color&);
void pause(Canvas&, double, double, double, const Color&);
void crosshair(Canvas&, double, double, double, const Color&);
void spin(Canvas&, double, double, double, const Color&);
void check(Canvas&, double, double, double, const Color&);
void cross(Canvas&, double, double, double, const Color&);
void person(Canvas&, double, double, double, const Color&);
void exitDoor(Canvas&, double, double, double, const Color&);
void shield(Canvas&, double, double, double, const Color&);
void film(Canvas&, double, double, double, const Color&);
void star(Canvas&, double cx, double cy, double rOuter, double rInner, int points, const Color&);
void heart(Canvas&, double cx, double cy, double size);  // path only
}  // namespace icon

// Body of a flat button: a rounded face on a darker lip, as every button of the game is drawn.
void buttonBody(Canvas& c, double x, double y, double w, double h, double r, const Color& base);
// Height of the face of a button body of height h (the lip takes the rest).
double buttonFace(double h);

// A button picture with one word (or a short phrase) on it.
ImagePtr wordButton(int w, int h, const std::string& text, const Color& base, const Color& textColor, Lang lang,
                    const IconFn& icon = nullptr);
// A small square-ish button: the icon above, the words below.
ImagePtr stackedButton(int w, int h, const std::string& text, const Color& base, const Color& textColor, Lang lang,
                       const IconFn& icon);
// A 300 x 64 menu bar with an icon on the left.
ImagePtr barButton(const std::string& text, const IconFn& icon, const Color& base, Lang lang);
// A round button with an icon.
ImagePtr roundButton(int size, const Color& base, const IconFn& icon);
// The standard style of words on buttons.
TextStyle buttonText(double px, const Color& fill, Lang lang, double maxWidth);
// Display words (announcements): gold letters with a dark outline.
TextStyle displayText(double px, Lang lang = Lang::En);

// Dark translucent HUD panel with a thin gold rim.
void hudPanel(Canvas& c, double x, double y, double w, double h, double r);
// Cream message panel with a wooden rim.
void creamPanel(Canvas& c, double x, double y, double w, double h, double r, double rim);
// Fills the current path with the felt cloth colour and a soft light in the middle.
void feltFill(Canvas& c, double x, double y, double w, double h);
// A shaded ball seen from above (light from the upper left), optionally with its marking spot.
void ball2D(Canvas& c, double cx, double cy, double r, const Color& base, const Color* spot = nullptr);
// Wood grain in the rectangle (the picture's current clip applies).
void woodFill(Canvas& c, double x, double y, double w, double h, bool vertical, uint32_t seed);

}  // namespace assetgen
