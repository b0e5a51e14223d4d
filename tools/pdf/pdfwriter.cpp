// The PDF side of the printed-page layout; without cairo the build says so at run time.
#include "platform/printlayout.h"

#ifdef KOBR_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/cp437.h"
#endif

namespace kobr {

#ifdef KOBR_HAVE_CAIRO

namespace {
constexpr double kPoint = 72.0;
constexpr double kPageWidth = 8.5 * kPoint, kPageHeight = 11.0 * kPoint;
constexpr double kCell = kPoint / 10.0;
constexpr double kLeftMargin = 0.2 * kPoint;  // 81 columns fit between the margins
// A dot-matrix printer cannot print the top and bottom sixth of an inch of a sheet.
constexpr double kTopMargin = kPoint / 6.0, kBottomMargin = kPoint / 6.0;
}  // namespace

std::string writePrintLayoutPdf(const PrintLayout& layout, const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return why;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Size the font so that one character advances exactly one tenth of an inch.
  cairo_set_font_size(cr, 10.0);
  cairo_text_extents_t m{};
  cairo_text_extents(cr, "M", &m);
  const double size = m.x_advance > 0 ? 10.0 * kCell / m.x_advance : 12.0;
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // The 66 lines from the top margin to the bottom one, each with the font's full height:
  // the first line's tallest letters stay below the top margin, the last one's descenders
  // above the bottom margin, and the pitch is what is left, a little under a sixth of an inch.
  cairo_font_extents_t fe{};
  cairo_font_extents(cr, &fe);
  const double pitch = (kPageHeight - kTopMargin - kBottomMargin - fe.ascent - fe.descent) / (kPaperLines - 1);
  const double firstBaseline = kTopMargin + fe.ascent;

  for (const PrintedPage& page : layout.pages) {
    for (const PrintedRun& run : page.runs) {
      std::string utf8;
      for (char c : run.text) utf8 += cp437ToUtf8(static_cast<uint8_t>(c));
      const double x = kLeftMargin + run.column * kCell;
      const double y = firstBaseline + run.line * pitch;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      if (run.doubleWidth) cairo_scale(cr, 2.0, 1.0);
      cairo_move_to(cr, 0, 0);
      cairo_show_text(cr, utf8.c_str());
      cairo_restore(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t st = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return st == CAIRO_STATUS_SUCCESS ? std::string() : std::string(cairo_status_to_string(st));
}

#else

std::string writePrintLayoutPdf(const PrintLayout&, const std::string&) {
  return "this build has no PDF output (libcairo2-dev was not installed when it was built)";
}

#endif

}  // namespace kobr
