// "Sign with a certificate…": the kind of signature and the timestamp switch,
// the certificate from the user's store (or a file added to it), its
// password in a masked prompt, then the save dialog and the signing job.
#pragma once

#include <filesystem>

#include "app/feature.h"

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

 private:
  void sign();
  void choose_certificate(SignDocument job);
  std::filesystem::path store_folder() const;

  FeatureHost& host_;
  SettingsStore& settings_;
  std::filesystem::path store_folder_;
};

}  // namespace brisvel
