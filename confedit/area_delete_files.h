// The message base files deleted together with an area, or when its base type changes: only
// that base's own files, never a directory, a root, or a base that something else still uses.
#pragma once
#include <string>
#include <unordered_map>

#include "tdb/database_records.h"

namespace korv::confedit {

// Which file names belong to a base: those an area deletion removes, or those a change of
// the base type removes (the older set of names).
enum class BaseFileSet { AreaDeletion, TypeChange };

// Counts the users of every base (areas in use and the configuration's mail paths) once, so
// each deletion can tell a shared base without reading the area base again.
class BaseFileGuard {
 public:
  BaseFileGuard();
  // Deletes the files of the area's base unless its path is unsafe or shared. Returns why
  // nothing was deleted (also logged), or an empty text.
  std::string Delete(const AreaRecord& area, BaseFileSet set);
  // The area no longer uses its base (it was deleted).
  void Release(const AreaRecord& area);

 private:
  std::unordered_map<std::string, int> users_;
};

}  // namespace korv::confedit
