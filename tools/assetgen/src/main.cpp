// assetgen: writes the game's resource tree.
//
//   assetgen --out DIR [--copy-from DIR] [--manifest FILE] [--jobs N] [--force]
//            [--icons DIR [--icon-name NAME]]
//
// --copy-from copies the hand-written resources into the tree first (only files whose bytes
// differ). Every picture, the bitmap font, the ball model and the effect files named by
// raw/SoundEffects.plist are then drawn, followed by contact_sheet.png. A stamp of the inputs lets
// a repeated run skip the drawing. With --manifest the run fails when an entry does not resolve
// through the game's search paths for every language. --icons writes the program's desktop icon
// at every size of the hicolor theme into DIR/hicolor/NxN/apps/NAME.png.
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "Canvas.h"
#include "Encode.h"
#include "Icons.h"
#include "Registry.h"
#include "SoundList.h"
#include "Tree.h"
#include "app/ResourceLayout.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Settings from the command line. An empty path means the option was not given, and jobs = 0 lets
// main choose the thread count.
struct Options {
  fs::path out, copyFrom, manifest, icons;
  std::string iconName = "ferrolin";
  unsigned jobs = 0;
  bool force = false;
  // Developer aid: a separate sheet of the pictures whose path starts with a prefix, enlarged.
  std::string previewPrefix;
  // The preview is made only when this and the prefix are both set, and only in a run that draws.
  fs::path previewOut;
  double previewScale = 3;
};

// Exits with 2 for a bad command line; failures later in the run give 1.
[[noreturn]] void usage(const char* msg) {
  std::fprintf(stderr,
               "assetgen: %s\nusage: assetgen --out DIR [--copy-from DIR] [--manifest FILE] [--jobs N] [--force]\n"
               "                [--icons DIR [--icon-name NAME]]\n",
               msg);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop does not take it for an option. A value starting with
    // dashes is accepted as it stands.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(("missing value for " + a).c_str());
      return argv[++i];
    };
    if (a == "--out")
      o.out = value();
    else if (a == "--copy-from")
      o.copyFrom = value();
    else if (a == "--manifest")
      o.manifest = value();
    else if (a == "--jobs")
      o.jobs = unsigned(std::max(1, std::atoi(value().c_str())));
    else if (a == "--force")
      o.force = true;
    else if (a == "--icons")
      o.icons = value();
    else if (a == "--icon-name")
      o.iconName = value();
    else if (a == "--preview")
      o.previewPrefix = value();
    else if (a == "--preview-out")
      o.previewOut = value();
    else if (a == "--preview-scale")
      o.previewScale = std::atof(value().c_str());
    else
      usage(("unknown argument " + a).c_str());
  }
  if (o.out.empty()) usage("--out is required");
  // The name becomes a single file name, so a slash or a leading dot is refused.
  if (o.iconName.empty() || o.iconName[0] == '.' || o.iconName.find('/') != std::string::npos)
    usage("--icon-name wants a file name");
  return o;
}

// Copies the regular files below from to the same relative paths in the tree. Files whose own name
// starts with a dot are skipped; the names of their parent directories are not looked at.
void copyTree(const fs::path& from, Tree& tree) {
  if (!fs::is_directory(from)) throw std::runtime_error("not a directory: " + from.string());
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(from))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  // Directory iteration has no fixed order; sorting makes each run write in the same one.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) tree.write(fs::relative(p, from).generic_string(), readFile(p));
}

