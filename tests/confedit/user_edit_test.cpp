// The user form of every system type, its layouts, checks and switching fields, the user list
// line and creating users, driven by scripted keys; records are compared byte by byte with the
// fields a case expects to have changed.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>

#include "confedit/user_edit.h"
#include "confedit/user_edit_form.h"
#include "core/filenames.h"
#include "tests/confedit/user_edit_fixture.h"

namespace korv {
namespace {

using namespace test;
using namespace confedit;

// The expected bytes come from PutAddress on a scratch record, so the case compares the stored
// encoding rather than a hand-written one.
Change Addr(const char* name, uint32_t offset, const std::string& text) {
  UserRecord u;
  PutAddress(u.Span(), offset, FtnStrToAddr(text));
  return {name, offset, std::string(u.Span().begin() + offset, u.Span().begin() + offset + FtnAddress::kSize)};
}

class UserForm : public UserEditorTest {
 public:
  // what names the case in failures, keys drives the form, and changes lists the fields expected
  // to differ; every other byte must stay as it was.
  struct Case {
    const char* what;
    std::function<void(UserForm&)> keys;
    std::vector<Change> changes;
  };

 protected:
  // Each case edits a fresh user of the type (changed first by prepare), leaves the form with
  // Esc and compares the record.
  void RunCases(UserType type, const std::string& name, const std::vector<Case>& cases,
                const std::function<void(UserRecord&)>& prepare = {}) {
    // Every case adds its own user, so no case sees the edits of an earlier one.
    for (const Case& c : cases) {
      const uint16_t nr = AddUser(type, name);
      if (prepare) {
        UserRecord u;
        UserRead(nr, u);
        prepare(u);
        UserWrite(nr, u);
      }
      // The bytes are taken after prepare, so prepare's own edits are not counted as the case's
      // changes.
      const std::string before = UserBytes(nr);
      c.keys(*this);
      Keys({kEsc});
      UserEdit(nr);
      // A key still waiting means the form closed before the script ended, and the record then
      // shows only part of the edit.
      EXPECT_FALSE(screen_->KeyWaiting()) << c.what << ": keys left over";
      ExpectUser(nr, before, c.changes, c.what);
    }
  }
};

// On 25 rows the form of a Fido style user is compact and starts on "Subscribed to".
TEST_F(UserForm, FidoUserEachField) {
  // The form starts on "Subscribed to", so Up(n) reaches the fields above it and Down(n) those
  // below. Address is 4 up, and the sixth domain is 18 down, five below the first at 13. In the
  // groups case, Del drops the first group, leaving kAllGroups without bit 0. The "back to
  // automatic" case steps the choice away and back, so it expects no change.
  RunCases(kFidoUser, "2:280/5",
           {
               {"Address", [](UserForm& t) { t.Up(4), t.Type("2:280/9"); }, {Addr("Address", user::fido::Address, "2:280/9")}},
               {"SysOp loses blanks on both sides", [](UserForm& t) { t.Up(3), t.Type("  Joe Sysop"); },
                {Txt("SysopName", user::fido::SysopName, "Joe Sysop")}},
               {"Organization", [](UserForm& t) { t.Up(2), t.Type("Our Org  "); }, {Txt("Organization", user::Organization, "Our Org")}},
               {"Allowed groups", [](UserForm& t) { t.Up(1), t.Keys({kEnter, kDel, kEsc}); },
                {Lng("AllowedGroups", user::AllowedGroups, int32_t(kAllGroups & ~1u))}},
               {"AreaFix password", [](UserForm& t) { t.Down(1), t.Type("Secret"); }, {Txt("FixPassword", user::FixPassword, "Secret")}},
               {"AreaFix special", [](UserForm& t) { t.Down(2), t.Keys({kEnter}); }, {Byt("FixSpecial", user::FixSpecial, 1)}},
               {"PKT password", [](UserForm& t) { t.Down(3), t.Type("pkt"); }, {Txt("PktPassword", user::fido::PktPassword, "pkt")}},
               {"Passive", [](UserForm& t) { t.Down(4), t.Keys({kEnter}); }, {Byt("Passive", user::Passive, 1)}},
               {"Export AKA", [](UserForm& t) { t.Down(5), t.Keys({kEnter, kDown, kEnter}); }, {Byt("ExportAka", user::fido::ExportAka, 3)}},
               {"Export AKA back to automatic", [](UserForm& t) { t.Down(5), t.Keys({kEnter, kDown, kEnter, kEnter, kUp, kEnter}); }, {}},
               {"Create new areas", [](UserForm& t) { t.Down(6), t.Keys({kEnter}); }, {Byt("CreateAreas", user::CreateAreas, 1)}},
               {"Max. PKT length", [](UserForm& t) { t.Down(7), t.Type("512"); }, {Lng("MaxPktLength", user::fido::MaxPktLength, 512)}},
               {"Compression", [](UserForm& t) { t.Down(8), t.Keys({kEnter, kEnter}); }, {Byt("Compression", user::fido::Compression, 2)}},
               {"Send format", [](UserForm& t) { t.Down(9), t.Keys({kEnter, kEnter}); }, {Byt("SendFormat", user::fido::SendFormat, 2)}},
               {"Decode files", [](UserForm& t) { t.Down(10), t.Keys({kEnter}); }, {Byt("DecodeFiles", user::fido::DecodeFiles, 1)}},
               {"UUCP name", [](UserForm& t) { t.Down(11), t.Type("fidogate"); }, {Txt("UucpName", user::UucpName, "fidogate")}},
               {"Allow sub-domains", [](UserForm& t) { t.Down(12), t.Keys({kEnter}); }, {Byt("AllowSubDomains", user::AllowSubDomains, 1)}},
               {"First domain", [](UserForm& t) { t.Down(13), t.Type("example.org"); },
                {Txt("Domain1", user::DomainAddress(1), "example.org")}},
               {"Sixth domain may start with a dot", [](UserForm& t) { t.Down(18), t.Type(".sub.org"); },
                {Txt("Domain6", user::DomainAddress(6), ".sub.org")}},
           });
}

// On 30 rows the toggles sit at other distances from the start: Create new areas is 3 down instead
// of 6, and PKT password 5 instead of 3.
TEST_F(UserForm, FidoUserTallLayout) {
  ScreenRowsSet(30);
  RunCases(kFidoUser, "2:280/5",
           {
               {"AreaFix special", [](UserForm& t) { t.Down(2), t.Keys({kEnter}); }, {Byt("FixSpecial", user::FixSpecial, 1)}},
               {"Create new areas", [](UserForm& t) { t.Down(3), t.Keys({kEnter}); }, {Byt("CreateAreas", user::CreateAreas, 1)}},
               {"Passive", [](UserForm& t) { t.Down(4), t.Keys({kEnter}); }, {Byt("Passive", user::Passive, 1)}},
               {"PKT password", [](UserForm& t) { t.Down(5), t.Type("pkt"); }, {Txt("PktPassword", user::fido::PktPassword, "pkt")}},
               {"World registered", [](UserForm& t) { t.Down(12), t.Keys({kEnter}); }, {Byt("WorldRegistered", user::WorldRegistered, 1)}},
           });
  EXPECT_TRUE(SawAnywhere("World registered"));
  // The title sits on row 3 from column index 3 here, but on row 2 in the compact layout.
  EXPECT_EQ(Row(3).substr(3, 17), "[Fido style user]") << "the tall layout starts on row 3";
}

// Only the form's first screen is looked at; the record is not checked.
TEST_F(UserForm, CompactLayoutPutsThreeTogglesRight) {
  const uint16_t nr = AddUser(kFidoUser, "2:280/5");
  Keys({kEsc});
  UserEdit(nr);
  EXPECT_FALSE(SawAnywhere("World registered"));
  int found = 0;
  // Each of the three labels, with the separator byte before it, must start at column index 43 on
  // some row from 2 to 23.
  for (int row = 2; row <= 23; ++row) {
    const std::string line = Row(row);
    for (const char* label : {"\xB3 AreaFix special", "\xB3 Passive", "\xB3 Create new areas"})
      if (line.substr(43, std::string(label).size()) == label) ++found;
  }
  EXPECT_EQ(found, 3);
  EXPECT_NE(Row(2).find("[Fido style user]"), std::string::npos);
}

// "0" gives a user with no address, and the form then starts on Address, so typing with no
// movement fills that field.
TEST_F(UserForm, FidoUserWithoutAddressStartsOnTheAddress) {
  const uint16_t nr = AddUser(kFidoUser, "0");
  const std::string before = UserBytes(nr);
  Type("2:280/77"), Keys({kEsc});
  UserEdit(nr);
  ExpectUser(nr, before, {Addr("Address", user::fido::Address, "2:280/77")}, "new address");
}

// Field order: Organization, Allowed groups, Subscribed to (the start), Passive, NewsFix
// password, NewsFix special, New Area-create, Compress, Add batch header, UUCP name, ...
TEST_F(UserForm, UucpUserAndItsBatchHeader) {
  // With Compress at none the batch header field is skipped, which puts UUCP name 6 down. Once
  // gzip is chosen, the Down after it lands on Add batch header, and Enter there toggles it.
  auto noCompress = [](UserRecord& u) { u.SetByte(user::uucp::Compress, 0); };
  RunCases(kUucpUser, "uupeer",
           {
               {"Passive", [](UserForm& t) { t.Down(1), t.Keys({kEnter}); }, {Byt("Passive", user::Passive, 1)}},
               {"NewsFix password", [](UserForm& t) { t.Down(2), t.Type("np"); }, {Txt("FixPassword", user::FixPassword, "np")}},
               {"NewsFix special", [](UserForm& t) { t.Down(3), t.Keys({kEnter}); }, {Byt("FixSpecial", user::FixSpecial, 1)}},
               {"New Area-create", [](UserForm& t) { t.Down(4), t.Keys({kEnter}); }, {Byt("CreateAreas", user::CreateAreas, 1)}},
               {"Compress none skips the batch header", [](UserForm& t) { t.Down(6), t.Type("gw"); }, {Txt("UucpName", user::UucpName, "gw")}},
               {"gzip enables the batch header", [](UserForm& t) { t.Down(5), t.Keys({kEnter, kEnter, kDown, kEnter}); },
                {Byt("Compress", user::uucp::Compress, 2), Byt("AddBatchHeader", user::uucp::AddBatchHeader, 0)}},
               {"World registered", [](UserForm& t) { t.Down(7), t.Keys({kEnter}); }, {Byt("WorldRegistered", user::WorldRegistered, 1)}},
               {"Second domain", [](UserForm& t) { t.Down(10), t.Type("uu.example"); }, {Txt("Domain2", user::DomainAddress(2), "uu.example")}},
           },
           noCompress);
  EXPECT_TRUE(SawAnywhere("[UUCP style user]"));
}

TEST_F(UserForm, SmtpInterface) {
  // The expectation uses DirectoryNormalise on the upper-case path, so whatever ending normalising
  // adds is compared as well; the lower-case text typed is stored upper-cased.
  const std::string in = DirectoryNormalise("/SMTP/IN");
  RunCases(kSmtpInterface, "smtp",
           {
               {"Passive", [](UserForm& t) { t.Down(1), t.Keys({kEnter}); }, {Byt("Passive", user::Passive, 1)}},
               {"SMTP-In path normalised", [](UserForm& t) { t.Down(2), t.Type("/smtp/in"); }, {Txt("SmtpInPath", user::smtp::SmtpInPath, in)}},
               {"SMTP-Out path", [](UserForm& t) { t.Down(3), t.Type("/smtp/out"); },
                {Txt("SmtpOutPath", user::smtp::SmtpOutPath, DirectoryNormalise("/SMTP/OUT"))}},
               {"World registered", [](UserForm& t) { t.Down(5), t.Keys({kEnter}); }, {Byt("WorldRegistered", user::WorldRegistered, 1)}},
           });
  EXPECT_FALSE(SawAnywhere("Subscribed to")) << "an SMTP interface has no subscriptions";
}

TEST_F(UserForm, BagSupplier) {
  RunCases(kBagSupplier, "bag",
           {
               {"New Area-create", [](UserForm& t) { t.Down(1), t.Keys({kEnter}); }, {Byt("CreateAreas", user::CreateAreas, 1)}},
               {"Search path loses blanks on both sides", [](UserForm& t) { t.Down(2), t.Type("  /bag/in"); },
                {Txt("SearchPath", user::bag::SearchPath, "/BAG/IN")}},
               {"Return system", [](UserForm& t) { t.Down(4), t.Type("retsys"); }, {Txt("ReturnSystem", user::bag::ReturnSystem, "retsys")}},
           });
}

// A refused domain keeps the user in the field; Esc there leaves it as it was.
TEST_F(UserForm, DomainChecks) {
  // down is the distance from the start field, typed the text entered, and message the text the
  // refusal must show.
  struct Check {
    int down;
    const char* typed;
    const char* message;
  };
  for (const Check& c : {Check{13, "@example.org", "A domain name never starts with a @ sign."},
                         Check{13, ".example.org", "The first domain must not start with a dot!"},
                         Check{14, "@second.org", "A domain name never starts with a @ sign."}}) {
    // Each check runs on a system set up afresh.
    SetUp();
    const uint16_t nr = AddUser(kFidoUser, "2:280/5");
    const std::string before = UserBytes(nr);
    // The first Esc closes the message and the second leaves the field as it was. ExpectUser with
    // no changes then proves the refused text was never stored.
    Down(c.down), Type(c.typed), Keys({kEsc, kEsc, kEsc});  // the box, the field, the form
    UserEdit(nr);
    EXPECT_TRUE(SawAnywhere(c.message)) << c.typed;
    ExpectUser(nr, before, {}, c.typed);
    TearDown();
  }
}

TEST_F(UserForm, CompressionSteps) {
  // 7 skips 8 and goes to 9. 9, 8 and any value out of range all go back to 0.
  const std::pair<uint8_t, uint8_t> steps[] = {{0, 1}, {6, 7}, {7, 9}, {9, 0}, {8, 0}, {200, 0}};
  for (auto [from, to] : steps) EXPECT_EQ(NextCompression(from), to) << int(from);
  // The chosen method is shown in capitals; 8, 9 and 200 all mark PKT, the last entry.
  for (uint8_t pkt : {8, 9, 200}) EXPECT_EQ(CompressionText(pkt), "arc arj lzh pak zip zoo rar op1 PKT") << int(pkt);
  EXPECT_EQ(CompressionText(0), "ARC arj lzh pak zip zoo rar op1 pkt");
  // Starting from 7, two Enters step 7 to 9 and then 9 to 0, so Compression ends at 0.
  RunCases(kFidoUser, "2:280/5", {{"OP1, PKT, ARC", [](UserForm& t) { t.Down(8), t.Keys({kEnter, kEnter}); },
             {Byt("Compression", user::fido::Compression, 0)}}},
           [](UserRecord& u) { u.SetByte(user::fido::Compression, 7); });
}

TEST_F(UserForm, ListLines) {
  auto fido = [](const std::string& address, const std::string& sysop) {
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    u.SetText(user::fido::SysopName, sysop);
    return u;
  };
  auto named = [](UserType type, const std::string& name, const std::string& org) {
    UserRecord u = NewUserRecord(type, Config().record);
    u.SetText(user::UucpName, name);
    u.SetText(user::Organization, org);
    return u;
  };
  // The assert makes sure the formatted address is exactly 20 characters, which the lengths below
  // rely on.
  const std::string address20 = "2:280/1234.5@fidonet";
  ASSERT_EQ(FtnAddrToStr(FtnStrToAddr(address20)).size(), 20u);
  const std::string sysop60(60, 'S');
  // Worked lengths: 20 + 2 + 47 + 2 = 71 either way. A 47-character sysop fits whole, and a
  // 60-character one is cut to 44 plus "...". Trailing blanks are trimmed. An SMTP interface shows
  // fixed text instead of its organisation, with no blank at the end.
  const std::pair<UserRecord, std::string> cases[] = {
      {fido("2:280/5", "Joe Sysop  "), "2:280/5 (Joe Sysop) "},
      {fido(address20, sysop60), address20 + " (" + std::string(44, 'S') + "...) "},
      {fido(address20, std::string(47, 'S')), address20 + " (" + std::string(47, 'S') + ") "},
      {named(kUucpUser, "uupeer ", "Peer Inc "), "uupeer (Peer Inc) "},
      {named(kBagSupplier, "bag", ""), "bag () "},
      {named(kSmtpInterface, "smtp ", "ignored"), "smtp (SMTP interface)"},
  };
  for (const auto& [rec, line] : cases) EXPECT_EQ(UserListLine(rec), line);
}

TEST_F(UserForm, CreateEachType) {
  // These defaults must reach the new records: user 1, the Fido user, is checked for groups 1 and
  // archiver 4 below.
  Config().record.SetLong(cfg::UucpDefaultGroups, 6);
  Config().record.SetLong(cfg::FidoDefaultGroups, 1);
  Config().record.SetByte(cfg::DefaultArchiver, 4);
  Keys({kEsc});
  // Esc on the type question returns 0 and appends nothing.
  EXPECT_EQ(UserCreate(), 0) << "Esc creates nothing";
  EXPECT_EQ(UserCount(), 0u);
  // Down(type) picks the type-th entry. In the empty base the new user's number is type + 1, and
  // its record must match NewUserRecord for that type byte for byte over the record size.
  for (int type = kFidoUser; type <= kSmtpInterface; ++type) {
    Down(type), Keys({kEnter, kEsc});
    const uint16_t nr = UserCreate();
    ASSERT_EQ(nr, type + 1);
    EXPECT_EQ(UserBytes(nr), std::string(reinterpret_cast<const char*>(NewUserRecord(UserType(type), Config().record).Span().data()),
                                         kUserBaseFile.recordSize))
        << "type " << type;
  }
  UserRecord fido;
  UserRead(1, fido);
  EXPECT_EQ(fido.Byte(user::fido::Compression), 4);
  EXPECT_EQ(fido.Dword(user::AllowedGroups), 1u);
  // The address is typed into the first field, Enter takes it, and Down moves to the sysop name.
  // F10 leaves the form and keeps the user, who becomes the fifth record.
  Chars("2:280/3"), Keys({kEnter, kDown}), Type("New Sysop"), Keys({kF10});
  EXPECT_EQ(UserCreate(), 5) << "F10 leaves the form too, and the user stays";
  UserRead(5, fido);
  // The stored text is compared with its right-hand blanks trimmed.
  EXPECT_EQ(korv::TrimRight(fido.Text(user::fido::SysopName)), "New Sysop");
  EXPECT_TRUE(SawAnywhere("New user's system type"));
}

// A user base at the record number limit, written whole: all deleted but the users given.
class FullUserBase : public UserEditorTest {
 protected:
  // Write rebuilds USERBASE.TDB whole. The databases are closed, the existing header is kept
  // (padded with zero bytes to kRecHeaderSize), and count records are appended, each a deleted
  // UUCP blank unless inUse names its number. Then the base is reopened for the editor.
  void Write(uint32_t count, const std::vector<std::pair<uint32_t, std::string>>& inUse) {
    DbCloseAll();
    std::string header = dir.Read("USERBASE.TDB").substr(0, kRecHeaderSize);
    header.resize(kRecHeaderSize, '\0');
    UserRecord blank = NewUserRecord(kUucpUser, Config().record);
    blank.SetByte(user::Deleted, 1);
    std::string file = header;
    for (uint32_t n = 1; n <= count; ++n) {
      UserRecord u = blank;
      for (const auto& [nr, name] : inUse)
        if (nr == n) u.SetByte(user::Deleted, 0), u.SetText(user::UucpName, name);
      file.append(u.Span().begin(), u.Span().end());
    }
    dir.Write("USERBASE.TDB", file);
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, dir.path()));
  }
};

