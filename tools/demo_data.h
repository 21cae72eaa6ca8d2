// Fills a new demo system with believable data: groups, areas with small message bases,
// users of the four kinds with their subscriptions, and mailing lists.
#pragma once
#include <string>

namespace korv::demo {

// dir: the system directory, whose databases are empty and open. False when a write failed.
bool FillDemoSystem(const std::string& dir);

}  // namespace korv::demo
