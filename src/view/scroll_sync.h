// Scrolling two documents together: whichever pane moved, the other follows
// by the same distance. The follower watches the scroll positions rather than
// each way of scrolling (wheel, keys, scroll bars, panning, a selection drag),
// so every one of them is followed alike.
#pragma once

#include <optional>

namespace brisvel {

struct ScrollSample {
  double scroll_x = 0, scroll_y = 0;
  // The laid-out content: when it changes (a zoom, another arrangement) the
  // scroll moves without the user scrolling, and the partner stays.
  double content_width = 0, content_height = 0;
  friend bool operator==(const ScrollSample&, const ScrollSample&) = default;
};

struct FollowMove {
  bool right_follows = true;  // false: the left pane follows the right one
  double dx = 0, dy = 0;
  friend bool operator==(const FollowMove&, const FollowMove&) = default;
};

class ScrollFollower {
 public:
  // The move the partner makes now, if one pane alone scrolled since the
  // last call. The caller applies it and then reports the result with settle().
  std::optional<FollowMove> observe(const ScrollSample& left, const ScrollSample& right);
  // The positions after the partner moved (its move may have been clamped):
  // what the next observe() measures from.
  void settle(const ScrollSample& left, const ScrollSample& right);
  // A new pair, or scrolling together switched on: nothing has moved yet.
  void forget() { last_.reset(); }

 private:
  struct Pair {
    ScrollSample left, right;
  };
  std::optional<Pair> last_;
};

}  // namespace brisvel