// Keys from 65000 on are information rows: users with such numbers are listed and edited all
// the same, and no user is created beyond the limit.
TEST_F(FullUserBase, UsersNumberedFrom65000AndTheLimit) {
  // kMaxRecords records, only 5, 65000 and 65005 in use.
  Write(kMaxRecords, {{5, "alow"}, {65000, "binfo"}, {65005, "chigh"}});
  // Ctrl+End moves to the last list line (65005), and Down(7) reaches UUCP name. Up then selects
  // 65000. Ins with Enter on the type question tries to create a user, which the full base
  // refuses.
  Keys({KeyPress{key::kCtrlEnd, 0}, kEnter}), Down(7), Type("chigher"), Keys({kEsc});  // the last line, "UUCP name"
  Keys({kUp, kEnter}), Down(7), Type("brenamed"), Keys({kEsc});
  Keys({kIns, kEnter, kEsc});
  UserEditorRun();
  EXPECT_TRUE(SawAnywhere("alow ()"));
  UserRecord u;
  UserRead(65005, u);
  EXPECT_EQ(u.Text(user::UucpName), "chigher");
  UserRead(65000, u);
  EXPECT_EQ(u.Text(user::UucpName), "brenamed");
  EXPECT_TRUE(SawAnywhere("The user base is full (65534 users); no user was created"));
  // The refusal leaves the count at kMaxRecords.
  EXPECT_EQ(UserCount(), kMaxRecords);
}

// Every help topic the user, group and mailing list editors name is in the help source.
TEST(UserListGroupEditorHelp, EveryTopicIsWritten) {
  // The whole help source is read into one string.
  std::ifstream in(KORV_HELP_SOURCE);
  const std::string source(std::istreambuf_iterator<char>(in), {});
  std::vector<int> topics = {1063, 1302, 1303};
  // 1227 is left out of the range.
  for (int t = 1200; t <= 1231; ++t)
    if (t != 1227) topics.push_back(t);
  for (int t = 1400; t <= 1404; ++t) topics.push_back(t);
  for (int t = 4000; t <= 4021; ++t) topics.push_back(t);
  for (int t : {4030, 4250, 4251, 4252}) topics.push_back(t);
  // A topic counts only as a line starting ".topic N" followed by a blank or newline, so topic 120
  // is not satisfied by 1200.
  for (int t : topics)
    EXPECT_TRUE(std::regex_search(source, std::regex("\n\\.topic " + std::to_string(t) + "[ \n]"))) << "topic " << t;
}

}  // namespace
}  // namespace korv
