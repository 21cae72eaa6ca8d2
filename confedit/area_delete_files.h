// The message base files deleted together with an area, or when its base type changes: only
// that base's own files, never a directory, a root, or a base that something else still uses.
#pragma once
#include <cstdint>
#include <string>

#include "msgbase/base_identity.h"
#include "tdb/database_records.h"

namespace korv::confedit {

// Knows every user of every base (areas in use and the configuration's mail bases) once, so
// each deletion can tell a shared base without reading the area base again.
class BaseFileGuard {
 public:
  BaseFileGuard();
  // Deletes the files of area nr's base unless its path is unsafe or shared. Returns why
  // nothing was deleted (also logged), or an empty text.
  std::string Delete(uint16_t nr, const AreaRecord& area, BaseFileSet set);
  // Area nr no longer uses its base (it was deleted).
  void Release(uint16_t nr, const AreaRecord& area);

 private:
  BaseOwners owners_;
};

}  // namespace korv::confedit
