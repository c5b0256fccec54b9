// One drag of the left button, from press to release: selecting text, panning,
// a tool stroke, a scroll thumb. App holds at most one and feeds it the pointer;
// the feature that started it decides what the drag means.
#pragma once

namespace brisvel {

class Canvas;

// The pointer's shape over the window.
enum class Cursor : unsigned char { Arrow, Cross, IBeam };

class Gesture {
 public:
  virtual ~Gesture() = default;
  // Right after the press that started it (client device pixels).
  virtual void begin(double /*x*/, double /*y*/) {}
  virtual void move(double x, double y) = 0;
  // The button went up: the gesture takes effect.
  virtual void end(double x, double y) = 0;
  // The release was lost (focus gone, button found up): nothing takes effect.
  virtual void cancel() {}
  // What the drag would make, drawn over the panes; s is the ui scale.
  virtual void paint_preview(Canvas& /*canvas*/, double /*s*/) const {}
  virtual Cursor cursor() const { return Cursor::Arrow; }
};

}  // namespace brisvel
