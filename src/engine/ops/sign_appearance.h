// What a visible signature shows: a framed box with the signer's name and
// the signing date, as the three objects (form, image, image mask) the
// signature update writes beside the widget. Plain data in, plain data out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/text_image.h"
#include "engine/ops/sign_update.h"

namespace brisvel::sign {

// The box the user drew, in PDF user space, and the page's rotation.
struct VisibleBox {
  uint32_t page = 0;
  float left = 0, bottom = 0, right = 0, top = 0;
  int rotation = 0;  // degrees, a multiple of 90
};

// The box as it reads on the screen: sides in points (exchanged on a page
// turned a quarter), and the label picture's size at three pixels a point
// inside a 3-point margin.
struct AppearanceSize {
  double width = 0, height = 0;
  int image_width = 0, image_height = 0;
};
AppearanceSize appearance_size(const VisibleBox& box);

// "Digitally signed by <name>" and the date, on two lines.
std::string appearance_text(std::string_view signer, const SigningTime& time);

// The widget's "/Rect [...]/AP <</N form 0 R>>" entries.
std::string widget_placement(const VisibleBox& box, uint32_t form_number);

// The form XObject at `form_number`, its image at the next number and the
// image's mask at the one after: `label` must be the size appearance_size
// gives.
std::vector<UpdateObject> appearance_objects(const VisibleBox& box, const fonts::TextImage& label,
                                             uint32_t form_number);

}  // namespace brisvel::sign
