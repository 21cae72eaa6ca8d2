/*
 * Builds and merges the address lists of echomail SEEN-BY and PATH lines. FtnBuildSeenBy gathers
 * net/node pairs from the area's own AKAs and its active Fido subscribers, leaving out the source
 * user, into a sorted set. It writes them in a compact form where a net appears only when it
 * changes. FtnMergeSeenBy appends that text, cached per area number, to the held SEEN-BY line and
 * wraps it, and FtnAddPath adds the area's origin AKA to the PATH line. The cached text is built
 * once per area number, so a source user set after that first build does not change it.
 */
#include "runtime/seenby.h"

#include <deque>
#include <set>
#include <utility>

#include "tdb/ftnaka.h"
#include "tdb/database.h"

namespace korv {

namespace {

// SEEN-BY and PATH lines are broken once they reach this length.
constexpr size_t kLineLimit = 70;
// At most this many area texts are cached; the oldest is dropped first.
constexpr size_t kCacheSize = 101;

struct CacheEntry {
  uint16_t area;
  std::string text;
};
std::deque<CacheEntry> g_cache;
uint16_t g_sourceUser = kNilRecord;

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::string WithoutTrailingCr(std::string_view line) {
  std::string s(line);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// "280/1" gives "280/"; a word without a slash gives an empty string, which never matches a last
// net.
std::string NetPart(const std::string& word) {
  size_t slash = word.find('/');
  return slash == std::string::npos ? std::string() : word.substr(0, slash + 1);
}

using NetNode = std::pair<uint16_t, uint16_t>;

// Lists each configured AKA with a nonzero net that the area's AKA set selects. An AKA that is a
// point and has a point net appears as pointnet/point; any other appears as net/node. The set
// drops duplicates.
void AddOwnAkas(const AreaRecord& area, std::set<NetNode>& pairs) {
  AkaSet akas = area.SeenByAkas();
  for (int i = 1; i <= cfg::kAkaCount; ++i) {
    FtnAddress aka = ConfigAka(i);
    if (aka.net == 0 || !AkaSetTest(akas, i)) continue;
    uint16_t pointNet = ConfigAkaPointNet(i);
    pairs.insert(pointNet && aka.point ? NetNode{pointNet, aka.point} : NetNode{aka.net, aka.node});
  }
}

// A point is listed under the point net of the AKA it is a point of.
NetNode PairOf(const FtnAddress& a) {
  // A point of one of our AKA nodes (same zone, net and node) maps to that AKA's point net, and
  // the first such AKA wins. Any other address gives its net/node, and its point is dropped.
  if (a.point) {
    for (int i = 1; i <= cfg::kAkaCount; ++i) {
      FtnAddress aka = ConfigAka(i);
      uint16_t pointNet = ConfigAkaPointNet(i);
      if (pointNet && aka.zone == a.zone && aka.net == a.net && aka.node == a.node) return {pointNet, a.point};
    }
  }
  return {a.net, a.node};
}

void AddSubscribers(const AreaRecord& area, std::set<NetNode>& pairs) {
  ChainIterator it(area);
  uint16_t userNr;
  UserRecord user;
  while (it.Next(userNr)) {
    // Skips the source user and unreadable records; of the rest, only undeleted, non-passive Fido
    // users count.
    if (userNr == g_sourceUser || !UserRead(userNr, user)) continue;
    if (user.Byte(user::Deleted) != 0 || user.Byte(user::Type) != kFidoUser || user.Byte(user::Passive) != 0)
      continue;
    pairs.insert(PairOf(GetAddress(user.Span(), user::fido::Address)));
  }
}

// Searches linearly by area number. A miss builds the text and may evict the front entry, which is
// never the one just pushed, so the returned reference stays valid.
const std::string& CachedSeenBy(bool addOwn, const AreaRecord& area, uint16_t areaNumber) {
  for (const CacheEntry& e : g_cache)
    if (e.area == areaNumber) return e.text;
  g_cache.push_back({areaNumber, FtnBuildSeenBy(addOwn, area)});
  if (g_cache.size() > kCacheSize) g_cache.pop_front();
  return g_cache.back().text;
}

}  // namespace

// Walks the words and remembers the last one holding a slash. Example: "SEEN-BY: 280/1 5 281/7 9"
// gives net "281/" and a position just after that slash, at "7".
LastNet FtnLastNet(std::string_view line) {
  LastNet last;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    std::string_view word = line.substr(start, i - start);
    size_t slash = word.find('/');
    if (slash != std::string_view::npos) {
      last.net = std::string(word.substr(0, slash + 1));
      last.position = start + slash + 1;
    }
  }
  return last;
}

void FtnSetSourceUser(uint16_t userNr) { g_sourceUser = userNr; }

// The set sorts by net, then node. Example: pairs {280,1}, {280,5} and {281,7} give "280/1 5
// 281/7".
std::string FtnBuildSeenBy(bool addOwn, const AreaRecord& area) {
  if (area.Text(area::FidoName).empty()) return {};
  std::set<NetNode> pairs;
  if (addOwn) AddOwnAkas(area, pairs);
  AddSubscribers(area, pairs);
  std::string text;
  bool first = true;
  uint16_t lastNet = 0;
  for (const NetNode& p : pairs) {
    if (!first) text += ' ';
    if (first || p.first != lastNet) text += std::to_string(p.first) + "/";
    text += std::to_string(p.second);
    first = false;
    lastNet = p.first;
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

std::vector<std::string> FtnMergeSeenBy(bool addOwn, const AreaRecord& area, uint16_t areaNumber,
                                        std::string_view lastLine) {
  std::vector<std::string> out;
  std::string line = WithoutTrailingCr(lastLine);
  const std::string text = CachedSeenBy(addOwn, area, areaNumber);
  // An empty held line starts a fresh SEEN-BY line.
  if (line.empty()) line = "SEEN-BY:";
  // Each word is cut to 20 characters. While the line is under 70 characters the word is appended,
  // without its net when that equals the line's last net. Once the line reaches 70 it is emitted
  // and a new SEEN-BY line starts with the word, and a bare node gains the last net. Example: line
  // "SEEN-BY: 280/1" and word "280/5" append " 5".
  for (std::string word : Words(text)) {
    if (word.size() > 20) word.resize(20);
    if (line.size() < kLineLimit) {
      std::string net = NetPart(word);
      if (!net.empty() && net == FtnLastNet(line).net) word.erase(0, net.size());
      line += " " + word;
    } else {
      out.push_back(line + "\r");
      if (word.find('/') == std::string::npos) word = FtnLastNet(line).net + word;
      line = "SEEN-BY: " + word;
    }
  }
  out.push_back(line + "\r");
  return out;
}

std::vector<std::string> FtnAddPath(std::string_view lastLine, const AreaRecord& area) {
  // The origin AKA number is clamped before use. A point AKA with a point net is written as
  // pointnet/point, as in SEEN-BY lines.
  int akaNr = ClampAka(area.Byte(area::OriginAka));
  FtnAddress aka = ConfigAka(akaNr);
  uint16_t pointNet = ConfigAkaPointNet(akaNr);
  uint16_t net = pointNet && aka.point ? pointNet : aka.net;
  uint16_t node = pointNet && aka.point ? aka.point : aka.node;
  const std::string netText = std::to_string(net) + "/", nodeText = std::to_string(node);

  std::string line = WithoutTrailingCr(lastLine);
  LastNet last = FtnLastNet(line);
  // When the last net differs, the full net/node is appended; otherwise only the node, and only if
  // the last net group lacks it. Example: "PATH: 280/1 5" stays as it is for 280/5, and becomes
  // "PATH: 280/1 5 7" for 280/7.
  if (last.net != netText) {
    line += " " + netText + nodeText;
  } else {
    // The last net group: the node of its net/node word and the node numbers after it.
    std::vector<std::string> group = Words(std::string_view(line).substr(last.position));
    bool present = false;
    for (const std::string& w : group) present = present || w == nodeText;
    if (!present) line += " " + nodeText;
  }
  std::vector<std::string> out;
  // A line of 70 or more characters is split at the last blank at or before index 71. The tail
  // starts a new control-A PATH line and gains the head's last net when its first word is a bare
  // node. Only one split is made.
  if (line.size() >= kLineLimit) {
    size_t blank = line.rfind(' ', 71);
    if (blank != std::string::npos && blank > 0) {
      std::string head = line.substr(0, blank), tail = line.substr(blank + 1);
      out.push_back(head + "\r");
      std::vector<std::string> tailWords = Words(tail);
      if (!tailWords.empty() && tailWords[0].find('/') == std::string::npos) tail = FtnLastNet(head).net + tail;
      line = "\x01PATH: " + tail;
    }
  }
  out.push_back(line + "\r");
  return out;
}

void FtnClearSeenByCache() { g_cache.clear(); }

}  // namespace korv
