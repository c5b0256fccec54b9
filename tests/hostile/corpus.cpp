/*
 * Reads the corpus manifest, a tab-separated table whose header line names the columns, into one
 * CorpusEntry per line, in a folder that corpus_dir finds from BRISVEL_CORPUS. Each line is split
 * on tabs, the password cell is reduced to the one key that opens the file, and the pdfium_result
 * cell decides between a file that opens, with its page and signature counts, and a failure code.
 * Every problem comes back as an empty result with `error` set, so callers must check that string
 * and not only the vector.
 */
#include "hostile/corpus.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace brisvel::hostile {
namespace {

// getline drops an empty field after the last separator, so "a\tb\t" gives two parts, not three,
// and an empty line gives none.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// "user=view owner=master", "typed=… prepared=SaSLprep": the one that opens.
std::optional<std::string> reading_password(const std::string& field) {
  std::optional<std::string> found;
  for (const std::string& word : split(field, ' ')) {
    const auto eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq);
    // A later match overwrites an earlier one: "user=A owner=B" gives A, and a field with neither
    // key gives nullopt.
    if (key == "user" || key == "prepared") found = word.substr(eq + 1);
  }
  return found;
}

// "opens; pages=30; bookmarks=11; sigs=0; secrev=6" as key=value pairs.
std::map<std::string, std::string> result_fields(const std::string& field) {
  std::map<std::string, std::string> fields;
  for (std::string item : split(field, ';')) {
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    const auto eq = item.find('=');
    if (eq != std::string::npos) fields[item.substr(0, eq)] = item.substr(eq + 1);
  }
  return fields;
}

}  // namespace

std::filesystem::path corpus_dir(std::string& error) {
  const char* dir = std::getenv("BRISVEL_CORPUS");
  if (!dir || !*dir) {
    error = "BRISVEL_CORPUS is not set: CTest sets it to the corpus beside the checkout";
    return {};
  }
  // The folder counts as present only when MANIFEST.tsv in it is a regular file.
  if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / "MANIFEST.tsv")) {
    error = std::string("no corpus at ") + dir +
            " (BRISVEL_CORPUS; CI keeps shared/corpus beside the checkout)";
    return {};
  }
  return dir;
}

std::vector<CorpusEntry> read_manifest(const std::filesystem::path& dir, std::string& error) {
  std::ifstream in(dir / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = split(line, '\t');
  std::map<std::string, size_t> column;
  for (size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
  for (const char* needed : {"name", "password", "pdfium_result", "qpdf_check_exit"})
    if (!column.count(needed)) {
      error = std::string("MANIFEST.tsv has no column ") + needed;
      return {};
    }
  std::vector<CorpusEntry> entries;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> cells = split(line, '\t');
    // Because getline loses a trailing empty cell, a line may be one cell short of the header; the
    // cell lambda turns that missing cell into "".
    if (cells.size() < header.size() - 1) {
      error = "MANIFEST.tsv line too short: " + line;
      return {};
    }
    auto cell = [&](const char* name) {
      const size_t i = column[name];
      return i < cells.size() ? cells[i] : std::string();
    };
    CorpusEntry entry;
    entry.name = cell("name");
    entry.password = reading_password(cell("password"));
    const std::string result = cell("pdfium_result");
    entry.qpdf_check_exit = std::atoi(cell("qpdf_check_exit").c_str());
    // rfind at position 0 is a prefix test; fields.at throws std::out_of_range when pages or sigs
    // is absent, and stoul throws on a value that is not a number.
    if (result.rfind("opens", 0) == 0) {
      const auto fields = result_fields(result);
      entry.opens = true;
      entry.pages = static_cast<unsigned>(std::stoul(fields.at("pages")));
      entry.signatures = static_cast<unsigned>(std::stoul(fields.at("sigs")));
    } else if (result.find("FPDF_ERR_FORMAT") != std::string::npos) {
      entry.failure_code = 3;
    } else if (result.find("FPDF_ERR_PASSWORD") != std::string::npos) {
      entry.failure_code = 4;
    } else if (result.find("FPDF_ERR_SECURITY") != std::string::npos) {
      entry.failure_code = 5;
    } else {
      error = "MANIFEST.tsv: outcome not understood for " + entry.name + ": " + result;
      return {};
    }
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) error = "MANIFEST.tsv lists no files";
  return entries;
}

}  // namespace brisvel::hostile
