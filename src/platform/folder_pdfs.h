// The files the start screen offers: the recent documents that still exist and
// the newest PDFs in the folder of the most recent one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel {

inline constexpr std::size_t kFolderPdfLimit = 60;

// A path on another machine ("//host/share/..."): never touched, so a share
// that has gone away cannot stall the window.
bool is_network_path(std::string_view path);

// "pdf" after the last dot, in any case, after a non-empty stem: "report.PDF"
// counts, ".pdf", "a.pdfx" and "a.pd" do not.
bool has_pdf_extension(std::string_view file_name);

// The newest `limit` regular files with a PDF extension in `folder` (links,
// folders, pipes, sockets and devices are left out: opening a pipe would block
// the engine for ever), newest first, equal times by path; paths in `skip` are
// left out too. A folder that cannot be read gives nothing.
std::vector<std::filesystem::path> folder_pdfs(const std::filesystem::path& folder,
                                               std::span<const std::filesystem::path> skip,
                                               std::size_t limit = kFolderPdfLimit);

struct StartFiles {
  std::vector<std::filesystem::path> recent;  // in recent-list order, each still there
  std::optional<std::filesystem::path> folder;
  std::vector<std::filesystem::path> in_folder;
};

// From the recent list's paths: those that are files (network paths unchecked),
// and the PDFs of the first one's folder that are not recent themselves.
StartFiles gather_start_files(std::span<const std::string> recent_paths);

}  // namespace brisvel
