/*
 * Implements the drawing layer on top of Cairo and Pango: an Image owns the pixels, a Canvas draws
 * on them through a Cairo context, and the text functions lay out and paint strings on a Canvas.
 * Path helpers only add shapes, while the fill and stroke helpers also set the source and paint.
 * Code that touches pixels directly flushes the surface first, and marks it dirty after changing
 * it. Pixels are stored premultiplied, which both the export to straight RGBA and the grain have
 * to respect.
 */
#include "Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace assetgen {

// The white or black target carries this colour's own alpha, so mixing leaves the opacity alone. A
// t of -0.5 halves each channel.
Color Color::shade(double t) const {
  if (t >= 0) return mix(Color(1, 1, 1, a), t);
  return mix(Color(0, 0, 0, a), -t);
}

Image::Image(int w, int h) : m_w(w), m_h(h) {
  m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create surface");
}

Image::~Image() { cairo_surface_destroy(m_surface); }

// Cairo stores each pixel as a native 32-bit word with alpha on top, so the channels are taken out
// by shifts, which does not depend on byte order. Rows are stepped by the stride, which may exceed
// the width times 4.
std::vector<uint8_t> Image::rgba() const {
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  std::vector<uint8_t> out(size_t(m_w) * m_h * 4);
  for (int y = 0; y < m_h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    uint8_t* o = &out[size_t(y) * m_w * 4];
    for (int x = 0; x < m_w; ++x) {
      const uint32_t p = row[x];
      const unsigned a = p >> 24;
      unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // A stored 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. The cap at 255 covers a
      // channel stored larger than its alpha.
      if (a != 0 && a != 255) {  // undo the premultiplication, rounding to nearest
        r = std::min(255u, (r * 255 + a / 2) / a);
        g = std::min(255u, (g * 255 + a / 2) / a);
        b = std::min(255u, (b * 255 + a / 2) / a);
      } else if (a == 0) {
        // Fully transparent pixels have no recoverable colour, and dividing by their alpha is
        // impossible.
        r = g = b = 0;
      }
      o[4 * x] = uint8_t(r);
      o[4 * x + 1] = uint8_t(g);
      o[4 * x + 2] = uint8_t(b);
      o[4 * x + 3] = uint8_t(a);
    }
  }
  return out;
}

bool Image::opaque() const {
  cairo_surface_flush(m_surface);
  const unsigned char* data = cairo_image_surface_get_data(m_surface);
  const int stride = cairo_image_surface_get_stride(m_surface);
  for (int y = 0; y < m_h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < m_w; ++x)
      if ((row[x] >> 24) != 255) return false;
  }
  return true;
}

Canvas::Canvas(Image& img) : m_w(img.width()), m_h(img.height()) {
  m_cr = cairo_create(img.surface());
  cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() { cairo_destroy(m_cr); }

void Canvas::set(const Color& c) { cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a); }

