// The terms text ("raw/agree_k.xml") as the agreement screen reads it: the property list, then
// its entries laid out as wrapped lines of text in the scrolling boxes. The input is the file.
// Only some of the entries are laid out (the first lines of each box) so that a run stays fast.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ScrollView.h"
#include "launch/AgreeScene.h"

namespace {

namespace fs = std::filesystem;

fs::path setUp() {
  fuzzsupport::quietLog();
  const fs::path root = fuzzsupport::scratchDir() / "res";
  fs::create_directories(root / "raw");
  engine::FileUtils::getInstance()->setResourceRoot(root.string());
  return root / "raw" / "agree_k.xml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = setUp();
  fuzzsupport::writeFile(file, data, size);
  auto* scene = new vantelo::AgreeScene();
  for (const auto& range : {std::pair<int, int>(0, 5), std::pair<int, int>(100, 102)}) {
    engine::ScrollView* view = engine::ScrollView::create(engine::Size(438, 258));
    view->retain();
    scene->fillTerms(view, range.first, range.second);  // checked by the sanitizers
    view->release();
  }
  scene->release();
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
