// Storing the current message in a JAM base.
#pragma once
#include <string_view>

namespace korv {

class AreaRecord;

// Stores the current message in the base (created when missing) as one message, or as several
// of at most MaxJamLength body bytes each. An empty area name stores it in the configured
// netmail base. True only when every part was written whole: text, header with subfields,
// index record and base header. A failed save leaves the three files as they were before it.
bool JamSaveMessage(std::string_view areaName, std::string_view basePath, bool echomail = false);
// The same for an area record (echomail by its area type).
bool JamSaveMessage(const AreaRecord& area);

}  // namespace korv
