// The find keys of a document's pages (see text/find_key.h), kept from the
// first search of the document so later queries skip the pages that cannot
// match. A key is only true of the content it was read from: every change to
// the document drops them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisvel {

class FindText {
 public:
  // Null until the page's key is kept.
  const std::u16string* key(uint32_t page) const {
    return page < keys_.size() && keys_[page] ? &*keys_[page] : nullptr;
  }
  void keep(uint32_t page, std::u16string key) {
    if (page >= keys_.size()) keys_.resize(page + 1);
    if (keys_[page]) bytes_ -= keys_[page]->size() * sizeof(char16_t);
    bytes_ += key.size() * sizeof(char16_t);
    keys_[page] = std::move(key);
  }
  void clear() {
    keys_.clear();
    keys_.shrink_to_fit();
    bytes_ = 0;
  }
  // The characters held, without the bookkeeping.
  size_t bytes() const { return bytes_; }

 private:
  std::vector<std::optional<std::u16string>> keys_;
  size_t bytes_ = 0;
};

}  // namespace brisvel
