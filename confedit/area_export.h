// The area base written out as an AREAS.BBS or a Squish-style area configuration.
#pragma once
#include <string>

namespace korv::confedit {

// The whole file, lines ending in CR LF; dateText is the FTS-0001 date of the header.
std::string AreasBbsText(const std::string& dateText);
std::string SquishConfigText(const std::string& dateText);

enum class ExportFormat { AreasBbs, Squish };

// Writes the export through name.$$$, renamed over the name only when every byte was written,
// so a tosser never reads half a file. False when the file could not be written; the old file,
// if any, is then untouched.
bool WriteExport(ExportFormat format, const std::string& name);

// Menu and command line: with a name, no dialogs (a line on standard output, exit code from the
// result); with an empty name the file name is asked for first. False on failure.
bool ExportAreasBbs(const std::string& name);
bool ExportSquishConfig(const std::string& name);

}  // namespace korv::confedit
