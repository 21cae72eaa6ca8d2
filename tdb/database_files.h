// The five databases: file names, header texts and record sizes.
#pragma once
#include <array>
#include <cstdint>

namespace korv {

// The name, the header text and the record size in bytes. The layouts in database_records.h assert
// that these sizes match.
struct DatabaseFile {
  const char* name;
  const char* header;
  uint16_t recordSize;
};

inline constexpr DatabaseFile kAreaBaseFile{"AREABASE.TDB", "Korvane AreaBase 05", 488};
inline constexpr DatabaseFile kSubscriptionFile{"SUBSCRIP.TDB", "Korvane SubscrBase 01", 12};
inline constexpr DatabaseFile kUserBaseFile{"USERBASE.TDB", "Korvane UserBase 06", 576};
inline constexpr DatabaseFile kGroupFile{"GRPDESCR.TDB", "Korvane GroupDescr 02", 33};
inline constexpr DatabaseFile kListServerFile{"LISTSERV.TDB", "Korvane ListServer 04", 225};

// DbFileName goes by the place in this array, and database_swap derives work file names from these
// names in this order.
inline constexpr std::array<DatabaseFile, 5> kDatabaseFiles = {
    kAreaBaseFile, kSubscriptionFile, kUserBaseFile, kGroupFile, kListServerFile};

}  // namespace korv
