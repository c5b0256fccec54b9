#include "app/paint_prompt.h"

#include <string>

#include "unicode/unicode.h"

namespace brisvel {
namespace {

// The same in both themes: the pages behind should stay recognisable.
constexpr Rgba kDim = rgb_hex(0x000000, 0.35f);

Box to_box(const RectD& r) { return Box{r.x, r.y, r.w, r.h}; }

// Borders are drawn as a fill one device pixel larger behind the shape, so they
// stay a crisp hairline at every scale.
Box grown_by_a_pixel(const Box& b) { return Box{b.x - 1, b.y - 1, b.w + 2, b.h + 2}; }

void paint_dots(Canvas& canvas, double start, double middle, size_t dots, double s,
                Rgba colour) {
  const double diameter = 7 * s;
  for (size_t i = 0; i < dots; ++i) {
    const double centre = start + 4 * s + 12 * s * static_cast<double>(i);
    canvas.fill_round_rect(
        Box{centre - diameter / 2, middle - diameter / 2, diameter, diameter}, diameter / 2,
        colour);
  }
}

}  // namespace

void paint_prompt(const Prompt& prompt, Canvas& canvas, const FrameSize& frame,
                  const Palette& colours) {
  const double s = frame.scale;
  const PromptLayout layout = prompt_layout(frame.width, frame.height, s);

  canvas.fill_rect(Box{0, 0, frame.width, frame.height}, kDim);

  const Box box = to_box(layout.box);
  canvas.fill_round_rect(grown_by_a_pixel(box), 13 * s, colours.border);
  canvas.fill_round_rect(box, 12 * s, colours.surface);

  canvas.draw_text(to_box(layout.title), prompt.title, TextFormat::Title, colours.text,
                   Align::Leading);
  canvas.draw_text(to_box(layout.hint), prompt.hint, TextFormat::Body, colours.text_secondary,
                   Align::Leading);

  const Box field = to_box(layout.field);
  canvas.fill_round_rect(grown_by_a_pixel(field), 7 * s,
                         prompt.error ? colours.accent : colours.border);
  canvas.fill_round_rect(field, 6 * s, colours.panel);

  // Measured as the canvas will draw it, so the caret lands right after the last
  // glyph whatever the font.
  const Box text = to_box(layout.text);
  const PromptFieldView view =
      prompt_field_view(prompt, text.w, s, [&canvas](std::u32string_view input) {
        return canvas.text_width(to_utf8(input), TextFormat::Body);
      });
  if (!prompt.input.empty()) {
    canvas.push_clip(text);
    if (prompt.masked) {
      paint_dots(canvas, text.x, field.y + field.h / 2, view.dots, s, colours.text);
    } else {
      // Wide enough for the whole input, which draw_text would otherwise cut
      // with "…": a scrolled input keeps its end at the field's right edge.
      canvas.draw_text(Box{text.x - view.scroll, text.y, text.w + view.scroll, text.h},
                       to_utf8(prompt.input), TextFormat::Body, colours.text, Align::Leading);
    }
    canvas.pop_clip();
  }

  // One device pixel clear of the last glyph or dot, so the caret never touches it.
  const double caret_x = text.x + view.caret_x + 1;
  canvas.line(caret_x, field.y + 11 * s, caret_x, field.y + field.h - 11 * s, colours.text,
              1.5 * s);

  canvas.draw_text(to_box(layout.bottom_line), prompt_bottom_line(prompt), TextFormat::Body,
                   prompt.error ? colours.text : colours.text_secondary, Align::Leading);
}

}  // namespace brisvel
