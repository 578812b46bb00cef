// The bitmap-font loader from arbitrary .fnt text, then a label laid out in the font. The input is
// the description, optionally followed by a NUL byte and the label's text (UTF-8). Pages are looked
// up beside the description, where the generated font's page picture is copied.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/LabelBMFont.h"

namespace {

namespace fs = std::filesystem;

fs::path setUp() {
  fuzzsupport::quietLog();
  const fs::path root = fuzzsupport::scratchDir() / "res";
  fs::create_directories(root / "fonts");
  const fs::path tree = fuzzsupport::resourceTree();
  std::error_code ec;
  if (!tree.empty()) fs::copy_file(tree / "fonts" / "num.png", root / "fonts" / "num.png", ec);
  engine::FileUtils::getInstance()->setResourceRoot(root.string());
  return root / "fonts" / "fuzz.fnt";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = setUp();
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t fntSize = nul ? static_cast<size_t>(nul - data) : size;
  const std::string text = nul ? std::string(reinterpret_cast<const char*>(nul) + 1, size - fntSize - 1)
                               : std::string("0123456789 x+-%,\n12 345 6789 012 34");
  fuzzsupport::writeFile(file, data, fntSize);

  engine::BMFontConfiguration::purgeCache();
  // The sanitizers are the check here: a glyph outside its page, a page that is not there, an
  // overflowing pen or line count all show up as a report.
  if (engine::LabelBMFont* label = engine::LabelBMFont::create(text, "fonts/fuzz.fnt")) {
    // Wrapping and every alignment walk the layout's other paths.
    label->setWidth(61);
    label->setAlignment(engine::TextHAlignment::Center);
    label->setAlignment(engine::TextHAlignment::Right);
  }
  engine::BMFontConfiguration::purgeCache();
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
