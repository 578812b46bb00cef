// Pictures of the privacy-consent popups and the terms-agreement check boxes.
#include <sstream>
#include <vector>

#include "Registry.h"
#include "Style.h"
#include "Words.h"

namespace assetgen {

namespace {

ImagePtr make(int w, int h) { return std::make_shared<Image>(w, h); }

ImagePtr board() {
  // 450 x 460; the title sits at y 412 and the buttons at y 88 (from the bottom)
  auto img = make(450, 460);
  Canvas c(*img);
  creamPanel(c, 0, 0, 450, 460, 22, 7);
  // header band behind the title
  c.fillRoundRect(14, 14, 422, 68, 14, pal::felt);
  // A strip with square corners over the last 6 px of the band, from y 76 to 82, which gives the
  // header a straight dark lower edge.
  c.fillRoundRect(14, 76, 422, 6, 0, pal::feltDark);
  return img;
}

ImagePtr heading(const std::string& text) {
  auto img = make(340, 50);
  Canvas c(*img);
  TextStyle st = buttonText(28, pal::cream, Lang::En, 320);
  drawText(c, text, 170, 25, st);
  return img;
}

// Draws up to a handful of lines as one block centred in the 400 x 180 picture. The line breaks
// are the caller's: text is not wrapped here.
ImagePtr paragraph(const std::vector<std::string>& lines) {
  auto img = make(400, 180);
  Canvas c(*img);
  TextStyle st;
  st.px = 17;
  st.bold = false;
  st.fill = pal::ink;
  st.maxWidth = 396;
  const double lh = 24;
  // Centres the block on y 90 whatever the number of lines: five lines start at 42 and end at 138,
  // four run from 54 to 126.
  const double y0 = 90 - lh * (lines.size() - 1) / 2.0;
  for (size_t i = 0; i < lines.size(); ++i) drawText(c, lines[i], 200, y0 + i * lh, st);
  return img;
}

ImagePtr learnMore() {
  auto img = make(120, 30);
  Canvas c(*img);
  TextStyle st;
  st.px = 15;
  st.fill = pal::goldDark.shade(-0.35);
  // drawText returns the width of the text, which the underline needs, so the words have to be
  // drawn first. Starting at 60 - w / 2 keeps the line centred under them.
  const double w = drawText(c, "Learn more", 60, 14, st);
  c.fillRoundRect(60 - w / 2, 23, w, 1.5, 0.5, st.fill);
  return img;
}

ImagePtr checkBox(bool korean) {
  // 320 x 36: the box is centred on (13, 17) from the bottom left, the words follow it
  auto img = make(320, 36);
  Canvas c(*img);
  // The layout counts from the bottom and the canvas from the top, so 17 becomes 19.
  const double cy = 36 - 17;
  // The dark square is 26 px wide and the white one 22, which leaves a 2 px frame.
  c.fillRoundRect(0, cy - 13, 26, 26, 5, pal::woodDark);
  c.fillRoundRect(2, cy - 11, 22, 22, 4, pal::white);
  // The agreement screen is dark behind its two boxes: the words are light.
  TextStyle st = buttonText(17, pal::cream, korean ? Lang::Kor : Lang::En, 280);
  st.shadowDy = 0;
  st.align = Align::Left;
  drawText(c, korean ? "위 내용에 동의합니다" : "I agree to the terms above", 36, cy, st);
  return img;
}

// The tick alone on a clear ground, in a picture of the same 26 x 26 px as the box in checkBox, so
// it can be laid over it.
ImagePtr checkMark() {
  auto img = make(26, 26);
  Canvas c(*img);
  icon::check(c, 13, 13, 22, pal::green.shade(-0.2));
  return img;
}

}  // namespace

// Ties each file name to the function that draws it. Functions without parameters are handed over
// directly; the others are wrapped in lambdas that supply the text, size and colours.
void addConsentPictures(Registry& r) {
  r.picture("gdpr/board.webp", board);
  r.picture("gdpr/bt_close.webp", [] { return roundButton(44, pal::red, icon::cross); });
  r.picture("gdpr/title_gdpr.webp", [] { return heading("Your Privacy"); });
  r.picture("gdpr/title_notice.webp", [] { return heading("Notice"); });
  r.picture("gdpr/content_gdpr.webp", [] {
    return paragraph({"We and our partners use your device's", "advertising identifier to show ads that suit",
                      "you and to learn how the game is played.", "You can change your choice at any time",
                      "in Options."});
  });
  r.picture("gdpr/content_notice.webp", [] {
    return paragraph({"If you withdraw your consent,", "the game will close now.", "You will be asked again",
                      "the next time you start it."});
  });
  r.picture("gdpr/learnmore.webp", learnMore);
  r.picture("gdpr/bt_agree_a.webp",
            [] { return wordButton(260, 60, "I AGREE", pal::green, pal::white, Lang::En, icon::check); });
  r.picture("gdpr/bt_agree_b.webp",
            [] { return wordButton(190, 58, "KEEP", pal::green, pal::white, Lang::En, icon::check); });
  r.picture("gdpr/bt_disagree.webp", [] { return wordButton(190, 58, "WITHDRAW", pal::red, pal::white, Lang::En); });
  r.picture("gdpr/bt_yes.webp", [] { return wordButton(190, 58, "YES", pal::red, pal::white, Lang::En); });
  r.picture("gdpr/bt_no.webp", [] { return wordButton(190, 58, "NO", pal::green, pal::white, Lang::En); });
  r.picture("gdpr/bt_option_gdpr.webp",
            [] { return wordButton(300, 60, "PRIVACY", pal::wood, pal::white, Lang::En, icon::shield); });
  r.picture("agree/notice_check_00.png", [] { return checkBox(true); });
  r.picture("agree/notice_check_01.png", checkMark);
}

}  // namespace assetgen
