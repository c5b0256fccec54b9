// Pictures of text drawn with Qt, for the engine thread. Needs a
// QGuiApplication to exist for as long as it is used.
#pragma once

#include <memory>

#include "fonts/text_image.h"

namespace brisvel {

std::shared_ptr<fonts::TextRasterizer> make_qt_text_rasterizer();

}  // namespace brisvel
