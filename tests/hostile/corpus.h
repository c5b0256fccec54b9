// The shared corpus of real files and what its manifest says about each.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brisvel::hostile {

struct CorpusEntry {
  std::string name;
  // The password that opens it for reading, when it has one we know.
  std::optional<std::string> password;
  bool opens = false;
  unsigned pages = 0;
  // PDFium's FPDF_ERR_* code when it must not open.
  unsigned long failure_code = 0;
  // qpdf --check's exit status for the original: 0 clean, 3 warnings, 2 errors.
  int qpdf_check_exit = 0;
  unsigned signatures = 0;
};

// The folder named by BRISVEL_CORPUS; empty with `error` set when it is not
// there, so the caller can fail instead of passing with nothing checked.
std::filesystem::path corpus_dir(std::string& error);

// Reads MANIFEST.tsv; a line it cannot read is an error, not a file left out.
std::vector<CorpusEntry> read_manifest(const std::filesystem::path& dir, std::string& error);

}  // namespace brisvel::hostile