// FNV-1a step over n bytes. Passing the previous result in as h chains several pieces into one
// hash.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Hashes what decides whether to redraw: the program itself, the manifest's content and the sound
// catalogue. The result is 16 hex digits.
std::string stampOf(const Options& o, const Catalogue& cat) {
  uint64_t h = 1469598103934665603ull;
  // On Linux this path leads to the running executable, so a build with changed drawing code gives
  // a new stamp.
  const std::vector<uint8_t> self = readFile("/proc/self/exe");
  h = fnv(h, self.data(), self.size());
  if (!o.manifest.empty()) {
    const std::vector<uint8_t> m = readFile(o.manifest);
    h = fnv(h, m.data(), m.size());
  }
  for (const auto& [k, v] : cat) {
    // The extra byte is the string's terminating zero. It separates the fields, so that "ab", "c"
    // and "a", "bc" do not feed in the same bytes.
    h = fnv(h, k.data(), k.size() + 1);
    h = fnv(h, v.data(), v.size() + 1);
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// One finished picture for the contact sheet. The image stays null in the slots of tasks that run
// a file job.
struct Drawn {
  std::string path;  // as written, relative to the root
  ImagePtr image;
};

// Runs fn(i) for i in [0, n) on a few threads; the first failure is rethrown.
template <class Fn>
void parallelFor(size_t n, unsigned jobs, Fn fn) {
  std::atomic<size_t> next{0};
  std::mutex errMutex;
  std::exception_ptr err;
  auto worker = [&] {
    for (;;) {
      // The atomic increment hands each index to one thread only, and a slow item does not hold up
      // the others.
      const size_t i = next++;
      if (i >= n) return;
      try {
        fn(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(errMutex);
        if (!err) err = std::current_exception();
        // Makes the workers stop at their next fetch; calls already running are finished first.
        next = n;
      }
    }
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: jobs = 4 starts three threads.
  for (unsigned t = 1; t < jobs; ++t) pool.emplace_back(worker);
  worker();
  // The workers refer to local variables here, so they must have ended before the error is
  // rethrown or the function returns.
  for (auto& t : pool) t.join();
  if (err) std::rethrow_exception(err);
}

// Every picture on one page with its path under it, for a quick look at the whole set.
ImagePtr contactSheet(const std::vector<Drawn>& drawn, double maxScale = 1.0, int fit = 180, int pageW = 1800) {
  const int pad = 10, labelH = 26;
  struct Cell {
    int x, y, w, h, tw, th;
    double scale;
  };
  std::vector<Cell> cells;
  int x = pad, y = pad, rowH = 0;
  TextStyle label;
  label.px = 10;
  label.bold = false;
  label.fill = Color(0.1, 0.1, 0.1);
  for (const Drawn& d : drawn) {
    // Brings the longer side down to fit, but never scales above maxScale: 600 x 300 with fit 180
    // gets 0.3 and becomes 180 x 90. The lower bound of 1 below keeps very thin pictures from
    // vanishing.
    const double s = std::min(maxScale, double(fit) / std::max(d.image->width(), d.image->height()));
    const int tw = std::max(1, int(std::lround(d.image->width() * s)));
    const int th = std::max(1, int(std::lround(d.image->height() * s)));
    double lw = 0;
    measureText(d.path, label, &lw, nullptr);
    // The cell is as wide as the picture or its path, whichever is wider, so neighbouring labels
    // do not run together.
    const int w = std::max(tw, int(lw) + 4) + pad;
    const int h = th + labelH;
    // A cell that would cross the right margin opens a new row, placed below the tallest cell of
    // the row before.
    if (x + w > pageW - pad) {
      x = pad;
      y += rowH + pad;
      rowH = 0;
    }
    cells.push_back({x, y, w, h, tw, th, s});
    x += w + pad;
    rowH = std::max(rowH, h);
  }
  // The page height is known only after the whole layout, hence the separate drawing pass. y is
  // still the top of the last row, so its height is added; with no pictures the page is 20 pixels
  // high.
  const int pageH = y + rowH + pad;
  auto sheet = std::make_shared<Image>(pageW, pageH);
  Canvas c(*sheet);
  c.set(Color(0.93, 0.93, 0.91));
  cairo_paint(c.cr());
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Cell& cell = cells[i];
    const int tx = cell.x + (cell.w - cell.tw) / 2;
    // checkerboard behind the picture shows where it is transparent
    for (int cy = 0; cy < cell.th; cy += 8)
      for (int cx = 0; cx < cell.tw; cx += 8) {
        c.set(((cx / 8 + cy / 8) % 2) ? Color(0.80, 0.80, 0.80) : Color(0.98, 0.98, 0.98));
        // The squares at the right and lower edges are cut to the picture's size.
        cairo_rectangle(c.cr(), tx + cx, cell.y + cy, std::min(8, cell.tw - cx), std::min(8, cell.th - cy));
        cairo_fill(c.cr());
      }
    cairo_save(c.cr());
    // Translating before scaling keeps the offset in page pixels; the other way round it would be
    // scaled as well.
    cairo_translate(c.cr(), tx, cell.y);
    cairo_scale(c.cr(), cell.scale, cell.scale);
    cairo_set_source_surface(c.cr(), drawn[i].image->surface(), 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(c.cr()), CAIRO_FILTER_GOOD);
    cairo_paint(c.cr());
    cairo_restore(c.cr());
    // A fresh copy per picture, because colour and size are changed below for the dimensions line.
    TextStyle st = label;
    drawText(c, drawn[i].path, cell.x + cell.w / 2.0, cell.y + cell.th + 8, st);
    char size[32];
    std::snprintf(size, sizeof size, "%d x %d", drawn[i].image->width(), drawn[i].image->height());
    st.fill = Color(0.45, 0.45, 0.45);
    st.px = 9;
    drawText(c, size, cell.x + cell.w / 2.0, cell.y + cell.th + 20, st);
  }
  return sheet;
}

// Returns one name per line, without comments and outer blanks: "  a.png  # note" gives "a.png".
// Lines with nothing left are skipped, and stripping \r lets files with Windows line ends work.
std::vector<std::string> readManifest(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read manifest " + p.string());
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const size_t b = line.find_first_not_of(" \t\r");
    const size_t e = line.find_last_not_of(" \t\r");
    if (b == std::string::npos) continue;
    out.push_back(line.substr(b, e - b + 1));
  }
  return out;
}

// The game looks a name up at the root, then in the screen directory, then in its language's
// directory; an entry counts only when it resolves for every language.
std::vector<std::string> unresolved(const fs::path& root, const std::vector<std::string>& names) {
  std::vector<std::string> missing;
  for (const std::string& n : names) {
    bool all = true;
    for (const LangInfo& l : languages()) {
      // A hit in the first two places serves every language, while one in l.dir counts for that
      // language alone.
      const bool found = fs::is_regular_file(root / n) ||
                         fs::is_regular_file(root / vantelo::layout::kScreenFolder / n) ||
                         fs::is_regular_file(root / l.dir / n);
      if (!found) all = false;
    }
    if (!all) missing.push_back(n);
  }
  return missing;
}

}  // namespace

// Runs in a fixed order: copy the inputs, read the catalogue, compare the stamp, draw if needed,
// check the result, write the icons, then store the new stamp. Exceptions from any of these steps
// end up in the handler below and give exit code 1.
int main(int argc, char** argv) {
  const Options opt = parse(argc, argv);
  try {
    fs::create_directories(opt.out);
    Tree tree(opt.out);
    if (!opt.copyFrom.empty()) copyTree(opt.copyFrom, tree);

    bool haveCatalogue = false;
    // Read from the output tree, so this must follow copyTree to see a catalogue that was just
    // copied in.
    Catalogue cat = readCatalogue(opt.out / "raw/SoundEffects.plist", &haveCatalogue);
    if (!haveCatalogue) cat = defaultCatalogue();
    // Checked before the names are used to build paths below mfx/, and for the built-in list as
    // well.
    for (const auto& [name, file] : cat)
      if (!safeResourceName(file))
        throw std::runtime_error("sound catalogue entry " + name + " names an unsafe file: " + file);

    const std::string stamp = stampOf(opt, cat);
    const fs::path stampFile = opt.out / ".assetgen-stamp";
    bool ok = false;
    const std::vector<uint8_t> old = readFile(stampFile, &ok);
    // The stamp alone is not enough: if the contact sheet has been removed, everything is drawn
    // again.
    const bool upToDate = !opt.force && ok && std::string(old.begin(), old.end()) == stamp &&
                          fs::is_regular_file(opt.out / "contact_sheet.png");

    if (!upToDate) {
      // Removed before drawing and written back at the very end, so a run that breaks off in
      // between is not taken for a complete one.
      fs::remove(stampFile);
      Registry reg;
      addTablePictures(reg);
      addGamePictures(reg);
      addMenuPictures(reg);
      addConsentPictures(reg);
      addBalls(reg);
      addFlags(reg);
      addBitmapFont(reg);
      addSounds(reg, cat);

      // One task per picture and language, then the other files.
      struct Task {
        const PictureJob* pic;
        Lang lang;
        std::string out;
        const FileJob* file;
      };
      std::vector<Task> tasks;
      // Tasks point into the registry's vectors, so nothing may be added to reg from here on.
      // Pictures without a language get Lang::En, which their wrapped draw function ignores.
      for (const PictureJob& p : reg.pictures()) {
        if (p.localised)
          for (const LangInfo& l : languages())
            tasks.push_back({&p, l.lang, std::string(l.dir) + "/" + p.path, nullptr});
        else
          tasks.push_back({&p, Lang::En, p.path, nullptr});
      }
      for (const FileJob& f : reg.files()) tasks.push_back({nullptr, Lang::En, f.name, &f});

      // Sized in advance so that each task fills its own slot without a lock, and the sheet keeps
      // the task order whichever thread finishes first.
      std::vector<Drawn> drawn(tasks.size());
      // hardware_concurrency may return 0 when the number is unknown; that becomes 1, and 16
      // becomes 8. An explicit --jobs is not capped.
      const unsigned jobs = opt.jobs ? opt.jobs : std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
      parallelFor(tasks.size(), jobs, [&](size_t i) {
        const Task& t = tasks[i];
        if (t.file) {
          t.file->run(tree);
          return;
        }
        ImagePtr img = t.pic->draw(t.lang);
        // The length test keeps the start position of compare inside the string. Names without
        // this ending are encoded as PNG.
        const bool webp = t.out.size() > 5 && t.out.compare(t.out.size() - 5, 5, ".webp") == 0;
        tree.write(t.out, webp ? encodeWebp(*img) : encodePng(*img));
        drawn[i] = {t.out, img};
      });
      // File jobs left their slots empty, and contactSheet dereferences every image, so those
      // slots must go first.
      drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return !d.image; }), drawn.end());
      tree.write("contact_sheet.png", encodePng(*contactSheet(drawn), 6));
      if (!opt.previewPrefix.empty() && !opt.previewOut.empty()) {
        std::vector<Drawn> some;
        for (const Drawn& d : drawn)
          if (d.path.compare(0, opt.previewPrefix.size(), opt.previewPrefix) == 0) some.push_back(d);
        // The requested scale is still limited by the 1000 pixel fit: a picture 400 wide and no
        // higher is enlarged 2.5 times, not 3.
        const std::vector<uint8_t> png = encodePng(*contactSheet(some, opt.previewScale, 1000, 1400), 1);
        std::ofstream(opt.previewOut, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
      }
    }

    // Also done when drawing was skipped, so files that have gone missing since are noticed. The
    // sounds are checked even without a manifest.
    std::vector<std::string> missing;
    for (const auto& [name, file] : cat)
      if (!fs::is_regular_file(opt.out / "mfx" / file)) missing.push_back("mfx/" + file + " (sound " + name + ")");
    if (!opt.manifest.empty())
      for (const std::string& m : unresolved(opt.out, readManifest(opt.manifest))) missing.push_back(m);
    if (!missing.empty()) {
      std::fprintf(stderr, "assetgen: %zu resource(s) missing from %s:\n", missing.size(), opt.out.c_str());
      for (const std::string& m : missing) std::fprintf(stderr, "  %s\n", m.c_str());
      return 1;
    }
    // The icons are few and quick to draw; only changed bytes are written.
    if (!opt.icons.empty()) writeIcons(opt.icons, opt.iconName);
    // Reached only when nothing is missing, so after a failed check a run that drew leaves no
    // stamp and the next one draws again.
    if (!upToDate) tree.write(".assetgen-stamp", std::vector<uint8_t>(stamp.begin(), stamp.end()));
    // Just a notice; the exit code stays 0.
    if (!haveCatalogue)
      std::fprintf(stderr, "assetgen: no raw/SoundEffects.plist in the tree; used the built-in effect list\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
