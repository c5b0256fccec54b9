// "Add a password…" and "Remove the password…": the permission check, then
// the password prompt or straight the output step. The engine answers whether
// the document had a password at all.
#pragma once

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class PasswordsFeature final : public Feature {
 public:
  PasswordsFeature(FeatureHost& host, FeatureRoutes& routes);

 private:
  void add_password();
  void remove_password();

  FeatureHost& host_;
};

}  // namespace brisvel
