/*
 * Maps stored paths to host paths and matches their letter case against the disk. HostPath turns
 * DOS form into host form through KORVANE_DRIVE_X variables. ResolveCase then looks up each
 * component that does not exist exactly, using CaseMatches and MatchedIn to scan its directory.
 * CanonicalPath normalises a host path for comparison. The lookup helpers split only on "/", so
 * ResolveCase expects host form.
 */
#include "platform/hostpath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace korv {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// 32 is the ASCII distance between the cases: 'a' (97) becomes 'A' (65).
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// "C:" and "c:foo" have a drive; "1:" does not.
bool HasDrive(std::string_view s) { return s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':'; }

// lstat looks at the entry itself, so a dangling symbolic link still counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Empty components from leading, trailing or doubled slashes are dropped: "/a//b/" gives {"a",
// "b"}. ResolveCase keeps track of the leading and trailing slash itself.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Names in dir that equal name ignoring ASCII case.
std::vector<std::string> CaseMatches(const std::string& dir, const std::string& name) {
  std::vector<std::string> found;
  // An empty dir means the current directory. A directory that cannot be opened yields no matches,
  // which MatchedIn reports as NotFound.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) found.emplace_back(e->d_name);
  }
  closedir(d);
  return found;
}

// name looked up in dir (as spelt on disk, ending in "/"), ignoring case.
ResolvedPath MatchedIn(const std::string& dir, const std::string& name) {
  ResolvedPath r;
  const std::vector<std::string> matches = CaseMatches(dir, name);
  // Two names such as "Foo" and "FOO" both matching "foo" make the lookup Ambiguous.
  r.status = matches.size() > 1 ? ResolveStatus::Ambiguous
             : matches.empty()  ? ResolveStatus::NotFound
                                : ResolveStatus::Found;
  // Without a single match, the name keeps the spelling asked for.
  r.path = dir + (matches.size() == 1 ? matches[0] : name);
  return r;
}

}  // namespace

bool IsDosForm(std::string_view stored) {
  if (HasDrive(stored)) return true;
  // "a\b" is DOS form, but "a\b/c" is host form because it holds a "/". A bare name with neither
  // separator is host form.
  return stored.find('\\') != std::string_view::npos && stored.find('/') == std::string_view::npos;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EndsWithSeparator(std::string_view path) { return !path.empty() && IsSeparator(path.back()); }

std::string_view::size_type LastSeparator(std::string_view path) {
  return path.find_last_of("\\/");
}

std::string WithTrailingSeparator(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || EndsWithSeparator(out)) return out;
  // The separator follows the text's own form: "C:dir" gets "\", "dir" gets "/".
  out += IsDosForm(out) ? '\\' : '/';
  return out;
}

std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles until it fits.
  // Any other error falls back to "./".
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "./";
    buf.resize(buf.size() * 2);
  }
  // Cuts the unused NULs after the directory name.
  buf.resize(buf.find('\0'));
  if (buf.empty() || buf.back() != '/') buf += '/';
  return buf;
}

HostPathResult HostPath(std::string_view stored) {
  HostPathResult r;
  if (!IsDosForm(stored)) {
    r.ok = true;
    r.path = std::string(stored);
    return r;
  }
  std::string root;
  std::string_view rest = stored;
  char drive = 0;
  if (HasDrive(stored)) {
    drive = AsciiUpper(stored[0]);
    rest = stored.substr(2);
  } else if (!stored.empty() && stored[0] == '\\') {
    drive = 'C';  // a rooted path without a drive is on the current drive
  }
  // Example: "D:\Work\a.txt" with KORVANE_DRIVE_D=/srv/d becomes "/srv/d/Work/a.txt". The
  // drive-relative "D:a.txt" lands under the same root.
  if (drive) {
    std::string var = std::string("KORVANE_DRIVE_") + drive;
    const char* mapped = std::getenv(var.c_str());
    if (!mapped || !*mapped) {
      r.error = "drive " + std::string(1, drive) + ": is not mapped; set " + var +
                " to the directory that stands for it";
      return r;
    }
    root = mapped;
    if (root.back() != '/') root += '/';
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  }
  r.path = root;
  // Without a drive, as in "a\b", the result stays relative: "a/b".
  for (char c : rest) r.path += (c == '\\') ? '/' : c;
  r.ok = true;
  return r;
}

ResolvedPath ResolveCase(const std::string& hostPath) {
  ResolvedPath r;
  // An existing path keeps its exact spelling, and no directory is read.
  if (Exists(hostPath)) {
    r.status = ResolveStatus::Found;
    r.path = hostPath;
    return r;
  }
  // Mostly only the last name is missing or spelt otherwise, in a directory spelt as on disk:
  // one look into that directory settles it, without a test of every directory above.
  const size_t slash = hostPath.rfind('/');
  // The shortcut needs a slash that is neither first nor last, no doubled slash, and an existing
  // parent. Anything else takes the walk below.
  if (slash != std::string::npos && slash > 0 && slash + 1 < hostPath.size() &&
      hostPath.find("//") == std::string::npos && Exists(hostPath.substr(0, slash)))
    return MatchedIn(hostPath.substr(0, slash + 1), hostPath.substr(slash + 1));
  const bool absolute = !hostPath.empty() && hostPath[0] == '/';
  const bool trailingSlash = !hostPath.empty() && hostPath.back() == '/';
  std::vector<std::string> parts = SplitComponents(hostPath);
  std::string cur = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string exact = cur + parts[i];
    // "." and ".." are kept as written without a lookup, and an exactly existing name needs no
    // scan.
    if (parts[i] == "." || parts[i] == ".." || Exists(exact)) {
      cur = exact + (i + 1 < parts.size() ? "/" : "");
      continue;
    }
    r = MatchedIn(cur, parts[i]);
    if (r.status != ResolveStatus::Found) {
      // The components after the failing one are appended as asked.
      for (size_t j = i + 1; j < parts.size(); ++j) r.path += "/" + parts[j];
      if (r.status == ResolveStatus::NotFound && trailingSlash) r.path += '/';
      return r;
    }
    // r.path holds the spelling found on disk, so later components are looked up under it.
    cur = r.path + (i + 1 < parts.size() ? "/" : "");
  }
  if (trailingSlash && (cur.empty() || cur.back() != '/')) cur += '/';
  r.status = ResolveStatus::Found;
  r.path = cur;
  return r;
}

std::string CanonicalPath(const std::string& hostPath, const std::string& from) {
  namespace fs = std::filesystem;
  fs::path p(hostPath);
  // A relative path is taken from `from`, not from the process's directory.
  if (p.is_relative()) p = fs::path(from) / p;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(p, ec);
  // If weakly_canonical fails, the path is normalised as text alone.
  std::string text = (ec ? p.lexically_normal() : real).string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace korv
