// "Sign with a certificate…": the kind of signature and the timestamp switch,
// for a visible one the box dragged on a page, the certificate from the user's store (or a file added to it), its
// password in a masked prompt, then the save dialog and the signing job.
#pragma once

#include <filesystem>
#include <optional>

#include "app/feature.h"
#include "app/features/redact/area_gesture.h"

namespace brisvel {

class FeatureRoutes;
class SettingsStore;

// Where the timestamp authorities may be named, one address per line.
inline constexpr std::string_view kTimestampServersSetting = "TimestampServers";

class SignFeature final : public Feature {
 public:
  // Without a folder the store is the user's own, looked up when it is used.
  SignFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings,
              std::filesystem::path store_folder = {});

  CommandId tool_command() const override { return box_tool_ ? command::kSignaturePlaced : 0; }
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  void put_down_tool() override { box_tool_ = false; }
  void tab_closing(DocId doc) override;

 private:
  void sign();
  void signature_placed();
  SignDocument new_job(DocId doc, bool timestamp) const;
  void choose_certificate(SignDocument job);
  std::filesystem::path store_folder() const;

  FeatureHost& host_;
  SettingsStore& settings_;
  std::filesystem::path store_folder_;
  bool box_tool_ = false;
  // The box dragged for a visible signature, until its job is made.
  std::optional<MarkedArea> placed_;
};

}  // namespace brisvel
