// Imports of area lists, links and feeds from other systems' files into the area and user
// bases. They add and subscribe; they never delete areas or users. Each returns false when the
// file could not be used at all (the view has been told why).
#pragma once
#include <string>

#include "confedit/area_io.h"
#include "tdb/database_sets.h"

namespace korv::confedit {

// The first line (the origin line) is skipped; "base-entry tag nodes..." follow.
bool ImportAreasBbs(const std::string& file, GroupSet groups, ImportView& view);
// ECHOAREA lines of a Squish-style configuration.
bool ImportSquishConfig(const std::string& file, GroupSet groups, ImportView& view);
// The binary GEcho files.
bool ImportGechoAreas(const std::string& file, ImportView& view);
bool ImportGechoNodes(const std::string& file, ImportView& view);
// Waffle files: the newsgroups list, SYSTEMS, PATHS and the UUCICO FEEDS.
bool ImportNewsgroups(const std::string& file, GroupSet groups, ImportView& view);
bool ImportSystems(const std::string& file, ImportView& view);
bool ImportPaths(const std::string& file, ImportView& view);
bool ImportFeeds(const std::string& file, ImportView& view);

// "name(line)" for messages about one line of a file.
std::string LinePlace(const std::string& file, uint32_t line);

}  // namespace korv::confedit
