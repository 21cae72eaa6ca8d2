/*
 * Answers DOS-style file questions on a host file system. Plain names are tested through
 * LocateFile, while a wildcard in the last component sets off a directory scan with DOS matching.
 * Directory texts become full DOS paths or absolute host paths, resolved without touching the
 * disk. Attachment names become 8.3 names, and the numbered variants from ForEachCandidate serve
 * both the existence test in DosNameUnique and the exclusive create in DosNameCreate.
 */
#include "core/filenames.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "core/text.h"

namespace korv {

namespace {

// "*" any run of characters, "?" any one, the rest ignoring case. After a mismatch only the
// last "*" takes one more character: an earlier one could gain nothing the last cannot, so a
// pattern of many stars takes time in proportion to the name, not to its power.
bool WildMatch(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      // The star first matches nothing; its position and the name position are kept for
      // backtracking.
      star = p++;
      resume = n;
    } else if (p < pat.size() && (pat[p] == '?' || UpperChar(pat[p]) == UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more name character: "A*C" against "ABC" fails C against B, so the
      // star takes B and then C matches C.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool DosWildMatch(std::string_view pat, std::string_view name) {
  if (WildMatch(pat, name)) return true;
  // "NAME.*" also finds "NAME" without an extension, as the DOS search did.
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return WildMatch(pat.substr(0, pat.size() - 2), name);
  return false;
}

bool WildcardExists(std::string_view name) {
  auto sep = LastSeparator(name);
  // Without a separator the search runs in the current directory.
  std::string dir = sep == std::string_view::npos ? std::string() : std::string(name.substr(0, sep + 1));
  std::string_view pattern = sep == std::string_view::npos ? name : name.substr(sep + 1);
  std::string hostDir = "./";
  if (!dir.empty()) {
    bool exists = false;
    if (!LocateFile(dir, hostDir, exists) || !exists) return false;
  }
  DIR* d = opendir(hostDir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (DosWildMatch(pattern, n)) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

// "." and ".." resolved without looking at the disk.
std::string LexicallyAbsolute(std::string_view path) {
  // Empty and "." segments drop, and ".." removes the one before it (nothing at the root):
  // "/a//b/../c" gives "/a/c/".
  std::string full = (!path.empty() && path[0] == '/') ? std::string(path) : CurrentDirectory() + std::string(path);
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i <= full.size(); ++i) {
    if (i == full.size() || full[i] == '/') {
      if (cur == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!cur.empty() && cur != ".") {
        parts.push_back(cur);
      }
      cur.clear();
    } else {
      cur += full[i];
    }
  }
  std::string out = "/";
  for (const std::string& p : parts) out += p + "/";
  return out;
}

std::string NormaliseDosForm(std::string text) {
  std::string s;
  for (char c : UpperText(text))
    if (c != ' ') s += c;
  if (s.empty() || (s.size() == 2 && s[1] == ':')) return s;
  // "d: foo" ends as "D:\FOO\" and "\TMP" as "C:\TMP\"; any other text is relative and is resolved
  // as a host path.
  if (s.back() != '\\') s += '\\';
  bool drive = s.size() >= 2 && s[1] == ':';
  if (drive && s[2] != '\\') return s.substr(0, 2) + "\\" + s.substr(2);  // drive root is its directory
  if (drive) return s;
  if (s[0] == '\\') return "C:" + s;
  // Relative to the current directory, which is a host path.
  std::string rel;
  for (char c : s) rel += c == '\\' ? '/' : c;
  return LexicallyAbsolute(rel);
}

// Letters, digits, ".", "\", "~" and some punctuation pass; blanks, "/", "*", "?", ":" and control
// characters do not.
bool AllowedInDosName(unsigned char c) {
  return c == '!' || (c >= '#' && c <= ')') || (c >= '-' && c <= '9' && c != '/') ||
         (c >= '@' && c <= 'Z') || c == '\\' || (c >= '^' && c <= '{') || c == '}' || c == '~';
}

bool Exists(const std::string& name, bool& failed) {
  std::string host;
  bool exists = false;
  // failed separates a lookup that could not run from a name that is absent.
  failed = !LocateFile(name, host, exists);
  return exists;
}

char CounterDigit(int v) { return v < 10 ? char('0' + v) : char('A' + v - 10); }

// Offers take() the candidates DosNameUnique tries, in order and made one at a time, until it
// accepts one; false when none was accepted or the name does not split cleanly.
bool ForEachCandidate(std::string_view name, const std::function<bool(const std::string&)>& take) {
  size_t tilde = name.find("~0.");
  std::string base, ext;
  int start = 0;
  if (tilde != std::string_view::npos) {
    base = std::string(name.substr(0, tilde));
    start = 1;
  } else {
    base = std::string(name.substr(0, name.find('.')));
  }
  size_t dot = name.find('.');
  if (dot != std::string_view::npos) ext = std::string(name.substr(dot, 4));
  // The name must rebuild from base, marker and at most a dot and three characters, else no
  // candidate is offered.
  if (base + (start ? "~0" : "") + ext != name) return false;
  // Counters below 36 give six base characters and one digit, the rest five characters and two
  // digits, low digit first: "REPORT~0.TXT" tries "REPORT~1.TXT" to "REPORT~Z.TXT", then
  // "REPOR~01.TXT".
  for (int counter = start; counter <= 1295; ++counter) {
    std::string cand = base.substr(0, counter < 36 ? 6 : 5) + "~" + CounterDigit(counter % 36);
    if (counter >= 36) cand += CounterDigit(counter / 36);
    if (take(cand + ext)) return true;
  }
  return false;
}

}  // namespace

bool FileExists(std::string_view name) {
  auto sep = LastSeparator(name);
  std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  // Wildcards count only in the last component.
  if (last.find_first_of("*?") != std::string_view::npos) return WildcardExists(name);
  bool failed = false;
  return Exists(std::string(name), failed);
}

bool FileLockFirstByte(int fd) { return LockFirstByte(fd); }

bool FileUnlockFirstByte(int fd) {
  UnlockFirstByte(fd);
  return true;
}

std::string DirectoryNormalise(std::string_view text) {
  std::string t = Trim(text);
  if (t.empty()) return t;
  if (IsDosForm(t)) return NormaliseDosForm(t);
  return LexicallyAbsolute(t);
}

std::string DosNameMake(std::string_view input) {
  auto sep = LastSeparator(input);
  std::string name(sep == std::string_view::npos ? input : input.substr(sep + 1));
  bool changed = false;
  for (char& c : name) {
    if (!AllowedInDosName(static_cast<unsigned char>(c))) {
      c = '_';
      changed = true;
    }
  }
  std::string base = name, ext;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
    if (ext.size() > 3) {
      ext.resize(3);
      changed = true;
    }
    // "$$$", "$$S", ...: the tools' own work and intent files, which a decoded file never imitates.
    if (ext.starts_with("$$")) {
      std::replace(ext.begin(), ext.end(), '$', '_');
      changed = true;
    }
  }
  // Dots left in the base become "_" because only the last dot marks the extension.
  for (char& c : base) {
    if (c == '.') {
      c = '_';
      changed = true;
    }
  }
  // "my report.text" gets "_" for the blank and the extension "tex", so the base becomes
  // "my_rep~0" and the result "MY_REP~0.TEX".
  if (base.size() > 8 || changed) base = base.substr(0, 6) + "~0";
  return UpperText(ext.empty() ? base : base + "." + ext);
}

std::string DosNameUnique(std::string_view directory, std::string_view name) {
  const std::string dir(directory);
  bool failed = false;
  // A name that is not found, or is longer than 12 characters, is returned as given.
  if (!Exists(dir + std::string(name), failed) || name.size() > 12) return dir + std::string(name);
  std::string free;
  ForEachCandidate(name, [&](const std::string& cand) {
    const bool exists = Exists(dir + cand, failed);
    if (!exists && !failed) free = dir + cand;
    // Stops at the first candidate found free or whose test failed; a failed test records nothing,
    // so the plain name comes back.
    return !exists || failed;
  });
  return free.empty() ? dir + std::string(name) : free;
}

int DosNameCreate(std::string_view directory, std::string_view name, std::string& chosen) {
  int fd = -1;
  const auto attempt = [&](std::string_view cand) {
    chosen = std::string(directory) + std::string(cand);
    fd = CreateFile(chosen, CreateMode::Exclusive);
    // Only an existing file moves on to the next candidate; success or any other error ends the
    // search with fd, errno and chosen taken from that try.
    return fd >= 0 || errno != EEXIST;
  };
  if (attempt(name) || ForEachCandidate(name, attempt)) return fd;
  // Every candidate existed, or the name produced none.
  errno = EEXIST;
  return -1;
}

}  // namespace korv
