// Comparing the texts of two open documents on the engine thread.
#pragma once

#include <cstddef>
#include <string>

#include "protocol/compare.h"
#include "i18n/tr.h"

namespace brisvel {

class OpContext;

// "Pages where the text differs: 3 / 4  (F7)", or that the texts are the same.
std::string compare_summary(UiLanguage language, size_t pages_a, size_t pages_b);

// Reads every page of both documents, then sends CompareResult for the left
// document, for the right one, and the summary as a Notice. A document
// without pages counts as an empty one: the summary always comes.
void handle(OpContext& context, const CompareDocuments& request);

}  // namespace brisvel
