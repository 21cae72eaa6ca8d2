// Stored paths (DOS form with drive letters and "\", or host form) mapped to host paths.
#pragma once
#include <string>
#include <string_view>

namespace korv {

// A stored value is in DOS form when it starts with a drive ("X:") or holds "\" and no "/".
bool IsDosForm(std::string_view stored);

bool IsSeparator(char c);
bool EndsWithSeparator(std::string_view path);
// Position of the last "\" or "/", or npos.
std::string_view::size_type LastSeparator(std::string_view path);

// Appends "\" (DOS form) or "/" (host form) unless the text already ends in a separator.
// An empty text stays empty.
std::string WithTrailingSeparator(std::string_view dir);

// The host directory of the process, ending in "/".
std::string CurrentDirectory();

struct HostPathResult {
  bool ok = false;
  std::string path;   // the host path when ok
  std::string error;  // why not, naming the variable to set
};

// Maps a stored path to a host path: drives through KORVANE_DRIVE_X, "\" to "/".
// Letter case is not resolved here (see ResolveCase).
HostPathResult HostPath(std::string_view stored);

enum class ResolveStatus { Found, NotFound, Ambiguous };
struct ResolvedPath {
  ResolveStatus status = ResolveStatus::NotFound;
  // Found: the existing entry. NotFound: the existing prefix as spelt on disk followed by the
  // remaining components as asked (the name a new file gets). Ambiguous: the directory searched.
  std::string path;
};

// Finds a host path, matching each component that does not exist with its exact spelling
// case-insensitively in its directory. Two or more such matches are ambiguous: never guessed.
ResolvedPath ResolveCase(const std::string& hostPath);

// An absolute host path with links, ".", ".." and doubled separators resolved as far as it
// exists, the rest normalised as text; a relative one is taken from the directory `from`.
// No trailing separator (but "/" for the root).
std::string CanonicalPath(const std::string& hostPath, const std::string& from);

}  // namespace korv
