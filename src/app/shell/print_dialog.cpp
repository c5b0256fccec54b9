// The system print dialog the window offers App.
#include <QPrintDialog>
#include <QPrinter>

#include "app/shell/main_widget.h"
#include "app/shell/qt_print_target.h"

namespace brisvel {
namespace {

// Reads back the range the dialog left on the printer; Current page and page ranges are kept, and
// every other range, a selection included, prints all pages.
PrintChoice choice_of(const QPrinter& printer) {
  PrintChoice choice;
  switch (printer.printRange()) {
    case QPrinter::CurrentPage:
      choice.pages = PrintChoice::Pages::Current;
      break;
    case QPrinter::PageRange:
      // Qt hands the ranges back sorted and merged: "3-5, 1" arrives as 1, 3-5.
      choice.pages = PrintChoice::Pages::Ranges;
      // Each range is copied as its from and to bounds; a negative bound would wrap round when
      // cast to unsigned, so it is raised to 0 first.
      for (const QPageRanges::Range& range : printer.pageRanges().toRangeList())
        choice.ranges.emplace_back(static_cast<uint32_t>(std::max(range.from, 0)),
                                   static_cast<uint32_t>(std::max(range.to, 0)));
      break;
    default:
      choice.pages = PrintChoice::Pages::All;
      break;
  }
  return choice;
}

}  // namespace

std::optional<PrintAnswer> MainWidget::ask_print(const PrintDialogSetup& setup) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (answers_) {
    // A scripted answer prints every page into the PDF file it names.
    auto answer = scripted_answer("a print dialog");
    // No answer, an empty one or "cancel" acts as Cancel, so no printer reaches the engine.
    if (!answer || answer->empty() || *answer == "cancel") return std::nullopt;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(*answer));
    return PrintAnswer{PrintChoice{}, std::make_shared<QtPrintTarget>(std::move(printer))};
  }
  QPrintDialog dialog(printer.get(), this);
  // A document reporting zero pages still gives the dialog the range 1..1, so the maximum never
  // falls below the minimum of 1.
  dialog.setMinMax(1, static_cast<int>(std::max<uint32_t>(setup.page_count, 1)));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintCurrentPage |
                    QAbstractPrintDialog::PrintShowPageSize);
  // The printer is read only after the dialog is accepted; its ownership then moves into the
  // target the engine uses.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  PrintChoice choice = choice_of(*printer);
  return PrintAnswer{std::move(choice), std::make_shared<QtPrintTarget>(std::move(printer))};
}

}  // namespace brisvel
