// The GEcho binary imports, on files built here from the documented layout (confedit/gecho_layout.h).
#include <gtest/gtest.h>

#include <algorithm>

#include "confedit/area_import.h"
#include "confedit/gecho_layout.h"
#include "tests/confedit/area_fixture.h"

namespace korv {
namespace {

using namespace confedit;
using test::AreaSystemTest;
using test::RecordingView;

// Copies the text without a terminator; the zero-filled buffer supplies it. The buffer must
// already hold off + s.size() bytes, since replace with an equal count keeps the size.
void PutCText(std::string& b, size_t off, const std::string& s) { b.replace(off, s.size(), s); }
// Little-endian: 0x1234 puts 0x34 at off and 0x12 at off + 1.
void PutW(std::string& b, size_t off, uint16_t v) {
  b[off] = char(v & 0xFF);
  b[off + 1] = char(v >> 8);
}
// Four bytes, low byte first, as PutW does for two.
void PutD(std::string& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + size_t(i)] = char(v >> (8 * i));
}

// One area's fields before encoding. Unset fields give group A, SEEN-BY mask 1, format 0 and no
// flags.
struct GechoArea {
  std::string tag, comment, path, origin;
  char group = 'A';
  uint16_t flags = 0;
  uint8_t originChoice = 0, originAka = 0;
  uint32_t seenBy = 1;
  uint8_t format = 0;
  std::vector<FtnAddress> nodes;
};

// Header of headerSize bytes (record size, node entries in its first words), then the blocks.
GechoArea Tagged(const char* tag) {
  // An area with only a tag, for cases that care about record counts rather than fields.
  GechoArea a;
  a.tag = tag;
  return a;
}

// The header holds its own size, the record size and the node-entry count in its first three
// words. Each block is always 244 + 9 × nodeEntries bytes whatever recordSize says, so recordSize
// changes only the header word. Example: 4 entries give 280-byte blocks.
std::string AreaFile(const std::vector<GechoArea>& areas, uint16_t nodeEntries, uint16_t headerSize = 16,
                     uint16_t recordSize = 244) {
  std::string f(headerSize, '\0');
  PutW(f, 0, headerSize);
  PutW(f, 2, recordSize);
  PutW(f, 4, nodeEntries);
  namespace g = gecho::areafile;
  for (const GechoArea& a : areas) {
    std::string b(244 + 9u * nodeEntries, '\0');
    PutCText(b, g::Tag, a.tag);
    PutCText(b, g::Comment, a.comment);
    PutCText(b, g::Path, a.path);
    PutCText(b, g::Origin, a.origin);
    b[g::Group] = a.group;
    PutW(b, g::Flags, a.flags);
    b[g::OriginChoice] = char(a.originChoice);
    b[g::OriginAka] = char(a.originAka);
    PutD(b, g::SeenByAkas, a.seenBy);
    b[g::BaseFormat] = char(a.format);
    // Nodes beyond nodeEntries are dropped. Each entry's four words fill the first 8 of its 9
    // bytes, and the ninth stays zero.
    for (size_t i = 0; i < a.nodes.size() && i < nodeEntries; ++i) {
      size_t off = 244 + 9 * i;
      PutW(b, off, a.nodes[i].zone);
      PutW(b, off + 2, a.nodes[i].net);
      PutW(b, off + 4, a.nodes[i].node);
      PutW(b, off + 6, a.nodes[i].point);
    }
    f += b;
  }
  return f;
}

FtnAddress Addr(const char* text) { return FtnStrToAddr(text); }

class GechoImport : public AreaSystemTest {};

TEST_F(GechoImport, AreaFileFieldsAndCheckedNumbers) {
  AddFido("2:280/1");
  AddFido("2:280/1.5");
  // The configured default groups (C only) replace a group byte that is not an upper-case letter:
  // '1' and 'z' both import as C, while 'Z' is kept.
  Config().record.SetDword(cfg::FidoDefaultGroups, 0x4);  // C
  std::vector<GechoArea> areas(7);
  GechoArea& jam = areas[0];
  jam.tag = "jam.area", jam.comment = "A comment", jam.path = "/jam/base", jam.origin = "Custom origin";
  jam.group = 'B', jam.originChoice = 2, jam.originAka = 1, jam.seenBy = 0x5, jam.format = 3;
  jam.nodes = {Addr("2:280/1"), Addr("2:280/1.5"), Addr("2:280/9")};
  // A flag bit that makes the import skip the area without a message: it is neither in the table
  // nor in the messages.
  areas[1].tag = "skipped", areas[1].flags = 0x10;
  GechoArea& bad = areas[2];  // F17 group, F20 origin 10
  bad.tag = "bad.numbers", bad.path = "/x", bad.group = '1', bad.originChoice = 7, bad.originAka = 10, bad.seenBy = 0;
  GechoArea& huge = areas[3];  // an origin byte above 99, the last SEEN-BY bit
  huge.tag = "huge.origin", huge.group = 'z', huge.originChoice = 1, huge.originAka = 200, huge.seenBy = 0x80000000u;
  areas[4].tag = "JAM.AREA";  // the first again
  areas[5].tag = "\x01\x02";
  // The stored origin AKA is the file's byte plus one: jam's 1 becomes 2 and this 11 becomes 12.
  // The SEEN-BY masks map bits to AKAs: 0x5 gives 1,3, the top bit gives 32, and an empty mask
  // gives 1.
  areas[6].tag = "aka.twelve", areas[6].group = 'Z', areas[6].originChoice = 2, areas[6].originAka = 11;
  dir.Write("AREAFILE.GE", AreaFile(areas, 4));
  RecordingView view;
  ASSERT_TRUE(ImportGechoAreas(dir / "AREAFILE.GE", view));
  const std::string auto_ = Config().record.Text(cfg::AutoCreatePath);
  // Only the format-3 area keeps its path. Format-0 areas get base 0 and the auto-create path.
  // Tags come out upper-cased, so areas[4] duplicates the first but is still imported within this
  // run.
  EXPECT_EQ(AreaTable(), "JAM.AREA|JAM.AREA|type 0|base 3|/jam/base|B|m250 d10|aka 2 sb 1,3| 2:280/1 2:280/1.5\n"
                         "BAD.NUMBERS|BAD.NUMBERS|type 0|base 0|" + auto_ + "|C|m250 d10|aka 1 sb 1|\n"
                         "HUGE.ORIGIN|HUGE.ORIGIN|type 0|base 0|" + auto_ + "|C|m250 d10|aka 1 sb 32|\n"
                         "JAM.AREA|JAM.AREA|type 0|base 0|" + auto_ + "|A|m250 d10|aka 1 sb 1|\n"  // J8: no check within a run
                         "AKA.TWELVE|AKA.TWELVE|type 0|base 0|" + auto_ + "|Z|m250 d10|aka 12 sb 1|\n");
  AreaRecord first;
  AreaRead(1, first);
  EXPECT_EQ(first.Text(area::Comment), "A comment");
  EXPECT_EQ(first.Text(area::CustomOrigin), "Custom origin");
  EXPECT_EQ(first.Byte(area::OriginChoice), 2);
  AreaRead(2, first);
  EXPECT_EQ(first.Byte(area::OriginChoice), 1) << "7 is no origin choice";
  EXPECT_EQ(view.messages, (std::vector<std::string>{"OriginAka not possible for BAD.NUMBERS",
                                                     "OriginAka not possible for HUGE.ORIGIN",
                                                     "Skipping " + (dir / "AREAFILE.GE") + " record 6: no valid area tag"}));
  // The unknown node 2:280/9 goes to the status lines, not the messages, and the two known nodes
  // are still linked.
  EXPECT_NE(std::find(view.status.begin(), view.status.end(), "Node [JAM.AREA] \"2:280/9\" is not in the UserBase"),
            view.status.end());

  const std::string table = AreaTable();
  RecordingView again;
  // On a second run every tag already exists, so nothing is added and each duplicate is named in
  // the status lines.
  ASSERT_TRUE(ImportGechoAreas(dir / "AREAFILE.GE", again));
  EXPECT_EQ(AreaTable(), table) << "the second run finds every tag";
  EXPECT_NE(std::find(again.status.begin(), again.status.end(), "JAM.AREA (dupe, skipping)"), again.status.end());
}

TEST_F(GechoImport, BrokenAreaFilesAreRefusedOrCut) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
    uint32_t areas;
  } cases[] = {
      {"short header", std::string("\x06\x00\xF4", 3), "Error reading AreaFile header", 0},
      {"empty", "", "Error reading AreaFile header", 0},
      {"record size", AreaFile({Tagged("A")}, 0, 6, 243), "Incompatible AreaFile record size", 0},
      {"cut short", AreaFile({Tagged("A"), Tagged("B")}, 2).substr(0, 16 + 262 + 100), "", 1},
      {"header past the end", AreaFile({}, 0, 500), "", 0},
      {"many node entries", AreaFile({Tagged("N")}, 65535), "", 1},
  };
  // A header too short to read, or a record size other than 244, refuses the whole file. "Cut
  // short" keeps the first 262-byte block and 100 bytes of the second, so one area comes in with
  // this message. A header size past the end gives no areas and no message.
  cases[3].message = (dir / "AREAFILE.GE") + " record 2 is cut short; skipped";
  for (const Case& c : cases) {
    OpenSystem(dir);
    // Deleting the three bases between two opens gives each case empty area, subscription and user
    // bases.
    for (const char* db : {"AREABASE.TDB", "SUBSCRIP.TDB", "USERBASE.TDB"}) std::remove((dir / db).c_str());
    OpenSystem(dir);
    dir.Write("AREAFILE.GE", c.bytes);
    RecordingView view;
    // The result is not checked because some cases refuse and others succeed; the area count and
    // the messages decide each case.
    ImportGechoAreas(dir / "AREAFILE.GE", view);
    EXPECT_EQ(AreaCount(), c.areas) << c.what;
    if (c.message.empty()) EXPECT_TRUE(view.messages.empty()) << c.what << ": " << view.messages.front();
    else EXPECT_EQ(view.messages, std::vector<std::string>{c.message}) << c.what;
  }
}

