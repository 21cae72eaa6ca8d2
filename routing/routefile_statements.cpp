/*
 * Reads each kind of ROUTE.TDB statement into the routing tables. Each reader takes the text after
 * its keyword by a 1-based position and splits it into words. It then checks them and either
 * stores the entry or drops the line, mostly with a log message; BOUNCE lines are stored even when
 * their quoted reason is bad. The MAP readers work on the tab-free text, and the others on the
 * statement, in which only the first word is upper-cased. MAP entries are kept free of duplicates
 * through key sets in the tables, which the build clears after reading.
 */
#include "routing/routefile_statements.h"

#include <cerrno>

#include "core/failure.h"
#include "core/filenames.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "routing/routefile_words.h"
#include "routing/routetables.h"
#include "tdb/config.h"
#include "tdb/index.h"

namespace korv {

namespace {

// The statement from a 1-based character position on (empty past the end).
std::string_view From(const std::string& s, size_t position) {
  // position - 1 is the 0-based start. For "SIGNATURE x", position 11 skips the 10-character
  // keyword and gives "x"; a position past the end gives an empty view.
  return position - 1 < s.size() ? std::string_view(s).substr(position - 1) : std::string_view();
}

// A DOS search never finds a name with control characters in it.
bool HasControl(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// Empty names and names with control characters count as not found without touching the file
// system.
bool FoundBySearch(std::string_view name) { return !name.empty() && !HasControl(name) && FileExists(name); }

// Stored directories are upper-cased only in DOS form; host paths keep their case.
std::string AsStoredPath(std::string_view path) {
  return IsDosForm(path) ? UpperText(path) : std::string(path);
}

// The DOS code a search for "*.*" in the directory gives: 0 when it can be searched.
uint8_t DirectorySearchCode(const std::string& dir) {
  // Empty, control-character and missing directories all give code 3; other failures are mapped
  // from errno.
  if (dir.empty() || HasControl(dir)) return 3;
  if (DirectoryAccessible(dir)) return 0;
  return (errno == ENOENT || errno == ENOTDIR) ? 3 : DosErrorFromErrno(errno);
}

// Joins every field into one key. The length of fromName is included so that names split
// differently stay apart: "AB"+"C" carries 2 and "A"+"BC" carries 1.
std::string MapKey(const MapEntry& e) {
  auto addr = [](const FtnAddress& a) { return std::to_string(AddressKey(a)); };
  return std::to_string(e.fromKind) + ' ' + std::to_string(e.toKind) + ' ' + std::to_string(e.direction) + ' ' +
         addr(e.fromAddress) + ' ' + addr(e.toAddress) + ' ' + std::to_string(e.fromName.size()) + ' ' +
         e.fromName + e.toName;
}

void ReportSide(const MapSide& side, const RouteFileLine& line) {
  // Bad names or addresses are logged, but the side is still used.
  if (side.badName) LogFollowing("Invalid name in following MAP line:", line);
  if (side.badAddress) LogFollowing("Invalid Fido adres in following MAP line:", line);
}

// Reads the two sides of a MAP statement; false when a word is missing.
bool ReadMapSides(std::string_view text, MapEntry& e, const RouteFileLine& line) {
  std::string word;
  // When the second word is missing, the from side has already been stored in e.
  if (!TakeMapWord(text, word)) return false;
  MapSide from = ReadMapSide(word);
  ReportSide(from, line);
  e.fromKind = from.kind;
  e.fromAddress = from.address;
  e.fromName = from.name;
  if (!TakeMapWord(text, word)) return false;
  MapSide to = ReadMapSide(word);
  ReportSide(to, line);
  e.toKind = to.kind;
  e.toAddress = to.address;
  e.toName = to.name;
  return true;
}

// Adds a valid MAP entry unless the list holds the same one.
bool AddMapEntry(const MapEntry& e, bool fido) {
  RoutingTables& t = RouteTables();
  // insert fails when the key is already there, so a duplicate adds nothing. MAP-FIDO entries go
  // through MapFidoAdd, and MAP-UUCP entries go straight into the list.
  if (!(fido ? t.mapFidoKeys : t.mapUucpKeys).insert(MapKey(e)).second) return false;
  if (fido) MapFidoAdd(e);
  else t.mapUucp.push_back(e);
  return true;
}

}  // namespace

void LogFollowing(std::string_view text, const RouteFileLine& line) {
  LogTimed(text);
  LogIndented(line.tabFree);
}

void ReadSignature(const RouteFileLine& line) {
  // The words are the file, the address, then the rest, upper-cased and cut to 40.
  const std::string text = TabsExpand(SkipBlanks(From(line.statement, 11)), 1) + " ";
  WordReader words(text);
  const std::string file(words.Next());
  const std::string address(words.Next());
  // The file is checked before the address, so a missing file is reported even when the address is
  // missing too.
  if (!FoundBySearch(file)) {
    LogTimed("Cannot open Signature file " + file);
    return;
  }
  if (address.empty()) {
    LogFollowing("Invalid SIGNATURE line format in following line:", line);
    return;
  }
  RouteTables().signatures.push_back({RouteAddress(address), Cut(UpperText(TrimRight(words.Rest())), 40), Cut(file, 79)});
}

void ReadNewsFilter(const RouteFileLine& line) {
  std::string name(SkipBlanks(From(line.statement, 12)));
  // A bare file name is taken from the system directory: "NEWS.FLT" becomes the system path plus
  // "NEWS.FLT".
  if (LastSeparator(name) == std::string::npos) name = WithTrailingSeparator(Config().systemPath) + name;
  RouteTables().newsFilterFile = AsStoredPath(name);
}

void ReadMapFido(const RouteFileLine& line) {
  MapEntry e;
  // Position 10 skips "MAP-FIDO ", and the tab-free text keeps the case of names. The from side
  // must be an FTN address, and the to side must not be a plain name.
  bool complete = ReadMapSides(From(line.tabFree, 10), e, line);
  if (!complete || e.fromKind != kMapFtn || e.toKind == kMapPlainName) {
    LogFollowing("Following MAP-FIDO line is invalid:", line);
    return;
  }
  if (!AddMapEntry(e, true)) LogFollowing("Following MAP-FIDO line is a duplicate:", line);
}

void ReadMapUucp(const RouteFileLine& line) {
  std::string_view text = SkipBlanks(From(line.tabFree, 10));
  MapEntry e;
  const std::string head = UpperText(text.substr(0, 3));
  // An optional -FU or -UF in any case, as in "MAP-UUCP -uf a b", sets the direction; without it
  // the entry keeps MapEntry's default direction.
  if (head == "-FU" || head == "-UF") {
    e.direction = head == "-FU" ? kMapFidoToUucp : kMapUucpToFido;
    text.remove_prefix(3);
  }
  if (!ReadMapSides(text, e, line)) {
    LogFollowing("Following MAP-UUCP line is invalid:", line);
    return;
  }
  if (!AddMapEntry(e, false)) LogFollowing("Following MAP-UUCP line is a duplicate:", line);
}

void ReadMapArea(const RouteFileLine& line) {
  std::string_view text = SkipBlanks(From(line.tabFree, 10));
  // At least two words are needed; the third word, extra, may be missing.
  if (text.find(' ') == std::string_view::npos) {
    LogFollowing("Following MAP-AREA line is invalid:", line);
    return;
  }
  WordReader words(text);
  MapAreaEntry e;
  e.address = Cut(UpperText(words.Next()), 60);
  e.areaKey = AreaNameKey(UpperText(words.Next()));
  e.extra = Cut(words.Next(), 60);
  RouteTables().mapAreas.push_back(e);
}

void ReadGateFilter(const RouteFileLine& line, bool forbid) {
  // Positions 13 and 12 skip "FORBID-FIDO " and "ALLOW-FIDO ". An empty pattern is ignored without
  // a message, and the text after the pattern becomes the upper-cased name, cut to 50.
  const std::string text = Trim(From(line.statement, forbid ? 13 : 12));
  const size_t blank = text.find(' ');
  const std::string_view pattern = std::string_view(text).substr(0, blank);
  if (pattern.empty()) return;
  GateFilterEntry e = ReadGatePattern(pattern);
  if (blank != std::string::npos) e.name = Cut(UpperText(SkipBlanks(std::string_view(text).substr(blank))), 50);
  GateFilterAdd(forbid, e);
}

void ReadRouteUucp(const RouteFileLine& line, const UucpUserMap& users) {
  WordReader words(From(line.statement, 12));
  const std::string system(words.Next());
  const std::string domain(words.Rest());
  // The system name is cut to 10 characters and upper-cased to match the keys that AddUsers
  // builds.
  auto it = users.find(UpperText(Cut(system, 10)));
  if (it == users.end()) {
    LogTimed("Found unknown ROUTE-UUCP address " + system + " in ROUTE.TDB ");
    return;
  }
  if (domain.find_first_not_of(" \t") == std::string::npos) {
    // An empty pattern would take every domain.
    LogTimed("ROUTE.TDB line " + std::to_string(line.number) + ": ROUTE-UUCP " + system + " names no domain; ignored");
    return;
  }
  DomainRouteAdd(domain, it->second);
}

void ReadRouteFido(const RouteFileLine& line) {
  WordReader words(From(line.statement, 12));
  const std::string_view targetWord = words.Next();
  const RoutePattern target = ReadRoutePattern(targetWord);
  uint16_t userNr = 0;
  // Kind 0 means the target could not be read, and the target must also be a user's address. The
  // log shows the address as read or, failing that, the raw word.
  if (target.kind == 0 || !FindUserByAddress(target.address, userNr)) {
    std::string shown = target.kind ? FtnAddrToStr(target.address) : std::string(targetWord);
    LogTimed("Found unknown ROUTE-FIDO address " + shown + " in ROUTE.TDB");
    return;
  }
  // Each further pattern routes to the target: "ROUTE-FIDO T P1 P2" adds P1 to T and P2 to T. An
  // unreadable pattern stops the line but keeps the routes already added.
  for (std::string_view remaining = words.Rest(); !remaining.empty(); remaining = words.Rest()) {
    const RoutePattern p = ReadRoutePattern(words.Next());
    if (p.kind == 0) {
      LogTimed("[InitRoutingTable] Unable to complete parse of " + std::string(remaining));
      return;
    }
    FidoRouteAdd({p.kind, p.address, target.address});
  }
}

void ReadSave(const RouteFileLine& line, bool from) {
  // Positions 10 and 6 skip "SAVEFROM " and "SAVE ".
  const std::string text = TabsExpand(SkipBlanks(From(line.statement, from ? 10 : 6)), 1) + " ";
  WordReader words(text);
  const std::string pattern = Cut(UpperText(words.Next()), 60);
  const std::string directory = WithTrailingSeparator(AsStoredPath(words.Next()));
  // The directory must be searchable; otherwise its DOS code is reported and nothing is added.
  if (uint8_t code = DirectorySearchCode(directory)) {
    ReportDosError(code, "Cannot access SAVE directory " + directory);
    return;
  }
  RouteTables().saves.push_back({pattern, Cut(directory, 80), from});
}

void ReadSendFile(const RouteFileLine& line) {
  const std::string text = TabsExpand(SkipBlanks(From(line.statement, 10)), 1) + " ";
  WordReader words(text);
  // The name is upper-cased and cut to 50, and the file must exist.
  const std::string name = Cut(UpperText(words.Next()), 50);
  const std::string file = AsStoredPath(words.Next());
  if (!FoundBySearch(file)) {
    LogTimed("Cannot access SENDFILE: " + file);
    return;
  }
  SendFileAdd({name, Cut(file, 80)});
}

void ReadBounce(const RouteFileLine& line, bool from) {
  // Positions 12 and 8 skip "BOUNCEFROM " and "BOUNCE ".
  const std::string text = TabsExpand(SkipBlanks(From(line.statement, from ? 12 : 8)), 1) + " ";
  // The appended blank makes sure find always finds one, so the substr calls below stay in range.
  const size_t blank = text.find(' ');
  BounceEntry e;
  e.pattern = Cut(UpperText(std::string_view(text).substr(0, blank)), 60);
  e.from = from;
  const std::string_view reason = SkipBlanks(std::string_view(text).substr(blank));
  // The reason must be in double quotes: BOUNCE X "No such user" gives the reason No such user.
  // When a quote is missing the line is logged, yet the entry is still stored with an empty
  // reason.
  if (reason.empty() || reason[0] != '"') {
    LogFollowing("Missing \" at start of bounce reason in the following line:", line);
  } else if (size_t close = reason.find('"', 1); close == std::string_view::npos) {
    LogFollowing("Missing \" at end of bounce reason in the following line:", line);
  } else {
    e.reason = Cut(reason.substr(1, close - 1), 80);
  }
  RouteTables().bounces.push_back(e);
}

void ReadGzipBatch(const RouteFileLine& line) {
  const size_t blank = line.statement.find(' ');
  // A character must follow the first blank. It is lower-cased and kept only when it is a-z, and
  // the last valid line wins.
  if (blank == std::string::npos || blank + 1 >= line.statement.size()) {
    LogTimed("Ignoring invalid GZIPBATCH letter! ()");
    return;
  }
  const char c = LowerChar(line.statement[blank + 1]);
  if (c >= 'a' && c <= 'z') RouteTables().gzipBatchLetter = c;
  else LogTimed(std::string("Ignoring invalid GZIPBATCH letter! (") + c + ")");
}

void ReadTunnel(const RouteFileLine& line, bool to) {
  const size_t blank = line.statement.find(' ');
  // The statement holds the keyword with its blank, so the first blank is always found.
  const std::string text = Trim(std::string_view(line.statement).substr(blank + 1));
  const size_t split = text.find(' ');
  if (split == std::string::npos) {
    LogTimed("Error in " + line.statement);
    return;
  }
  TunnelEntry e;
  e.to = to;
  e.email = Cut(std::string_view(text).substr(0, split), 60);
  const std::string_view rest = SkipBlanks(std::string_view(text).substr(split));
  // TUNNEL-TO reads an e-mail address, an FTN address and a word cut to 8. TUNNEL-FROM reads an
  // e-mail address and a directory with every blank removed.
  if (to) {
    const size_t next = rest.find(' ');
    if (next == std::string_view::npos) {
      LogTimed("Error in " + line.statement);
      return;
    }
    e.address = RouteAddress(rest.substr(0, next));
    e.word = Cut(SkipBlanks(rest.substr(next)), 8);
  } else {
    std::string dir;
    for (char c : rest)
      if (c != ' ') dir += c;
    e.directory = Cut(DirectoryNormalise(dir), 79);
  }
  RouteTables().tunnels.push_back(e);
}

void ReadForcePack(const RouteFileLine& line) {
  const std::string text(SkipBlanks(From(line.statement, 11)));
  const FtnAddress a = RouteAddress(text);
  // An empty result from RouteAddress is logged and nothing is added.
  if (a.IsEmpty()) {
    LogTimed("Error interpreting FORCEPACK line: " + text);
    return;
  }
  ForcePackAdd(a);
}

}  // namespace korv
