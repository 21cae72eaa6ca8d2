// The routing tables: built once from the user base and ROUTE.TDB, then only consulted. Each
// list keeps its entries in the order the routers walk them; beside the lists sit lookup maps
// that give the same answer as that walk without visiting every entry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ftnaddress.h"

namespace korv {

// DomainRouteList: longest pattern first; among equal lengths the one added last first.
struct DomainRouteEntry {
  std::string pattern;  // upper case
  uint16_t user = 0;    // record number in the user base
};

// FidoRouteList.
enum RoutePatternKind : uint8_t { kRouteZone = 1, kRouteNet = 2, kRouteNode = 3, kRouteExact = 4 };
struct FidoRouteEntry {
  uint8_t kind = kRouteExact;
  FtnAddress pattern;  // only the parts the kind names count
  FtnAddress target;
};

// MapFidoList and MapUucpList.
enum MapSideKind : uint8_t { kMapFtn = 1, kMapPlainName = 2, kMapEmail = 3 };
enum MapDirection : uint8_t { kMapBoth = 0, kMapFidoToUucp = 1, kMapUucpToFido = 2 };
struct MapEntry {
  uint8_t fromKind = 0, toKind = 0;
  uint8_t direction = kMapBoth;
  FtnAddress fromAddress, toAddress;  // all zero when the side has none
  std::string fromName, toName;       // at most 40 characters, case as written
};

struct MapAreaEntry {
  std::string address;      // upper case, at most 60
  uint32_t areaKey = 0;     // key of the upper-cased area name
  std::string extra;        // at most 60, case as written
};

// AllowFidoList and ForbidFidoList. A part of -1 stands for "any".
inline constexpr int32_t kAnyPart = -1;
struct GateFilterEntry {
  int32_t zone = kAnyPart, net = kAnyPart, node = kAnyPart, point = kAnyPart;
  std::string name;  // upper case, at most 50; empty: any name
};

struct SignatureEntry {
  FtnAddress address;
  std::string userName;  // upper case, at most 40; empty: any sender at the address
  std::string fileName;  // at most 79
};

struct SaveEntry {
  std::string pattern;    // upper case, at most 60
  std::string directory;  // at most 80, ends in a separator
  bool from = false;      // SAVEFROM
};

inline constexpr char kDefaultBounceReason[] = "Ask system administrator for reason";
struct BounceEntry {
  std::string pattern;  // upper case, at most 60
  std::string reason = kDefaultBounceReason;  // at most 80, case as written
  bool from = false;    // BOUNCEFROM
};

struct SendFileEntry {
  std::string name;      // upper case, at most 50
  std::string fileName;  // upper case, at most 80
};

struct TunnelEntry {
  bool to = false;       // TUNNEL-TO; TUNNEL-FROM otherwise
  FtnAddress address;    // 0:0/0 for TUNNEL-FROM
  std::string email;     // at most 60, case as written
  std::string word;      // TUNNEL-TO: at most 8
  std::string directory; // TUNNEL-FROM: at most 79
};

enum NewsFilterMode : uint8_t { kFilterPrefix = 0, kFilterExact = 1, kFilterSubtree = 2 };
struct NewsFilterEntry {
  std::string pattern;
  bool positive = true;
  uint8_t mode = kFilterExact;
  uint16_t line = 0;
  std::string second;  // upper case
};

// The best ALLOW-FIDO or FORBID-FIDO level for one name: which patterns exist, by level.
struct GateLevels {
  bool anyZone = false;                     // level 1
  std::unordered_set<uint64_t> zones;       // level 2: zone, net any
  std::unordered_set<uint64_t> nets;        // level 3: zone:net, node any
  std::unordered_set<uint64_t> nodes;       // level 4: zone:net/node, point any
  std::unordered_set<uint64_t> exact;       // level 5
};

struct RoutingTables {
  std::vector<DomainRouteEntry> domainRoutes;
  std::vector<FidoRouteEntry> fidoRoutes;
  std::vector<MapEntry> mapFido, mapUucp;
  std::vector<MapAreaEntry> mapAreas;
  std::vector<GateFilterEntry> allowFido, forbidFido;
  std::vector<SignatureEntry> signatures;
  std::vector<SaveEntry> saves;
  std::vector<BounceEntry> bounces;
  std::vector<SendFileEntry> sendFiles;
  std::vector<TunnelEntry> tunnels;
  std::vector<FtnAddress> forcePack;
  std::vector<NewsFilterEntry> newsFilters;
  char gzipBatchLetter = 'g';
  std::string newsFilterFile;  // the last NEWSFILTER file named (not read by these tools)

  // Lookup maps, kept in step by the Add functions below.
  struct {
    // The first FidoRouteList entry of each kind for a key (index into fidoRoutes).
    std::unordered_map<uint64_t, uint32_t> exact, node, net, zone;
  } fidoIndex;
  // MapFidoList entries by upper-cased from name, in list order.
  std::unordered_map<std::string, std::vector<uint32_t>> mapFidoByName;
  // Every MAP-FIDO and MAP-UUCP entry once, for the duplicate test while the file is read.
  std::unordered_set<std::string> mapFidoKeys, mapUucpKeys;
  std::unordered_set<uint64_t> forcePackSet;
  std::unordered_set<std::string> sendFileNames;
  // The first active Fido user at one of our nodes or points for each upper-cased SysOp name.
  std::unordered_map<std::string, FtnAddress> pointUsersByName;
  // ALLOW-FIDO and FORBID-FIDO patterns by name ("" for the entries without a name).
  std::unordered_map<std::string, GateLevels> allowLevels, forbidLevels;
  // domainRoutes by pattern kind, each giving the first entry (index) of its pattern:
  // ".TAIL" by TAIL, "*?TAIL" by TAIL with the pattern's length, plain patterns by themselves.
  struct {
    std::unordered_map<std::string, uint32_t> plain, dot;
    std::unordered_map<std::string, std::vector<std::pair<uint32_t, uint32_t>>> star;  // index, length
  } domainIndex;
  // Domain patterns collected by length while the tables are built; FinishDomainRoutes
  // turns them into domainRoutes.
  std::vector<std::vector<DomainRouteEntry>> domainByLength;
};

// The program's one set of tables.
RoutingTables& RouteTables();
// Every list empty and the GZIP batch letter "g", as at program start.
void ResetRoutingTables();
// Frees the netmail and domain routing tables (program end).
void ReleaseRoutingTables();

// The numbers of an address as one key (the domain takes no part).
uint64_t AddressKey(const FtnAddress& a);

// Adding entries; each keeps the lookup maps in step with its list.
void DomainRouteAdd(std::string_view pattern, uint16_t user);
void FinishDomainRoutes();
void FidoRouteAdd(const FidoRouteEntry& e);
void MapFidoAdd(const MapEntry& e);
void GateFilterAdd(bool forbid, const GateFilterEntry& e);
void ForcePackAdd(const FtnAddress& a);
void SendFileAdd(const SendFileEntry& e);

}  // namespace korv
