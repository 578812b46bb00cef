#pragma once
// The program's icon at the sizes of a desktop icon theme.
#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// 16 to 512 pixels, the sizes desktops look for in the hicolor theme.
const std::vector<int>& iconSizes();
ImagePtr drawIcon(int size);
// DIR/hicolor/NxN/apps/NAME.png for every size (a file is rewritten only when its bytes change).
void writeIcons(const std::filesystem::path& dir, const std::string& name);

}  // namespace assetgen
