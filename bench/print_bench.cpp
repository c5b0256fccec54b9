// Peak memory of printing a long document into a PDF file through the Qt
// printer, the path a real printer takes too. The bands keep the pixels of
// one page part at a time, so the peak must not grow with the page count.
#include <sys/resource.h>

#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/shell/qt_print_target.h"
#include "bench_document.h"
#include "bench_engine.h"

using namespace brisvel;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication qt(argc, argv);
  constexpr int kPages = 500;
  fixtures::TempDir dir;
  const fs::path pdf = dir / "generated.pdf";
  fixtures::write_file(pdf, generated_document(kPages));

  BenchEngine engine(pdf);

  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString((dir / "printed.pdf").string()));
  printer->setPageSize(QPageSize(QPageSize::A4));
  std::vector<uint32_t> pages;
  for (uint32_t p = 0; p < kPages; ++p) pages.push_back(p);
  const auto start = std::chrono::steady_clock::now();
  engine.run(PrintDocument{BenchEngine::kDoc, pages, pdf,
                           std::make_shared<QtPrintTarget>(std::move(printer))});
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("print_seconds: %.1f\n", took);
  std::printf("print_peak_mib: %.0f\n", usage.ru_maxrss / 1024.0);
  return 0;
}
