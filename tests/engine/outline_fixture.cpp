/*
 * Builds outline fixtures directly with qpdf's object model and reads outlines back the same way.
 * write_outlined_pdf has the fixture writer make plain pages, loads them into QPDF, and passes the
 * page objects to link_children, which recursively builds each item with make_item.
 * read_outline_with_qpdf walks the saved outline in pre-order and fills a ReadOutline that tests
 * compare against what the engine wrote. Both sides use only qpdf, so what the engine writes is
 * checked independently of its own reader.
 */
#include "outline_fixture.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>

#include "fixtures/pdf_writer.h"

namespace brisvel::testing {
namespace {

using Handle = QPDFObjectHandle;

Handle make_item(QPDF& pdf, const FixtureBookmark& b, Handle parent,
                 const std::vector<Handle>& pages) {
  Handle item = pdf.makeIndirectObject(Handle::newDictionary());
  item.replaceKey("/Title", Handle::newString(b.title));
  item.replaceKey("/Parent", parent);
  if (!b.uri.empty()) {
    Handle action = Handle::newDictionary();
    action.replaceKey("/S", Handle::newName("/URI"));
    action.replaceKey("/URI", Handle::newString(b.uri));
    item.replaceKey("/A", action);
  } else if (b.page >= 0) {
    // The array is parsed with a null placeholder, and slot 0 is then replaced by the page object,
    // because a page reference cannot be written into parsed text.
    item.replaceKey("/Dest", Handle::parse("[ null /Fit ]"));
    item.getKey("/Dest").setArrayItem(0, pages.at(size_t(b.page)));
  }
  // Both keys are set together because the reader counts an item as coloured only when both /C and
  // /F are present.
  if (b.coloured) {
    item.replaceKey("/C", Handle::parse("[ 1 0 0 ]"));
    item.replaceKey("/F", Handle::newInteger(2));
  }
  return item;
}

// Siblings are chained through /Next and /Prev in list order. The recursion always passes loop as
// false, so only the top level can get a sibling loop. /Count is the number of direct children:
// two children give /Count 2.
void link_children(QPDF& pdf, Handle parent, const std::vector<FixtureBookmark>& children,
                   const std::vector<Handle>& pages, bool loop) {
  std::vector<Handle> made;
  for (const FixtureBookmark& b : children) {
    Handle item = make_item(pdf, b, parent, pages);
    if (!made.empty()) {
      made.back().replaceKey("/Next", item);
      item.replaceKey("/Prev", made.back());
    }
    made.push_back(item);
    link_children(pdf, item, b.children, pages, false);
  }
  // A bookmark with no children gets no /First, /Last or /Count.
  if (made.empty()) return;
  parent.replaceKey("/First", made.front());
  parent.replaceKey("/Last", made.back());
  parent.replaceKey("/Count", Handle::newInteger(static_cast<long long>(made.size())));
  // The loop is made last, so /Last and /Count still describe a normal list.
  if (loop) made.back().replaceKey("/Next", made.front());
}

}  // namespace

void write_outlined_pdf(const std::filesystem::path& path, int pages,
                        const FixtureOutline& outline) {
  fixtures::FixtureDocument doc;
  for (int i = 0; i < pages; ++i) doc.pages.push_back({612, 792, 0, ""});
  const std::string plain = fixtures::make_pdf(doc);
  QPDF pdf;
  pdf.processMemoryFile("fixture", plain.data(), plain.size());
  const std::vector<Handle> page_list = pdf.getAllPages();
  // Set on the page tree root, so each page inherits the rotation without having its own /Rotate.
  if (outline.inherited_rotate_90) pdf.getRoot().getKey("/Pages").replaceKey("/Rotate", Handle::newInteger(90));
  // With no top-level items the catalog gets no /Outlines key at all.
  if (!outline.top.empty()) {
    Handle root = pdf.makeIndirectObject(Handle::parse("<< /Type /Outlines >>"));
    link_children(pdf, root, outline.top, page_list, outline.sibling_loop);
    pdf.getRoot().replaceKey("/Outlines", root);
  }
  QPDFWriter writer(pdf, path.c_str());
  // A fixed file ID keeps the written bytes the same from run to run.
  writer.setStaticID(true);
  writer.write();
}

ReadOutline read_outline_with_qpdf(const std::filesystem::path& path) {
  ReadOutline read;
  QPDF pdf;
  pdf.processFile(path.c_str());
  read.has_outlines = pdf.getRoot().hasKey("/Outlines");
  for (Handle object : pdf.getAllObjects())
    read.all_objects += (object.isStream() ? object.getDict() : object).unparse() + "\n";
  const std::vector<Handle> pages = pdf.getAllPages();
  QPDFOutlineDocumentHelper helper(pdf);
  std::function<void(std::vector<QPDFOutlineObjectHelper>, int)> walk =
      [&](std::vector<QPDFOutlineObjectHelper> level, int depth) {
        for (QPDFOutlineObjectHelper& item : level) {
          ReadBookmark b;
          b.title = item.getTitle();
          b.depth = depth;
          Handle page = item.getDestPage();
          // Pages are matched by object and generation number. A destination page that is not an
          // indirect object leaves the page at -1.
          for (size_t i = 0; i < pages.size(); ++i)
            if (page.isIndirect() && pages[i].getObjGen() == page.getObjGen()) b.page = int(i);
          Handle object = item.getObjectHandle();
          if (object.hasKey("/Dest")) b.dest = object.getKey("/Dest").unparse();
          // Only the action's /S name is kept, for example "/URI".
          if (object.getKey("/A").isDictionary()) b.action = object.getKey("/A").getKey("/S").unparse();
          b.coloured = object.hasKey("/C") && object.hasKey("/F");
          read.items.push_back(b);
          walk(item.getKids(), depth + 1);
        }
      };
  walk(helper.getTopLevelOutlines(), 0);
  return read;
}

}  // namespace brisvel::testing
