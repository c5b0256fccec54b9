// The one list of the window's features, in the order App asks them: the
// first feature that takes a press, a double click or a cursor question wins,
// and page marks are painted in this order. A new feature is a folder beside
// the others holding a Feature subclass, its line here, and its sources in
// src/app/CMakeLists.txt; App itself does not change.
#pragma once

#include <memory>
#include <vector>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;
class SettingsStore;

std::vector<std::unique_ptr<Feature>> make_features(FeatureHost& host, FeatureRoutes& routes,
                                                    SettingsStore& settings);

}  // namespace brisvel
