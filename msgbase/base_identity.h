// Which message base a stored path names, and who else uses it. Two paths name the same base
// when their directories are the same directory on disk (links, ".", "..", doubled separators
// and letter case settled; device and inode decide) and, for Squish and JAM, their base names
// agree without regard to case. Every "same base" and "this base's files" decision goes
// through here, never through the text of the paths.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tdb/basetype.h"

namespace korv {

class AreaRecord;
class ConfigRecord;

struct BaseIdentity {
  BaseType type = BaseType::None;
  std::string stored;     // the path as stored, trailing blanks removed
  std::string directory;  // the resolved host directory, ending in "/"
  std::string name;       // Squish and JAM: the base name; *.MSG: empty
  std::string key;        // equal for two descriptions of one base
  bool leavesFrom = false;  // a relative path that climbs out of its starting directory
  bool driveRoot = false;   // "C:\\": the root of a mapped drive
  std::string problem;    // why the path names no base at all; empty when it does

  bool Valid() const { return problem.empty(); }
  bool IsRoot() const { return directory == "/" || driveRoot; }
  // The host path of a file of a Squish or JAM base: directory + name + extension.
  std::string File(std::string_view extension) const { return directory + name + std::string(extension); }
};

// Describes the base of a stored path; a relative path is taken from the host directory `from`.
BaseIdentity DescribeBase(BaseType type, std::string_view stored, const std::string& from);
// A stored directory as an absolute host path, a relative one taken from `from`; `from` itself
// when the text is empty or names no host directory (an unmapped drive).
std::string HostDirectoryOf(std::string_view stored, const std::string& from);
// The key of a host directory alone (to compare a *.MSG base with the system directory).
std::string DirectoryKey(const std::string& hostDirectory);

// The files that belong to a base: those an area deletion removes, or those a change of the
// base type removes (the older set of names).
enum class BaseFileSet { AreaDeletion, TypeChange };
const std::vector<const char*>& BaseExtensions(BaseType type, BaseFileSet set);
// Deletes the files of a base (a *.MSG directory: its message files and LASTREAD, never the
// directory). False when the directory cannot be searched.
bool BaseDeleteFiles(const BaseIdentity& base, BaseFileSet set);

// Who uses a base: an area, a netmail-type area, or one of the configured mail bases.
enum class BaseUse { Area, NetmailArea, Netmail, MailBase };

// The bases in use in a system: the configured netmail, bad-mail, dupe and private bases and
// those claimed by areas. Tells why a base may not be used by an area, naming both sides.
class BaseOwners {
 public:
  // Relative paths are taken from `from`; the system directory comes from the configuration
  // (`from` when it names none).
  BaseOwners(const ConfigRecord& config, const std::string& from);

  BaseIdentity Describe(BaseType type, std::string_view stored) const;
  BaseIdentity Describe(const AreaRecord& area) const;
  // Records an area (by record number, 0 for none) as a user of its base.
  void Claim(const BaseIdentity& base, uint32_t areaNr, std::string_view areaName, bool netmailArea);
  void Release(const BaseIdentity& base, uint32_t areaNr);

  // Why an area may not have this base; empty when it may. Area `self` is not counted.
  std::string Refusal(const BaseIdentity& base, bool netmailArea, uint32_t self = 0) const;
  // Why the files of this base may not be deleted with area `self`: any other user, or a place
  // that is no base of its own. Empty when they may.
  std::string DeleteRefusal(const BaseIdentity& base, uint32_t self) const;

 private:
  struct Owner {
    uint32_t areaNr;  // 0 for a configured base
    BaseUse use;
    std::string what;  // "the base of area X (path)", "the netmail directory path", ...
  };
  std::string PlaceProblem(const BaseIdentity& base) const;
  const Owner* FirstOther(const BaseIdentity& base, uint32_t self, bool netmailArea) const;

  std::string from_;
  std::string systemKey_, systemDir_;
  std::unordered_map<std::string, std::vector<Owner>> owners_;
};

}  // namespace korv
