// GEcho AREAFILE.GE and NODEFILE.GE imports; every number from the file is checked before use.
#include <unistd.h>

#include <vector>

#include "confedit/area_bases.h"
#include "confedit/area_import.h"
#include "confedit/gecho_layout.h"
#include "confedit/link_batch.h"
#include "core/bytes.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "tdb/basetype.h"
#include "tdb/database.h"
#include "tdb/index.h"

namespace korv::confedit {

namespace {

using Bytes = std::vector<uint8_t>;

// A zero-terminated string of at most width bytes.
std::string CText(const Bytes& b, uint32_t off, uint32_t width) {
  std::string s;
  // Stops at the first zero or after width bytes, so a field filled to its width with no
  // terminator still yields width characters.
  for (uint32_t i = 0; i < width && b[off + i] != 0; ++i) s += char(b[off + i]);
  return s;
}

// Tags with control characters are refused by ImportGechoArea.
bool Printable(std::string_view s) {
  for (char c : s)
    if (uint8_t(c) < 32 || c == 127) return false;
  return true;
}

std::string RecordPlace(const std::string& file, uint32_t n) { return file + " record " + std::to_string(n); }

// Owns one descriptor, and the destructor closes it, so every early return in the imports releases
// the file. Read fills the whole buffer from the given offset or returns false.
class BinaryFile {
 public:
  explicit BinaryFile(const std::string& name) : fd_(OpenForReading(name)) {}
  ~BinaryFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  uint64_t Size() const { return FileSize(fd_); }
  bool Read(Bytes& b, uint64_t offset) { return PreadAll(fd_, b.data(), b.size(), offset); }

