// "Make the file smaller…": the modify permission is checked, then the output
// step runs with "(smaller)" offered. The size report arrives as a notice
// after the job.
#pragma once

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class SmallerFeature final : public Feature {
 public:
  SmallerFeature(FeatureHost& host, FeatureRoutes& routes);

 private:
  void make_smaller();

  FeatureHost& host_;
};

}  // namespace brisvel
