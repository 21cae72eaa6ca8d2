// The statements of ROUTE.TDB, one reader each. A reader gets the line in its forms and adds
// to the tables or logs why it cannot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korv {

struct RouteFileLine {
  std::string statement;  // the whole statement line, its first word upper-cased, tabs kept
  std::string tabFree;    // as written, every tab a blank
  uint32_t number = 0;    // line number in the file, from 1
};

// UUCP and SMTP users by upper-cased UUCP name (the first one in record order).
using UucpUserMap = std::unordered_map<std::string, uint16_t>;

// "text" followed by the line as continuation line.
void LogFollowing(std::string_view text, const RouteFileLine& line);

void ReadSignature(const RouteFileLine& line);
void ReadNewsFilter(const RouteFileLine& line);
void ReadMapFido(const RouteFileLine& line);
void ReadMapUucp(const RouteFileLine& line);
void ReadMapArea(const RouteFileLine& line);
void ReadGateFilter(const RouteFileLine& line, bool forbid);
void ReadRouteUucp(const RouteFileLine& line, const UucpUserMap& users);
void ReadRouteFido(const RouteFileLine& line);
void ReadSave(const RouteFileLine& line, bool from);
void ReadSendFile(const RouteFileLine& line);
void ReadBounce(const RouteFileLine& line, bool from);
void ReadGzipBatch(const RouteFileLine& line);
void ReadTunnel(const RouteFileLine& line, bool to);
void ReadForcePack(const RouteFileLine& line);

}  // namespace korv
