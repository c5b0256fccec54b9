// What decides whether a page can hold a hit of a query, kept per page once a
// document has been searched, so that later queries pass over most pages
// without reading them again.
//
// PDFium matches a query by lower-casing the page's text and the query, and
// lets the query's words meet across spaces and line breaks. A key drops those
// separators and lower-cases every UTF-16 unit the same way, so whenever
// PDFium can match on a page, the query's key is a part of the page's key.
// The converse does not hold: a page whose key holds the query is still
// searched by PDFium, which alone decides the hits and their boxes.
#pragma once

#include <string>
#include <string_view>

namespace brisvel {

std::u16string find_key(std::u16string_view text);

// Whether a page with `page_key` may hold a hit of a query with `query_key`.
bool key_may_hold(std::u16string_view page_key, std::u16string_view query_key);

}  // namespace brisvel
