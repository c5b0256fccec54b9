#include "engine/ops/placement.h"

#include <cmath>
#include <numbers>

#include "engine/ops/annotate.h"

namespace brisvel {

ObjectMatrix placement_matrix(const DisplayFrame& frame, const ObjectBox& box,
                              const Placement& at) {
  const double theta = at.degrees * std::numbers::pi / 180.0;
  const double cos_t = std::cos(theta), sin_t = std::sin(theta);
  // On the screen the object's +x runs along e1 and its +y (up in its own
  // space) along e2; the display's y runs down, hence the minus signs.
  const PageVector e1{cos_t, -sin_t};
  const PageVector e2{-sin_t, -cos_t};
  const PageVector& ux = frame.along_x;
  const PageVector& uy = frame.along_y;
  // A display vector to user space.
  auto user = [&](double dx, double dy) {
    return PageVector{dx * ux.x + dy * uy.x, dx * ux.y + dy * uy.y};
  };
  const PageVector x_axis = user(e1.x, e1.y);
  const PageVector y_axis = user(e2.x, e2.y);
  const PageVector shift = user(at.x - box.centre_x * e1.x - box.centre_y * e2.x,
                                at.y - box.centre_x * e1.y - box.centre_y * e2.y);
  return {box.scale_x * x_axis.x, box.scale_x * x_axis.y, box.scale_y * y_axis.x,
          box.scale_y * y_axis.y, frame.origin.x + shift.x, frame.origin.y + shift.y};
}

std::optional<DisplayFrame> display_frame(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                          PageSize size) {
  // 100 points apart, so the 1/64-point rounding of the device mapping is
  // divided away.
  constexpr double kSpan = 100;
  const auto origin = display_to_user(lib, page, size, PointF{0, 0});
  const auto right = display_to_user(lib, page, size, PointF{static_cast<float>(kSpan), 0});
  const auto down = display_to_user(lib, page, size, PointF{0, static_cast<float>(kSpan)});
  if (!origin || !right || !down) return std::nullopt;
  return DisplayFrame{{origin->x, origin->y},
                      {(right->x - origin->x) / kSpan, (right->y - origin->y) / kSpan},
                      {(down->x - origin->x) / kSpan, (down->y - origin->y) / kSpan}};
}

bool place_object(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page, PageSize size,
                  pdfium::PageObjectHandle& object, const ObjectBox& box, const Placement& at) {
  const auto frame = display_frame(lib, page, size);
  if (!frame || !object) return false;
  const ObjectMatrix m = placement_matrix(*frame, box, at);
  lib.FPDFPageObj_Transform(object.get(), m.a, m.b, m.c, m.d, m.e, m.f);
  lib.FPDFPage_InsertObject(page, object.release());
  return true;
}

}  // namespace brisvel
