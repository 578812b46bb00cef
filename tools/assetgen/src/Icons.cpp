// The program's icon for desktops: the title's three balls on a little table, in the wood, felt
// and ball colours of the game's pictures. One drawing on a 512-unit square, scaled to each size;
// below 48 pixels the wood grain, the rim line and the shadows are left out (they would only blur).
#include "Icons.h"

#include <cmath>

#include "Encode.h"
#include "Style.h"
#include "Tree.h"

namespace assetgen {

namespace {

void drawIcon(Canvas& c, int size) {
  cairo_t* cr = c.cr();
  const bool small = size < 48;
  const double k = size / 512.0;
  cairo_scale(cr, k, k);

  // The table: a wooden frame with rounded corners around the cloth. Small icons take a wider
  // frame and cloth, so that both still read at 16 pixels.
  const double edge = small ? 8 : 20, outerR = small ? 72 : 96;
  const double rail = small ? 64 : 58, innerR = small ? 24 : 48;
  const double outer = 512 - 2 * edge;
  if (!small) c.softShadow(edge, edge + 6, outer, outer, outerR, 8, 0.35);
  c.roundRect(edge, edge, outer, outer, outerR);
  c.vgradient(edge, pal::woodLight, 512 - edge, pal::woodDark);
  cairo_fill(cr);
  if (!small) {
    c.save();
    c.roundRect(edge + 8, edge + 8, outer - 16, outer - 16, outerR - 8);
    cairo_clip(cr);
    woodFill(c, edge, edge, outer, outer, false, 91);
    c.restore();
  }
  const double cloth = edge + rail, clothW = 512 - 2 * cloth;
  c.roundRect(cloth, cloth, clothW, clothW, innerR);
  feltFill(c, cloth, cloth, clothW, clothW);
  if (!small)
    c.strokeRoundRect(cloth + 10, cloth + 10, clothW - 20, clothW - 20, innerR - 8, pal::gold.withAlpha(0.55), 4);

  // The balls of the 3-ball game as the title shows them: white with its spot, yellow and red.
  const Color spotRed = pal::ballSpot;
  const double r = small ? 84 : 78;
  if (small) {
    c.fillCircle(330, 180, r, pal::ballYellow);
    c.fillCircle(340, 350, r, pal::ballRed);
    c.fillCircle(172, 300, r, pal::ballWhite);
    c.fillCircle(172 + r * 0.32, 300 + r * 0.18, r * 0.22, spotRed);
  } else {
    ball2D(c, 322, 190, r, pal::ballYellow);
    ball2D(c, 334, 342, r, pal::ballRed);
    ball2D(c, 184, 296, r, pal::ballWhite, &spotRed);
  }
}

}  // namespace

const std::vector<int>& iconSizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
  return sizes;
}

ImagePtr drawIcon(int size) {
  auto img = std::make_shared<Image>(size, size);
  Canvas c(*img);
  drawIcon(c, size);
  return img;
}

void writeIcons(const std::filesystem::path& dir, const std::string& name) {
  Tree tree(dir);
  for (int size : iconSizes()) {
    const std::string n = std::to_string(size);
    tree.write("hicolor/" + n + "x" + n + "/apps/" + name + ".png", encodePng(*drawIcon(size)));
  }
}

}  // namespace assetgen
