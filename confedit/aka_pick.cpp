/*
 * Fills a pick list with the non-"0" AKA texts of the table, sorted, optionally headed by
 * "Automatic" under key 0. It runs the list with the current AKA preselected, and returns the key
 * only when Enter closed it on an entry no higher than kAkaSetAkas.
 */
#include "confedit/aka_pick.h"

#include "confedit/area_edit_form.h"
#include "tdb/database_sets.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/picklist.h"

namespace korv::confedit {

std::optional<uint8_t> AkaPick(const AkaPickList& list, uint8_t current) {
  ListCreate(list.column, list.row, list.width, list.height, list.placement, list.title, list.topic);
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (AkaText(k) != "0") ListAdd(AkaText(k), uint16_t(k), kListLast);
  ListSort();
  if (list.automatic) ListAdd("Automatic", 0, kListFirst);
  else if (ListCount() == 0) ListAdd("0", 1, kListLast);
  ListGoto(current);
  const uint16_t chosen = ListRun(true, {});
  const bool entered = KeyCurrentCode() == key::kEnter && chosen <= kAkaSetAkas;
  ListClose();
  if (!entered) return std::nullopt;
  return uint8_t(chosen);
}

}  // namespace korv::confedit
