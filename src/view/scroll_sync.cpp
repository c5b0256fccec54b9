/*
 * Detects which of two panes scrolled by itself between successive observations and returns the
 * distance the other should follow. The only state is the last observed pair. settle overwrites it
 * with the positions after the follow move, so that move is not read later as a fresh scroll.
 */
#include "view/scroll_sync.h"

namespace brisvel {
namespace {

bool same_content(const ScrollSample& a, const ScrollSample& b) {
  return a.content_width == b.content_width && a.content_height == b.content_height;
}

// A changed content size means a zoom or relayout moved the scroll, which is not followed.
bool scrolled(const ScrollSample& before, const ScrollSample& now) {
  return same_content(before, now) &&
         (before.scroll_x != now.scroll_x || before.scroll_y != now.scroll_y);
}

bool unmoved(const ScrollSample& before, const ScrollSample& now) { return before == now; }

}  // namespace

std::optional<FollowMove> ScrollFollower::observe(const ScrollSample& left,
                                                  const ScrollSample& right) {
  const std::optional<Pair> last = last_;
  last_ = Pair{left, right};
  if (!last) return std::nullopt;
  // When both panes changed, or a content size changed, no move is produced.
  if (scrolled(last->left, left) && unmoved(last->right, right))
    return FollowMove{true, left.scroll_x - last->left.scroll_x,
                      left.scroll_y - last->left.scroll_y};
  if (scrolled(last->right, right) && unmoved(last->left, left))
    return FollowMove{false, right.scroll_x - last->right.scroll_x,
                      right.scroll_y - last->right.scroll_y};
  return std::nullopt;
}

void ScrollFollower::settle(const ScrollSample& left, const ScrollSample& right) {
  last_ = Pair{left, right};
}

}  // namespace brisvel
