/*
 * Fills a fresh configuration with a small demo system. It sets the system's address and names,
 * names three groups, and creates six areas spread over *.MSG, Squish and JAM bases, each holding
 * five sample messages. It then adds six users who take the areas of their allowed groups, two
 * mailing lists and a ROUTE.TDB file. FillDemoSystem runs these steps in order and stops at the
 * first one that fails. The areas must exist before AddUsers runs, because it links users to every
 * matching area.
 */
#include "tools/demo_data.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "msgbase/jam_area.h"
#include "msgbase/jam_write.h"
#include "msgbase/msgheader.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_write.h"
#include "msgbase/msgwrite.h"
#include "core/ftnaddress.h"
#include "runtime/ftndate.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "core/text.h"
#include "tdb/basetype.h"

namespace korv::demo {

namespace {

struct DemoArea {
  const char* tag;
  const char* newsgroup;
  const char* comment;
  char group;
  BaseType type;
};

const DemoArea kAreas[] = {
    {"FIDO.SYSOP", "fido.sysop", "Sysops talking shop", 'A', BaseType::Msg},
    {"FIDO.TECH", "fido.tech", "Hardware and software", 'A', BaseType::Squish},
    {"FIDO.HUMOR", "fido.humor", "Jokes, clean ones", 'B', BaseType::Jam},
    {"NET280.LOCAL", "net280.local", "Our net's own echo", 'B', BaseType::Msg},
    {"COMP.OS.LINUX", "comp.os.linux.misc", "Linux from the news side", 'C', BaseType::Squish},
    {"REC.RADIO", "rec.radio.amateur.misc", "Radio amateurs", 'C', BaseType::Jam},
};

// groups is a bit set that AddUsers ANDs with each area's group set.
struct DemoUser {
  UserType type;
  const char* name;  // address for Fido users, UUCP name otherwise
  const char* sysop;
  GroupSet groups;
};

const DemoUser kUsers[] = {
    {kFidoUser, "2:280/100", "Anna Uplink", 0b011},
    {kFidoUser, "2:280/101", "Bert Downlink", 0b010},
    {kFidoUser, "2:280/1.5", "Carla Point", 0b001},
    {kUucpUser, "newshub", "", 0b100},
    {kBagSupplier, "bagfeed", "", 0b100},
    {kSmtpInterface, "smtpgate", "", 0b111},
};

// The system's own address, stored as AKA 1 and used as the destination of every demo message.
FtnAddress Aka() { return FtnStrToAddr("2:280/1"); }

void SetUpConfig() {
  ConfigRecord& cfg = Config().record;
  PutAddress(cfg.Span(), cfg::FidoAka(1), Aka());
  cfg.SetWord(cfg::AkaPointNet(1), 31000);
  cfg.SetText(cfg::SysopName, "Demo Sysop");
  cfg.SetText(cfg::SystemUucpName, "korvdemo");
  cfg.SetText(cfg::SystemDomain(1), "korvane.example");
  ConfigSave();
}

// Stores the current message as message n of the area, in the area's base type.
bool Store(const AreaRecord& area, const std::string& path, uint16_t n) {
  // Squish and JAM save the current message through their own writers; any other type is written
  // as *.MSG message n in path with a fresh header.
  switch (BaseTypeOf(area.Byte(area::FidoBaseType))) {
    case BaseType::Squish: return SquishSaveMessage(area);
    case BaseType::Jam: return JamSaveMessage(area);
    default: return MsgWriteMessage(path, n, MsgNewHeader());
  }
}

bool WriteMessages(const AreaRecord& area, const std::string& path, const DemoArea& a) {
  const char* subjects[] = {"Welcome to the area", "RE: Welcome to the area", "Weekend plans",
                            "RE: Weekend plans", "RE: Welcome to the area"};
  const char* from[] = {"Anna Uplink", "Bert Downlink", "Carla Point", "Anna Uplink", "Demo Sysop"};
  // n picks the subject and sender and sets the day and hour. For example, n = 3 gives "Weekend
  // plans" from Carla Point, dated day 3 at 13:15.
  for (uint16_t n = 1; n <= 5; ++n) {
    MsgsClear();
    CurrentMessage& m = Msg();
    m.fromName = from[n - 1];
    m.toName = "All";
    m.subject = subjects[n - 1];
    m.date = FtnDateStr(2026, 12, n, 10 + n, 15, 0);
    m.fromAddress = FtnStrToAddr("2:280/100");
    m.toAddress = Aka();
    // The MSGID serial is 0x5f000000 + n in lowercase hex, so it is distinct within an area but
    // repeated in every area.
    MsgsAddText(kKludgeLine, "\001MSGID: 2:280/100 " + LowerText(HexLong(0x5f000000u + n)));
    MsgsAddText(kBodyLine, "Hello from the demo system, message " + std::to_string(n) + " of " + a.tag + ".");
    MsgsAddText(kBodyLine, "");
    MsgsAddText(kTrailerLine, "--- Korvane demo");
    MsgsAddText(kTrailerLine, " * Origin: Korvane demo (2:280/1)");
    MsgsAddText(kTrailerLine, "SEEN-BY: 280/1 100 101");
    // On a failed store, earlier messages stay in the base and the whole fill stops.
    if (!Store(area, path, n)) return false;
  }
  MsgsClear();
  // Closes the current Squish and JAM bases once the area's messages are in.
  SquishCurrent().Close();
  JamCurrent().Close();
  return true;
}

bool AddAreas(const std::string& base) {
  for (const DemoArea& a : kAreas) {
    AreaRecord rec = NewAreaRecord(Config().record);
    rec.SetText(area::FidoName, a.tag);
    rec.SetText(area::UsenetName, a.newsgroup);
    rec.SetText(area::Comment, a.comment);
    GroupSet groups = 0;
    GroupSetAdd(groups, a.group);
    rec.SetDword(area::Groups, groups);
    // A *.MSG area is a directory; Squish and JAM bases are files named after the area.
    std::string path = base + "echo/" + a.newsgroup;
    if (a.type == BaseType::Msg) {
      path += "/";
      mkdir(path.c_str(), 0777);
    }
    rec.SetByte(area::FidoBaseType, StoredBaseType(a.type));
    rec.SetText(area::FidoPath, path);
    // The area is appended first, then its messages are written through the same record.
    if (AreaAppend(rec) == kNilRecord || !WriteMessages(rec, path, a)) return false;
  }
  return true;
}

UserRecord MakeUser(const DemoUser& u) {
  UserRecord rec = NewUserRecord(u.type, Config().record);
  rec.SetDword(user::AllowedGroups, u.groups);
  // A Fido user's name field is parsed as an address; any other user's name is stored as its UUCP
  // name.
  if (u.type == kFidoUser) {
    PutAddress(rec.Span(), user::fido::Address, FtnStrToAddr(u.name));
    rec.SetText(user::fido::SysopName, u.sysop);
  } else {
    rec.SetText(user::UucpName, u.name);
  }
  return rec;
}

// Every user takes the areas of its allowed groups.
bool AddUsers() {
  for (const DemoUser& u : kUsers) {
    UserRecord user = MakeUser(u);
    uint16_t userNr = UserAppend(user);
    if (userNr == kNilRecord) return false;
    for (uint32_t areaNr = 1; areaNr <= AreaCount(); ++areaNr) {
      AreaRecord area;
      AreaRead(areaNr, area);
      if (!(area.Dword(area::Groups) & u.groups)) continue;
      // The link goes both ways: the area number joins the user's chain and the user number joins
      // the area's chain. Each area is written back at once, the user only after all areas.
      ChainAdd(user, uint16_t(areaNr));
      ChainAdd(area, userNr);
      AreaWrite(areaNr, area);
    }
    UserWrite(userNr, user);
  }
  return true;
}

bool AddList(const char* name, const char* description, std::vector<const char*> members) {
  ListRecord header = NewListHeader();
  header.SetText(list::ListName, name);
  header.SetText(list::Description, description);
  uint16_t nr = ListAppend(header);
  if (nr == kNilRecord) return false;
  // last and previous start at the header, and each member is inserted after the one before, so
  // members keep the order given.
  uint32_t last = nr;
  ListRecord previous = header;
  for (const char* address : members) {
    ListRecord member;
    member.SetByte(list::Kind, kUucpMember);
    member.SetText(list::UucpAddress, address);
    uint16_t added = ListInsertAfter(last, previous, member);
    if (added == kNilRecord) return false;
    last = added;
    previous = member;
  }
  return true;
}

bool NameGroups() {
  const char* names[] = {"Fidonet backbone echoes", "Regional echoes", "Usenet newsgroups"};
  for (uint32_t g = 1; g <= 3; ++g) {
    GroupRecord rec = NewGroupRecord(names[g - 1]);
    if (!GroupWrite(g, rec)) return false;
  }
  return true;
}

// A few statements of each kind, so that krvtest shows real decisions at once.
bool WriteRouteFile(const std::string& dir) {
  std::ofstream out(dir + "ROUTE.TDB", std::ios::binary);
  // Every line ends in CR LF.
  out << "; Routing of the demo system; try it with krvtest\r\n"
         "ROUTE-FIDO 2:280/100 1:*\r\n"
         "ROUTE-FIDO 2:280/100 3:*\r\n"
         "ROUTE-UUCP smtpgate example.org\r\n"
         "ROUTE-UUCP newshub news.example\r\n"
         "MAP-FIDO \"Sysop\" \"Demo Sysop\"\r\n"
         "MAP-FIDO \"Postmaster\" \"Demo Sysop\"\r\n"
         "MAP-UUCP info@korvane.example \"Demo Sysop\"%2:280/1\r\n"
         "MAP-UUCP carla@korvane.example \"Carla Point\"%2:280/1.5\r\n";
  // Returns true only if the stream is still good after the flush, which also covers a file that
  // failed to open.
  return bool(out.flush());
}

}  // namespace

// The config is saved first because NewAreaRecord and NewUserRecord read it. The && chain skips
// every later step once one fails.
bool FillDemoSystem(const std::string& dir) {
  SetUpConfig();
  return NameGroups() && AddAreas(dir) && AddUsers() &&
         AddList("korvane-users", "Users of the gateway", {"anna@korvane.example", "bert@example.org"}) &&
         AddList("sysops", "Sysops of net 280", {"sysop@korvane.example"}) && WriteRouteFile(dir);
}

}  // namespace korv::demo