std::string NodeRecord(const char* address, const std::string& sysop, uint32_t groups, uint8_t archiver) {
  namespace g = gecho::nodefile;
  // A 93-byte node record: the address as four words at offsets 0 to 7, then the text, group and
  // archiver fields at their layout offsets.
  std::string r(93, '\0');
  FtnAddress a = Addr(address);
  PutW(r, 0, a.zone);
  PutW(r, 2, a.net);
  PutW(r, 4, a.node);
  PutW(r, 6, a.point);
  PutCText(r, g::Sysop, sysop);
  PutCText(r, g::PktPassword, "PKTPW");
  PutCText(r, g::FixPassword, "FIXPW");
  PutD(r, g::Groups, groups);
  r[g::Archiver] = char(archiver);
  return r;
}

TEST_F(GechoImport, NodeFileUsersAndBadRecords) {
  AddFido("2:280/1");
  Config().record.SetByte(cfg::DefaultArchiver, 4);
  // An 8-byte header holding header size 8 and record size 93. The 50 bytes after four whole
  // records make record 5 cut short.
  std::string f(8, '\0');
  PutW(f, 0, 8);
  PutW(f, 2, 93);
  f += NodeRecord("2:280/2", "Second Sysop", 0xFFFFFFFFu, 10);
  f += NodeRecord("2:280/1", "Existing", 1, 1);
  f += NodeRecord("2:280/3.4", std::string(40, 'L'), 3, 200);
  f += NodeRecord("0:0/0", "", 0, 0);
  f += std::string(50, 'x');  // cut short
  dir.Write("NODEFILE.GE", f);
  RecordingView view;
  ASSERT_TRUE(ImportGechoNodes(dir / "NODEFILE.GE", view));
  // The existing 2:280/1 plus the two new users. The duplicate and the addressless 0:0/0 record
  // add nothing.
  ASSERT_EQ(UserCount(), 3u);
  UserRecord u;
  UserRead(2, u);
  EXPECT_EQ(FtnAddrToStr(GetAddress(u.Span(), user::fido::Address)), "2:280/2");
  EXPECT_EQ(u.Text(user::fido::SysopName), "Second Sysop");
  EXPECT_EQ(u.Text(user::fido::PktPassword), "PKTPW");
  EXPECT_EQ(u.Text(user::FixPassword), "FIXPW");
  EXPECT_EQ(u.Dword(user::AllowedGroups), kAllGroups) << "bits past Z are dropped";
  EXPECT_EQ(u.Byte(user::fido::Compression), 9) << "10 is stored as 9";
  UserRead(3, u);
  EXPECT_EQ(u.Text(user::fido::SysopName), std::string(36, 'L')) << "no terminator: the field's width";
  EXPECT_EQ(u.Byte(user::fido::Compression), 4) << "an unknown archiver gives the default";
  const std::string file = dir / "NODEFILE.GE";
  // The cut-short record is reported first, ahead of messages from earlier records, so the file
  // length is checked before any record is handled.
  EXPECT_EQ(view.messages, (std::vector<std::string>{file + " record 5 is cut short; skipped", "User 2:280/1 already exists!",
                                                     "Skipping " + file + " record 4: no address"}));

  // A header declaring record size 92 instead of 93: the import refuses the file and returns
  // false.
  dir.Write("NODEFILE.GE", std::string("\x04\x00\x5C\x00", 4));
  RecordingView bad;
  EXPECT_FALSE(ImportGechoNodes(dir / "NODEFILE.GE", bad));
  EXPECT_EQ(bad.messages, std::vector<std::string>{"Incompatible NodeFile record size"});
}

}  // namespace
}  // namespace korv
