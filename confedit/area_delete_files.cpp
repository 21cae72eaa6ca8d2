/*
 * BaseFileGuard reads the owners of every base once, when it is built. Delete then checks each
 * area's base against those owners before removing files, and Release drops an area's claim so
 * later checks see the base as less shared. Every refusal is logged with the area's name and also
 * returned.
 */
#include "confedit/area_delete_files.h"

#include "confedit/area_bases.h"

#include "core/log.h"
#include "core/text.h"

namespace korv::confedit {

namespace {

std::string Refused(const AreaRecord& area, const std::string& why) {
  std::string text = "Files of " + TrimRight(area.Text(area::FidoName)) + " not deleted: " + why;
  LogTimed("[AreaDelete] " + text);
  return text;
}

}  // namespace

BaseFileGuard::BaseFileGuard() : owners_(SystemBaseOwners()) {}

void BaseFileGuard::Release(uint16_t nr, const AreaRecord& area) { owners_.Release(owners_.Describe(area), nr); }

std::string BaseFileGuard::Delete(uint16_t nr, const AreaRecord& area, BaseFileSet set) {
  const BaseType type = BaseTypeOf(area.Byte(area::FidoBaseType));
  // A type with no files for this set is left alone, except Msg, which is handled by the next
  // check.
  if (type != BaseType::Msg && BaseExtensions(type, set).empty()) return {};
  // A Msg base keeps its files when only the area's type changes.
  if (type == BaseType::Msg && set == BaseFileSet::TypeChange) return {};
  const BaseIdentity base = owners_.Describe(area);
  if (std::string why = owners_.DeleteRefusal(base, nr); !why.empty()) return Refused(area, why);
  // A false result from BaseDeleteFiles is reported as a directory that cannot be searched.
  if (!BaseDeleteFiles(base, set)) return Refused(area, "its directory " + base.directory + " cannot be searched");
  return {};
}

}  // namespace korv::confedit
