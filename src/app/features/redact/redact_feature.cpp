#include "app/features/redact/redact_feature.h"

#include "app/feature_routes.h"
#include "app/features/redact/area_gesture.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// A smaller drag is taken as a slip (points, each axis).
constexpr float kRedactMinimum = 3;
constexpr Rgba kRedactPreview = rgb_hex(0x000000, 0.75f);

}  // namespace

RedactFeature::RedactFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kRedact, [this] { toggle_tool(); });
}

std::unique_ptr<Gesture> RedactFeature::press(const PointerPress& press) {
  if (!tool_ || !presses_on_page(host_, press)) return nullptr;
  return std::make_unique<AreaGesture>(
      host_, *press.page, kRedactPreview, kRedactMinimum,
      [this](const MarkedArea& area) { host_.push(Redact{area.doc, area.page, area.rect}); });
}

// With the tool in hand a double click must not select words under it.
bool RedactFeature::double_click(const PagePoint&) { return tool_; }

std::optional<Cursor> RedactFeature::hover_cursor(const PagePoint&) const {
  if (!tool_) return std::nullopt;
  return Cursor::Cross;
}

void RedactFeature::toggle_tool() {
  if (tool_) {
    tool_ = false;
    return host_.invalidate();
  }
  tool_ = take_up_area_tool(
      host_, *this,
      std::string(tr(
          "가리기: 가릴 곳을 끌어서 정하세요. 가린 쪽은 그림으로 바뀌고, 되돌릴 수 없습니다.",
          "Redact: drag over what to hide. The page becomes an image, and this cannot be "
          "undone.")));
}

}  // namespace brisvel
