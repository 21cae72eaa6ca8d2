/*
 * Collects who owns which message base and answers whether an area may use a base. The owners
 * start from the configured record with the system directory as the base for relative paths, and
 * each undeleted, readable area then claims its own base. Only Msg, Squish and Jam areas take
 * part.
 */
#include "confedit/area_bases.h"

#include "core/text.h"
#include "platform/hostpath.h"
#include "tdb/config.h"
#include "tdb/database.h"

namespace korv::confedit {

namespace {

bool HasBase(const AreaRecord& area) {
  const BaseType type = BaseTypeOf(area.Byte(area::FidoBaseType));
  return type == BaseType::Msg || type == BaseType::Squish || type == BaseType::Jam;
}

bool NetmailArea(const AreaRecord& area) { return area.Byte(area::AreaType) == 1; }

}  // namespace

BaseOwners SystemBaseOwners() {
  BaseOwners owners(Config().record, HostDirectoryOf(Config().systemPath, CurrentDirectory()));
  AreaRecord a;
  for (uint32_t n = 1; n <= AreaCount(); ++n)
    if (AreaRead(n, a) && a.Byte(area::Deleted) == 0) AreaBaseClaim(owners, a, n);
  return owners;
}

std::string AreaBaseRefusal(const BaseOwners& owners, const AreaRecord& area, uint32_t nr) {
  // An area of another type, or one whose path is blank after trimming, is never refused.
  if (!HasBase(area) || Trim(area.Text(area::FidoPath)).empty()) return {};
  return owners.Refusal(owners.Describe(area), NetmailArea(area), nr);
}

void AreaBaseClaim(BaseOwners& owners, const AreaRecord& area, uint32_t nr) {
  if (HasBase(area)) owners.Claim(owners.Describe(area), nr, area.Text(area::FidoName), NetmailArea(area));
}

}  // namespace korv::confedit
