/*
 * Turns each Canvas call into one text line appended to calls, in call order, so a test can
 * compare the whole list exactly. Boxes and colours go through the shared describe helpers and
 * plain numbers through num. Text formats and alignments appear as short names. text_width draws
 * and records nothing and only returns what measure gives.
 */
#include "gfx/recording_canvas.h"

#include <cstdio>

namespace brisvel {

// %g drops trailing zeros, so a box at 10,20 sized 30 by 40 reads (10,20 30x40).
std::string describe(const Box& b) {
  char s[96];
  std::snprintf(s, sizeof s, "(%g,%g %gx%g)", b.x, b.y, b.w, b.h);
  return s;
}

std::string describe(Rgba c) {
  char s[32];
  if (c.a >= 1.0f)
    std::snprintf(s, sizeof s, "#%02X%02X%02X", c.r, c.g, c.b);
  else
    std::snprintf(s, sizeof s, "#%02X%02X%02X@%.2f", c.r, c.g, c.b, c.a);
  return s;
}

namespace {
std::string num(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v);
  return s;
}
const char* name(TextFormat f) {
  switch (f) {
    case TextFormat::Body: return "body";
    case TextFormat::Title: return "title";
    case TextFormat::Glyph: return "glyph";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}
const char* name(Align a) {
  switch (a) {
    case Align::Leading: return "leading";
    case Align::Centre: return "centre";
    case Align::Trailing: return "trailing";
  }
  return "?";
}
}  // namespace

void RecordingCanvas::clear(Rgba c) { calls.push_back("clear " + describe(c)); }
void RecordingCanvas::fill_rect(const Box& b, Rgba c) {
  calls.push_back("fill " + describe(b) + " " + describe(c));
}
void RecordingCanvas::stroke_rect_outside(const Box& b, Rgba c) {
  calls.push_back("outline " + describe(b) + " " + describe(c));
}
void RecordingCanvas::stroke_rect(const Box& b, Rgba c, double w) {
  calls.push_back("stroke " + describe(b) + " " + describe(c) + " w" + num(w));
}
void RecordingCanvas::fill_round_rect(const Box& b, double r, Rgba c) {
  calls.push_back("fill-round " + describe(b) + " r" + num(r) + " " + describe(c));
}
void RecordingCanvas::stroke_round_rect(const Box& b, double r, Rgba c, double w) {
  calls.push_back("stroke-round " + describe(b) + " r" + num(r) + " " + describe(c) + " w" + num(w));
}
void RecordingCanvas::line(double x1, double y1, double x2, double y2, Rgba c, double w) {
  calls.push_back("line " + num(x1) + "," + num(y1) + " " + num(x2) + "," + num(y2) + " " +
                  describe(c) + " w" + num(w));
}
void RecordingCanvas::stroke_ellipse(const Box& b, Rgba c, double w) {
  calls.push_back("ellipse " + describe(b) + " " + describe(c) + " w" + num(w));
}
// Only the picture's pixel size is recorded, not its content; smooth shows as linear, otherwise
// nearest.
void RecordingCanvas::draw_picture(const Picture& p, const Box& dst, bool smooth) {
  calls.push_back("picture " + num(p.width()) + "x" + num(p.height()) + " at " + describe(dst) +
                  (smooth ? " linear" : " nearest"));
}
void RecordingCanvas::push_clip(const Box& b) { calls.push_back("clip " + describe(b)); }
void RecordingCanvas::pop_clip() { calls.push_back("unclip"); }
// The text is quoted as given, without escaping, so a quote inside it appears verbatim.
void RecordingCanvas::draw_text(const Box& b, std::string_view t, TextFormat f, Rgba c, Align a) {
  calls.push_back("text \"" + std::string(t) + "\" " + describe(b) + " " + name(f) + " " +
                  describe(c) + " " + name(a));
}
// Measuring adds nothing to calls, so a painter may measure freely without changing the recorded
// log.
double RecordingCanvas::text_width(std::string_view t, TextFormat f) { return measure(t, f); }

}  // namespace brisvel
