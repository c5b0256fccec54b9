/*
 * Builds what a visible signature shows. appearance_size turns the user-space box into the sides
 * seen on screen and the size of the label image. appearance_objects writes a form XObject that
 * strokes a frame and draws the label image, then the RGB image and its gray soft mask at the next
 * two numbers. widget_placement gives the widget's /Rect and its /AP pointing at the form.
 */
#include "engine/ops/sign_appearance.h"

#include <algorithm>
#include <cmath>

#include "base/pdf_number.h"
#include "engine/qpdf/signature_objects.h"
#include "i18n/tr.h"

namespace brisvel::sign {
namespace {

constexpr double kMargin = 3;         // points between the frame and the label
constexpr double kPixelsPerPoint = 3;
// Each side of the label image is kept between 8 and 4000 pixels.
constexpr int kSmallestImage = 8, kLargestImage = 4000;

// Reduces any multiple of 90 to 0–3, negatives included: -90 gives ((-1 % 4) + 4) % 4 = 3, and 450
// gives 1.
int quarter_turns(int degrees) { return ((degrees / 90) % 4 + 4) % 4; }

// A 100-point side gives (100 − 6) × 3 = 282 pixels. A 4-point side gives −6, which is clamped up
// to 8.
int image_side(double points) {
  const long pixels = std::lround((points - 2 * kMargin) * kPixelsPerPoint);
  return static_cast<int>(std::clamp<long>(pixels, kSmallestImage, kLargestImage));
}

// An image stream: compressed when the writer manages it, plain otherwise.
std::string image_stream(const std::string& head, const std::vector<uint8_t>& samples) {
  // /Length counts the bytes actually written, whether compressed or raw.
  const auto packed = qpdf::flate_compressed(samples);
  const std::string data = packed ? *packed : std::string(samples.begin(), samples.end());
  return head + (packed ? "/Filter/FlateDecode" : "") + "/Length " + std::to_string(data.size()) +
         ">>\nstream\n" + data + "\nendstream";
}

}  // namespace

AppearanceSize appearance_size(const VisibleBox& box) {
  double width = std::abs(box.right - box.left);
  double height = std::abs(box.top - box.bottom);
  // On a page turned 90 or 270 degrees the box's width on screen is its user-space height.
  if (quarter_turns(box.rotation) % 2 == 1) std::swap(width, height);
  return {width, height, image_side(width), image_side(height)};
}

std::string appearance_text(std::string_view signer, const SigningTime& time) {
  return std::string(tr("전자 서명:", "Digitally signed by")) + " " + std::string(signer) + "\n" +
         shown_date(time);
}

std::string widget_placement(const VisibleBox& box, uint32_t form_number) {
  return "/Rect [" + pdf_number(box.left, 4) + " " + pdf_number(box.bottom, 4) + " " +
         pdf_number(box.right, 4) + " " + pdf_number(box.top, 4) + "]/AP <</N " +
         std::to_string(form_number) + " 0 R>>";
}

std::vector<UpdateObject> appearance_objects(const VisibleBox& box, const fonts::TextImage& label,
                                             uint32_t form_number) {
  const AppearanceSize size = appearance_size(box);
  // These two numbers must match what add_appearance reserves: the form, then +1 and +2.
  const uint32_t image_number = form_number + 1, mask_number = form_number + 2;
  // The form's own up is the screen's up: its matrix undoes the page's turn.
  static constexpr const char* kMatrices[] = {"[1 0 0 1 0 0]", "[0 1 -1 0 0 0]",
                                              "[-1 0 0 -1 0 0]", "[0 -1 1 0 0 0]"};
  // The frame is stroked 0.8 wide and inset by half its width, so it stays inside the BBox. The
  // image is scaled to the box minus the 3-point margin on each side and placed at (3, 3).
  const std::string content =
      "q 0.12 0.23 0.58 RG 0.8 w 0.4 0.4 " + pdf_fixed(size.width - 0.8, 2) + " " +
      pdf_fixed(size.height - 0.8, 2) + " re S Q q " + pdf_fixed(size.width - 2 * kMargin, 2) +
      " 0 0 " + pdf_fixed(size.height - 2 * kMargin, 2) + " 3 3 cm /Im0 Do Q";
  const std::string form =
      "<</Type/XObject/Subtype/Form/BBox [0 0 " + pdf_number(size.width, 4) + " " +
      pdf_number(size.height, 4) + "]/Matrix " + kMatrices[quarter_turns(box.rotation)] +
      "/Resources <</XObject <</Im0 " + std::to_string(image_number) + " 0 R>>>>/Length " +
      std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream";
  const std::string sides =
      "/Width " + std::to_string(label.width) + "/Height " + std::to_string(label.height);
  return {
      {form_number, 0, form},
      {image_number, 0,
       image_stream("<</Type/XObject/Subtype/Image" + sides +
                        "/ColorSpace/DeviceRGB/BitsPerComponent 8/SMask " +
                        std::to_string(mask_number) + " 0 R",
                    label.rgb)},
      {mask_number, 0,
       image_stream("<</Type/XObject/Subtype/Image" + sides + "/ColorSpace/DeviceGray/BitsPerComponent 8",
                    label.mask)},
  };
}

}  // namespace brisvel::sign