 private:
  int fd_;
};

// Zone, net, node and point are four words in that order, two bytes apart, starting at off.
FtnAddress AddressAt(const Bytes& b, uint32_t off) {
  FtnAddress a;
  a.zone = GetWord(b, off);
  a.net = GetWord(b, off + 2);
  a.node = GetWord(b, off + 4);
  a.point = GetWord(b, off + 6);
  return a;
}

// OriginAka from the stored byte (counted from 0); 10 and anything past the AKA table is none.
uint8_t OriginAkaFrom(uint8_t stored, const std::string& tag, ImportView& view) {
  // The file counts AKAs from 0 and the area record from 1: stored 0 becomes AKA 1, stored 4
  // becomes AKA 5. A stored 10, or a value past the AKA table, is reported and falls back to AKA
  // 1.
  if (stored == 10 || stored >= kAkaSetAkas) {
    view.Message("OriginAka not possible for " + tag);
    return 1;
  }
  return uint8_t(stored + 1);
}

AreaRecord AreaFromGecho(const Bytes& b, const std::string& tag, ImportView& view) {
  namespace g = gecho::areafile;
  // The first kAreaRecordSize bytes of the block are the area record; both names start as the tag.
  AreaRecord rec = NewAreaRecord(Config().record);
  rec.SetText(area::FidoName, tag);
  rec.SetText(area::UsenetName, tag);
  rec.SetText(area::Comment, CText(b, g::Comment, g::CommentWidth));
  // Only JAM areas take their path and base type from the file; other formats keep what
  // NewAreaRecord set.
  if (b[g::BaseFormat] == g::kJam) {
    rec.SetText(area::FidoPath, CText(b, g::Path, g::PathWidth));
    rec.SetByte(area::FidoBaseType, StoredBaseType(BaseType::Jam));
  }
  const char letter = char(b[g::Group]);
  GroupSet groups = 0;
  // A group letter A to Z puts the area in that one group. Any other byte uses the configured Fido
  // default groups, masked to valid group bits.
  if (letter >= 'A' && letter <= 'Z') GroupSetAdd(groups, letter);
  else groups = Config().record.Dword(cfg::FidoDefaultGroups) & kAllGroups;
  rec.SetDword(area::Groups, groups);
  // Bit k of the stored word is AKA k+1, so 0b101 gives AKAs 1 and 3. A zero word leaves the
  // record's default seen-by AKAs.
  if (const uint32_t bits = GetDword(b, g::SeenByAkas); bits != 0) {
    AkaSet akas{};
    for (int k = 0; k < 32; ++k)
      if (bits >> k & 1u) AkaSetAdd(akas, k + 1);
    rec.SetSeenByAkas(akas);
  }
  rec.SetText(area::CustomOrigin, CText(b, g::Origin, g::OriginWidth));
  // Origin choices above 2 become 1.
  rec.SetByte(area::OriginChoice, b[g::OriginChoice] > 2 ? 1 : b[g::OriginChoice]);
  rec.SetByte(area::OriginAka, OriginAkaFrom(b[g::OriginAka], tag, view));
  return rec;
}

void ConnectGechoNodes(const Bytes& block, uint16_t nodes, uint16_t areaNr, const std::string& tag, LinkBatch& links,
                       ImportView& view) {
  for (uint32_t i = 0; i < nodes; ++i) {
    // Node entries follow the area record in the same block: entry i starts at kAreaRecordSize + i
    // * kNodeEntrySize.
    const uint32_t off = gecho::kAreaRecordSize + i * gecho::kNodeEntrySize;
    FtnAddress a = AddressAt(block, off);
    // Empty addresses mark unused node slots and are passed over.
    if (a.IsEmpty()) continue;
    uint16_t userNr;
    // Found nodes go into the batch, which the caller flushes; an unknown node is shown with
    // WaitText.
    if (FindUserByAddress(a, userNr)) links.Connect(areaNr, userNr);
    else view.WaitText("Node [" + tag + "] \"" + FtnAddrToStr(a) + "\" is not in the UserBase");
  }
}

// One block; false when the area base takes no more areas.
bool ImportGechoArea(const Bytes& block, uint16_t nodes, const std::string& place, LinkBatch& links, BaseOwners& bases,
                     ImportView& view) {
  namespace g = gecho::areafile;
  // Blocks with the skip flag set are passed over silently.
  if (GetWord(block, g::Flags) & g::kSkipFlag) return true;
  const std::string tag = UpperText(CText(block, g::Tag, g::TagWidth));
  if (tag.empty() || !Printable(tag)) {
    view.Message("Skipping " + place + ": no valid area tag");
    return true;
  }
  // An area whose Fido name already exists is left alone, links included.
  if (AreaByFidoName(tag) != kNilRecord) {
    view.Status(tag + " (dupe, skipping)");
    return true;
  }
  view.Status(tag);
  const AreaRecord rec = AreaFromGecho(block, tag, view);
  // A refused area is skipped and the import goes on.
  if (const std::string why = AreaBaseRefusal(bases, rec); !why.empty()) {
    view.Message("Skipping " + place + ": " + tag + ": " + why);
    return true;
  }
  const uint16_t areaNr = AreaAppend(rec);
  // A full area base stops the import through the false return.
  if (areaNr == kNilRecord) {
    view.Message(DatabaseFullText(place));
    return false;
  }
  AreaBaseClaim(bases, rec, areaNr);
  ConnectGechoNodes(block, nodes, areaNr, tag, links, view);
  return true;
}

}  // namespace

// Returns false only when the file or its header cannot be used; later errors are reported and
// still return true.
bool ImportGechoAreas(const std::string& file, ImportView& view) {
  BinaryFile in(file);
  if (!in.Open()) {
    view.Message("Cannot open " + file);
    return false;
  }
  Bytes header(gecho::kAreaHeaderBytes);
  // Header word 0 is the offset of the first block and must cover at least the header itself; word
  // 2 must equal the record size this code reads.
  if (!in.Read(header, 0) || GetWord(header, 0) < gecho::kAreaHeaderBytes) {
    view.Message("Error reading AreaFile header");
    return false;
  }
  if (GetWord(header, 2) != gecho::kAreaRecordSize) {
    view.Message("Incompatible AreaFile record size");
    return false;
  }
  // Word 4 is the node slot count, the same for every area, so all blocks have one size.
  const uint16_t start = GetWord(header, 0), nodes = GetWord(header, 4);
  const uint32_t blockSize = gecho::kAreaRecordSize + gecho::kNodeEntrySize * nodes;
  const uint64_t size = in.Size();
  // Example: start 100, blockSize 50 and size 260 give (260 - 100) / 50 = 3 whole blocks. The 10
  // bytes left produce "record 4 is cut short". A file no longer than start has no blocks.
  const uint64_t blocks = size > start ? (size - start) / blockSize : 0;
  if (size > start && (size - start) % blockSize != 0)
    view.Message(RecordPlace(file, uint32_t(blocks + 1)) + " is cut short; skipped");
  // The area index serves AreaByFidoName and the user index FindUserByAddress; both are freed
  // before returning.
  ReadAreaBaseIndexTable();
  ReadUserBaseIndexTable();
  LinkBatch links;
  BaseOwners bases = SystemBaseOwners();
  Bytes block(blockSize);
  for (uint64_t n = 0; n < blocks && !view.Cancelled(); ++n) {
    const std::string place = RecordPlace(file, uint32_t(n + 1));
    // A read error stops the loop, but the links already batched are still flushed.
    if (!in.Read(block, start + n * blockSize)) {
      view.Message("Cannot read " + place);
      break;
    }
    if (!ImportGechoArea(block, nodes, place, links, bases, view)) break;
  }
  if (!links.Flush()) view.Message("Some links could not be written to the user base");
  FreeAreaIndex();
  FreeUserIndex();
  return true;
}

namespace {

// GEcho's numbers past 10 have no archiver here: the default archiver takes their place.
uint8_t ArchiverFrom(uint8_t stored) {
  // Stored numbers 0 to 10 go through ArchiverOf; larger ones use the configured default archiver.
  return stored > 10 ? Config().record.Byte(cfg::DefaultArchiver) : ArchiverOf(stored);
}

UserRecord UserFromGecho(const Bytes& b, const FtnAddress& address) {
  namespace g = gecho::nodefile;
  UserRecord rec = NewUserRecord(kFidoUser, Config().record);
  // Allowed groups are masked to the valid group bits.
  rec.SetDword(user::AllowedGroups, GetDword(b, g::Groups) & kAllGroups);
  PutAddress(rec.Span(), user::fido::Address, address);
  rec.SetText(user::fido::SysopName, CText(b, g::Sysop, g::SysopWidth));
  rec.SetText(user::FixPassword, CText(b, g::FixPassword, g::FixPasswordWidth));
  rec.SetText(user::fido::PktPassword, CText(b, g::PktPassword, g::PktPasswordWidth));
  rec.SetByte(user::fido::Compression, ArchiverFrom(b[g::Archiver]));
  return rec;
}

}  // namespace

bool ImportGechoNodes(const std::string& file, ImportView& view) {
  BinaryFile in(file);
  if (!in.Open()) {
    view.Message("Cannot open " + file);
    return false;
  }
  Bytes header(gecho::kNodeHeaderBytes);
  // Same header rules as the area file, with the node record size.
  if (!in.Read(header, 0) || GetWord(header, 0) < gecho::kNodeHeaderBytes) {
    view.Message("Error reading NodeFile header");
    return false;
  }
  if (GetWord(header, 2) != gecho::kNodeRecordSize) {
    view.Message("Incompatible NodeFile record size");
    return false;
  }
  ReadUserBaseIndexTable();
  const uint16_t start = GetWord(header, 0);
  const uint64_t size = in.Size();
  // Fixed-size records follow from start on. A trailing partial record is reported and not read,
  // as in ImportGechoAreas.
  const uint64_t records = size > start ? (size - start) / gecho::kNodeRecordSize : 0;
  if (size > start && (size - start) % gecho::kNodeRecordSize != 0)
    view.Message(RecordPlace(file, uint32_t(records + 1)) + " is cut short; skipped");
  Bytes rec(gecho::kNodeRecordSize);
  for (uint64_t n = 0; n < records && !view.Cancelled(); ++n) {
    const std::string place = RecordPlace(file, uint32_t(n + 1));
    if (!in.Read(rec, start + n * gecho::kNodeRecordSize)) {
      view.Message("Cannot read " + place);
      break;
    }
    const FtnAddress a = AddressAt(rec, gecho::nodefile::Address);
    uint16_t existing;
    // An empty address or an existing user skips only this record; only a full user base stops the
    // loop.
    if (a.IsEmpty()) view.Message("Skipping " + place + ": no address");
    else if (FindUserByAddress(a, existing)) view.Message("User " + FtnAddrToStr(a) + " already exists!");
    else if (UserAppend(UserFromGecho(rec, a)) == kNilRecord) {
      view.Message(DatabaseFullText(place));
      break;
    }
  }
  FreeUserIndex();
  return true;
}

}  // namespace korv::confedit