void Canvas::roundRect(double x, double y, double w, double h, double r) {
  // A radius over half the shorter side would make the corner arcs overlap; capped, the shape
  // turns into a pill or circle.
  r = std::min({r, w / 2, h / 2});
  // Starting a new sub-path keeps Cairo from joining the first arc to an earlier current point.
  // The straight sides need no calls, because each arc is joined to the end of the previous one.
  cairo_new_sub_path(m_cr);
  cairo_arc(m_cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(m_cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(m_cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(m_cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(m_cr);
}

void Canvas::circle(double cx, double cy, double r) {
  cairo_new_sub_path(m_cr);
  cairo_arc(m_cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(m_cr);
}

void Canvas::fillRoundRect(double x, double y, double w, double h, double r, const Color& c) {
  roundRect(x, y, w, h, r);
  set(c);
  cairo_fill(m_cr);
}

void Canvas::fillCircle(double cx, double cy, double r, const Color& c) {
  circle(cx, cy, r);
  set(c);
  cairo_fill(m_cr);
}

void Canvas::strokeRoundRect(double x, double y, double w, double h, double r, const Color& c, double lw) {
  roundRect(x, y, w, h, r);
  set(c);
  cairo_set_line_width(m_cr, lw);
  cairo_stroke(m_cr);
}

void Canvas::vgradient(double y0, const Color& top, double y1, const Color& bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  // The context takes its own reference to the pattern, so the local one can be dropped at once.
  // Above y0 and below y1 the end colours continue.
  cairo_set_source(m_cr, p);
  cairo_pattern_destroy(p);
}

void Canvas::radial(double cx, double cy, double r0, const Color& inner, double r1, const Color& outer) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(m_cr, p);
  cairo_pattern_destroy(p);
}

// Fills rectangles growing from 1 to steps pixels on every side, so the shade builds up towards
// the shape. With spread 3 and alpha 0.3 each layer has alpha 0.1: the outermost ring gets 0.1,
// while the area under the shape gets 1 - 0.9^3 = 0.271, a little less than alpha.
void Canvas::softShadow(double x, double y, double w, double h, double r, double spread, double alpha) {
  const int steps = std::max(1, int(spread));
  for (int i = steps; i >= 1; --i) {
    const double g = double(i);
    roundRect(x - g, y - g, w + 2 * g, h + 2 * g, r + g);
    set(Color(0, 0, 0, alpha / steps));
    cairo_fill(m_cr);
  }
}

namespace {

// Shared by measuring and drawing so that both see the same layout. Hinting is off for outlines
// and metrics, which lets widths follow the font size closely. The caller owns the returned layout
// and must unref it.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& st, double px) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  pango_context_set_language(ctx, pango_language_from_string(st.lang.c_str()));
  // Pango does not notice changes made to the context behind a layout, so it has to be told.
  pango_layout_context_changed(layout);

  PangoFontDescription* fd = pango_font_description_from_string(st.bold ? "DejaVu Sans Bold" : "DejaVu Sans");
  // An absolute size is in device units, so px means pixels whatever the font resolution is.
  pango_font_description_set_absolute_size(fd, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  pango_layout_set_alignment(layout, st.align == Align::Left    ? PANGO_ALIGN_LEFT
                                     : st.align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_CENTER);
  if (st.letterSpacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(st.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// A scratch context for measuring without a target picture.
struct Scratch {
  // The surface has to be declared before the context, because members are initialised in this
  // order and cr is created on s.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(s);
  ~Scratch() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
};

// Lays the text out again at smaller sizes until ink plus outline fits maxWidth. The outline does
// not shrink with the font, so one scaling step may not be enough. After 40 rounds the last size
// is returned as it is.
double fittedSize(cairo_t* cr, const std::string& text, const TextStyle& st) {
  double px = st.px;
  if (st.maxWidth <= 0) return px;
  for (int i = 0; i < 40; ++i) {
    PangoLayout* l = makeLayout(cr, text, st, px);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(l, &ink, &logical);
    g_object_unref(l);
    const double w = std::max(ink.width, 0) + 2 * st.outline;
    if (w <= st.maxWidth) break;
    // Each round shrinks by 3% to 50%. For a limit of 100, a width of 125 gives a factor of 0.8,
    // while 101 would give 0.99 and is pushed to 0.97 so that the loop keeps moving.
    px *= std::max(0.5, std::min(0.97, st.maxWidth / w));
  }
  return px;
}

}  // namespace

// Either result pointer may be null. Both sizes include the outline on two sides, unlike the
// return value of drawText.
void measureText(const std::string& text, const TextStyle& st, double* w, double* h) {
  Scratch s;
  const double px = fittedSize(s.cr, text, st);
  PangoLayout* l = makeLayout(s.cr, text, st, px);
  PangoRectangle ink, logical;
  pango_layout_get_extents(l, &ink, &logical);
  g_object_unref(l);
  if (w) *w = double(ink.width) / PANGO_SCALE + 2 * st.outline;
  if (h) *h = double(ink.height) / PANGO_SCALE + 2 * st.outline;
}

double drawText(Canvas& c, const std::string& text, double x, double y, const TextStyle& st) {
  cairo_t* cr = c.cr();
  const double px = fittedSize(cr, text, st);
  PangoLayout* layout = makeLayout(cr, text, st, px);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  // Placement uses the ink box, not the logical one, so side bearings and empty line space do not
  // shift the visible text. The division turns Pango units into pixels.
  const double inkX = double(ink.x) / PANGO_SCALE, inkY = double(ink.y) / PANGO_SCALE;
  const double inkW = double(ink.width) / PANGO_SCALE, inkH = double(ink.height) / PANGO_SCALE;
  double ox = 0;
  switch (st.align) {
    case Align::Left:
      // The outline reaches past the ink, so the text moves in by its width and the outer edge of
      // the outline lands on x.
      ox = x - inkX + st.outline;
      break;
    case Align::Center:
      ox = x - inkX - inkW / 2;
      break;
    case Align::Right:
      ox = x - inkX - inkW - st.outline;
      break;
  }
  const double oy = y - inkY - inkH / 2;

  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (st.shadowDx != 0 || st.shadowDy != 0) {
    cairo_move_to(cr, ox + st.shadowDx, oy + st.shadowDy);
    pango_cairo_layout_path(cr, layout);
    c.set(st.shadow);
    if (st.outline > 0) {
      // A stroke is centred on the path, so twice the width puts st.outline pixels outside the
      // letters. The path is preserved for the fill that follows.
      cairo_set_line_width(cr, 2 * st.outline);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
  // The fill of the shadow consumed the path, so it is built afresh at the unshifted place.
  cairo_move_to(cr, ox, oy);
  pango_cairo_layout_path(cr, layout);
  if (st.outline > 0) {
    c.set(st.outlineColor);
    cairo_set_line_width(cr, 2 * st.outline);
    // The outline goes first, so that the fill covers the half of the stroke lying inside the
    // letters.
    cairo_stroke_preserve(cr);
  }
  if (st.gradient)
    c.vgradient(y - inkH / 2, st.fill, y + inkH / 2, st.fill2);
  else
    c.set(st.fill);
  cairo_fill(cr);
  cairo_restore(cr);
  g_object_unref(layout);
  return inkW;
}

// A negative w or h extends the area to the right or bottom edge. x0 and y0 must not be negative,
// since they index the rows directly.
void addGrain(Image& img, double amount, uint32_t seed, int x0, int y0, int w, int h) {
  if (w < 0) w = img.width() - x0;
  if (h < 0) h = img.height() - y0;
  cairo_surface_flush(img.surface());
  unsigned char* data = cairo_image_surface_get_data(img.surface());
  const int stride = cairo_image_surface_get_stride(img.surface());
  Rng rng(seed);
  // An amount of 0.02 gives a span of 5 and so offsets from -5 to 5; below 1/255 the span is 0 and
  // nothing changes.
  const int span = int(amount * 255);
  for (int y = y0; y < y0 + h && y < img.height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = x0; x < x0 + w && x < img.width(); ++x) {
      const uint32_t p = row[x];
      const int a = int(p >> 24);
      // Drawn before the alpha test so that transparent pixels use up a number too, and the grain
      // elsewhere does not depend on them.
      const int d = int(rng.next() % unsigned(2 * span + 1)) - span;
      if (a == 0) continue;
      auto ch = [&](int shift) {
        // All three channels get the same offset, which mainly changes brightness. It is scaled by
        // alpha (4 at alpha 128 becomes 2), and the clamp to a keeps the pixel validly
        // premultiplied.
        const int v = int((p >> shift) & 0xff) + d * a / 255;
        return uint32_t(std::clamp(v, 0, a)) << shift;
      };
      row[x] = (uint32_t(a) << 24) | ch(16) | ch(8) | ch(0);
    }
  }
  cairo_surface_mark_dirty(img.surface());
}

}  // namespace assetgen
