// The configuration screens through scripted keys: each kind of field changed once, saved,
// and the file compared byte by byte with the record expected.
#include <gtest/gtest.h>

#include "confedit/screens.h"
#include "tests/confedit/config_fixture.h"
#include "ui/form_table.h"

namespace korv {
namespace {

using namespace cfg;
using namespace test;
using namespace confedit;

class Screens : public ConfigScreenTest {};

TEST_F(Screens, SystemSettings) {
  Type("New Sysop");                          // 1 text
  Down(4), Keys({kEnter});                    // 5 Dupe checking: on -> off
  Down(), Type("20000");                      // 6 Dupe checks: above 16381
  Down(), Type("250");                        // 7 Max. open handles: above 200
  Down(2), Type("/var/spool/over");           // 9 Oversized path: directory check
  Down(4), Type("0");                         // 13 Swap file size: 0 gives 2
  Down(2), Type("7x");                        // 15 Minimum disk free: unreadable gives 0
  Down(), Type("dcc a");                      // 16 Drives to check
  Keys({kEsc});
  SystemSettingsScreen();
  const CellGrid& first = screen_->Seen(1);
  EXPECT_EQ(first.Text(5, 4, 28), "Sysop name        John Doe  ");
  EXPECT_EQ(first.Text(5, 18, 20), "Minimum disk free 5 ");
  EXPECT_EQ(first.Text(5, 19, 15), "Drives to check");
  ExpectSaved({Txt("SysopName", SysopName, "New Sysop"), Byt("DupeChecking", DupeChecking, 0),
               Wrd("DupeChecks", DupeChecks, 16381), Byt("MaxOpenHandles", MaxOpenHandles, 200),
               Txt("OversizedPath", OversizedPath, "/var/spool/over/"), Byt("SwapFileSize", SwapFileSize, 2),
               Byt("MinDiskFreeMb", MinDiskFreeMb, 0), Txt("DrivesToCheck", DrivesToCheck, "ACD")});
}

// The corrections of the numeric fields: typed text -> stored number.
TEST_F(Screens, NumericCorrections) {
  struct Case {
    int down;        // fields below the first
    const char* typed;
    uint32_t offset;
    int size;        // 1 byte, 2 word
    int expected;
  };
  const Case cases[] = {
      {6, "-", MaxOpenHandles, 1, 8},   {6, "0", MaxOpenHandles, 1, 1},    {6, "-5", MaxOpenHandles, 1, 8},
      {5, "-1", DupeChecks, 2, 10000},  {5, "abc", DupeChecks, 2, 10000},  {5, "99999", DupeChecks, 2, 16381},
      {5, "1234", DupeChecks, 2, 1234}, {12, "-9", SwapFileSize, 1, 2},    {12, "15", SwapFileSize, 1, 15},
  };
  for (const Case& c : cases) {
    Down(c.down), Type(c.typed), Keys({kEsc});
    SystemSettingsScreen();
    const ConfigRecord& rec = Config().record;
    EXPECT_EQ(c.size == 1 ? rec.Byte(c.offset) : rec.Word(c.offset), c.expected) << c.typed;
  }
}

TEST_F(Screens, FidoSettingsLengthsAndGroups) {
  ASSERT_TRUE(DbOpenAll(DbUser::Editor, dir.path()));
  Down(), Keys({kEnter});                     // 2 Security: on -> off
  Down(4), Type("Korvane demo origin");       // 6 Origin 1
  Down(2), Keys({kEnter});                    // 8 Fido System -> frontdoor
  Down(4), Type("3000");                      // 12 Max *.MSG length: raised to 5000
  Down(), Type("-7");                         // 13 Max Squish length: no limit
  Down(2), Type("100");                       // 15 Max Arc length: raised to 12000
  Down(), Keys({kEnter, kIns, kEnter, kEsc});  // 16 Def. groups: add A
  Keys({kEsc});
  FidoSettingsScreen();
  ExpectSaved({Byt("InboundSecurity[1]", InboundSecurity(1), 0), Txt("Origins[1]", Origin(1), "Korvane demo origin"),
               Byt("FidoSystem", FidoSystem, 1), Lng("MaxMsgLength", MaxMsgLength, 5000),
               Lng("MaxSquishLength", MaxSquishLength, 0), Lng("MaxArcLength", MaxArcLength, 12000),
               Lng("FidoDefaultGroups", FidoDefaultGroups, 1)});
}

TEST_F(Screens, FidoMessageBasesPathRuleAndSwitching) {
  Keys({kEnter});                             // 1 Auto link: on
  Down(4), Type("/x/net");                    // 5 Netmail path, type msg: keeps its separator
  Down(2), Keys({kEnter, kEnter});            // 8 (7 is off) Badmail type: none -> msg -> squish
  Down(), Type("/x/bad");                     // 9 Badmail path, squish: loses it
  Down(2), Type("99999");                     // 12 (11 is off) Default number: unreadable gives 250
  Down(), Type("30");                         // 13 Default days
  Keys({kEsc});
  FidoMessageBasesScreen();
  EXPECT_FALSE(form::Enabled(7)) << "Files path follows Decode files (no)";
  EXPECT_TRUE(form::Enabled(9)) << "Badmail path follows Badmail type";
  EXPECT_FALSE(form::Enabled(11)) << "Dupemail path follows Dupemail type (none)";
  ExpectSaved({Byt("AutoLink", AutoLink, 1), Txt("NetmailPath", NetmailPath, "/x/net/"),
               Byt("BadmailType", BadmailType, 2), Txt("BadmailPath", BadmailPath, "/x/bad"),
               Wrd("DefaultKeepNumber", DefaultKeepNumber, 250), Wrd("DefaultKeepDays", DefaultKeepDays, 30)});
}

TEST_F(Screens, FidoCompressionStoresPktAsNine) {
  Type("PKZIP -ex");                          // 1 ARC
  Down(16);                                   // 17 Default
  for (int i = 0; i < 8; ++i) Keys({kEnter});  // arc -> pkt
  Keys({kEsc});
  FidoCompressionScreen();
  ExpectSaved({Txt("FidoPackCommands[0]", FidoPackCommand(0), "PKZIP -ex"), Byt("DefaultArchiver", DefaultArchiver, 9)});
}

TEST_F(Screens, UucpCompression) {
  Down(2), Type("gzip -9");
  Keys({kEsc});
  UucpCompressionScreen();
  ExpectSaved({Txt("GzipCommand", GzipCommand, "gzip -9")});
}

TEST_F(Screens, UucpSettings) {
  ASSERT_TRUE(DbOpenAll(DbUser::Editor, dir.path()));
  Type("Demo Org");                           // 1 long text
  Down(3), Keys({kEnter});                    // 4 World registered
  Down(9), Keys({kEnter, kIns, kDown, kEnter, kEsc});  // 13 Default groups: add B
  Down(2), Type("5");                         // 15 Maximum .DAT length: raised to 10000
  Down(3), Type("1");                         // 18 Mail grade: not a letter, kept
  Down(), Type("q");                          // 19 News grade
  Keys({kEsc});
  UucpSettingsScreen();
  ExpectSaved({Txt("Organization", Organization, "Demo Org"), Byt("WorldRegistered", WorldRegistered, 1),
               Lng("UucpDefaultGroups", UucpDefaultGroups, 2), Lng("MaxDatLength", MaxDatLength, 10000),
               Byt("NewsGrade", NewsGrade, 'Q')});
}

TEST_F(Screens, GatewaySettings) {
  ConfigRecord& rec = Config().record;
  rec.SetWord(FidoAka(2), 2), rec.SetWord(FidoAka(2) + 2, 280), rec.SetWord(FidoAka(2) + 4, 5);
  rec.SetByte(NameSeparator, '-');
  Keys({kEnter, kDown, kEnter});              // 1 Gateway: AKA 2 from the picker
  Down(5), Type("20");                        // 6 Line wrap: at least 50
  Down(3), Keys({kEnter, kDown, kEnter, kDown, kEnter, kEsc, kEsc});  // 9 Copy headers: entry 2 -> text
  Down(4), Type(" ");                         // 13 Name separator: a blank is "_"
  Keys({kEsc});
  GatewaySettingsScreen();
  ExpectSaved({Byt("GatewayAka", GatewayAka, 2), Byt("LineWrap", LineWrap, 50),
               Byt("CopyHeaderTargets[2]", CopyHeaderTarget(2), 2), Byt("NameSeparator", NameSeparator, '_'),
               {"FidoAkas[2]", FidoAka(2), std::string("\x02\x00\x18\x01\x05\x00", 6)}});
}

TEST_F(Screens, ConversionTable) {
  Down(9), Keys({kEnter, kRight, KeyPress{0, 'z'}, KeyPress{key::kF5, 0}, kDown, kEnter});
  // F5 then "No!": the typed cell stays
  Keys({kEsc, kEsc});
  GatewaySettingsScreen();
  ExpectSaved({Byt("AsciiConversion[144]", AsciiConversion + 16, 'z')});
}

TEST_F(Screens, ConversionTableRestoreDefault) {
  Config().record.SetByte(AsciiConversion + 5, 'Q');
  Down(9), Keys({kEnter, KeyPress{key::kF5, 0}, kEnter, kEsc, kEsc});  // F5, "Yes, restore ..."
  GatewaySettingsScreen();
  ExpectSaved({});
}

TEST_F(Screens, PrivateMailNotUsedStaysEmpty) {
  Keys({kEnter, kEnter});                     // 1 Private mail type: squish
  Down(), Type("/x/private");                 // 2 path: squish loses the separator
  Down(2), Type("spam");                      // 5 (4 is off) search text 1
  Down(), Keys({kEnter});                     // 6 its field: to -> subj
  Keys({kEsc});
  PrivateMailScreen();
  EXPECT_FALSE(form::Enabled(4)) << "Files path needs Decode files";
  ExpectSaved({Byt("PrivateMailType", PrivateMailType, 2), Txt("PrivateMailPath", PrivateMailPath, "/x/private"),
               Txt("PrivateSearchTexts[1]", PrivateSearchText(1), "SPAM"),
               Byt("PrivateSearchFields[1]", PrivateSearchField(1), 2)});
}

TEST_F(Screens, LogfileDebugSwitchesTheOthers) {
  Down(), Keys({kEnter});                     // 2 first switch: off
  Keys({kUp, kEnter});                        // 1 Debug: yes
  Keys({kEsc});
  LogfileSettingsScreen();
  for (int f = 2; f <= 17; ++f) EXPECT_FALSE(form::Enabled(f)) << f;
  Keys({kEnter, kEsc});                       // Debug back to no
  LogfileSettingsScreen();
  for (int f = 2; f <= 17; ++f) EXPECT_TRUE(form::Enabled(f)) << f;
  ExpectSaved({Byt("LogSwitches[1]", LogSwitch(1), 0)});
}

TEST_F(Screens, AdministratorAddressAndSwitching) {
  Keys({kEnter});                             // 1 Address type: fido
  Down(2), Type("2:280/1.7");                 // 3 Fido address
  Keys({kEsc});
  AdministratorScreen();
  EXPECT_TRUE(form::Enabled(3));
  EXPECT_FALSE(form::Enabled(4)) << "E-mail is for uucp";
  ExpectSaved({Byt("AdminAddressType", AdminAddressType, 1),
               {"AdminFidoAddress", AdminFidoAddress, std::string("\x02\x00\x18\x01\x01\x00\x07\x00", 8)}});
}

TEST_F(Screens, FidoAkasList) {
  Keys({kDown, kEnter});                      // AKA 2
  Type("hello world");                        // no address: a box, and the field again
  Keys({kEsc, KeyPress{0, 25}});              // the box; Ctrl+Y clears the field
  Type("1:2/3.0");
  Down(), Type("123");
  Keys({kEsc, kEsc});
  FidoAkasScreen();
  ExpectSaved({{"FidoAkas[2]", FidoAka(2), std::string("\x01\x00\x02\x00\x03\x00", 6)},
               Wrd("AkaPointNets[2]", AkaPointNet(2), 123)});
  EXPECT_TRUE(Shown("Fido Address \"hello world\" is not an FTN address"));
}

TEST_F(Screens, AreafixForwardGroupAcceptsOnlyLetters) {
  Keys({kEnter});                             // entry 1
  Type("2:280/100");                          // 1 Address
  Down(4), Type("Robot");                     // 5 Area manager
  Down(), Type("secret");                     // 6 Password
  Down(), Type("1");                          // 7 Group: refused, stays A
  Keys({kEsc, kDown, kEnter});                // entry 2
  Down(6), Type("c");                         // 7 Group: C
  Keys({kEsc, kEsc});
  AreafixForwardingScreen();
  const uint32_t b1 = AreafixForward(1), b2 = AreafixForward(2);
  ExpectSaved({{"AreafixForwards[1].Address", b1, std::string("\x02\x00\x18\x01\x64\x00", 6)},
               Txt("AreafixForwards[1].AreaManager", {b1 + afw::AreaManager.offset, 10}, "Robot"),
               Txt("AreafixForwards[1].Password", {b1 + afw::Password.offset, 10}, "secret"),
               Byt("AreafixForwards[2].Group", b2 + afw::Group, 2)});
}

TEST_F(Screens, NewsfixForward) {
  Keys({kEnter});
  Type("uplink");
  Down(), Type("/news/list");
  Down(), Type("d");
  Keys({kEsc, kEsc});
  NewsfixForwardingScreen();
  const uint32_t b = NewsfixForward(1);
  ExpectSaved({Txt("NewsfixForwards[1].UplinkName", {b + nfw::UplinkName.offset, 10}, "uplink"),
               Txt("NewsfixForwards[1].NewsgroupsListPath", {b + nfw::NewsgroupsListPath.offset, 49}, "/news/list"),
               Byt("NewsfixForwards[1].Group", b + nfw::Group, 3)});
}

}  // namespace
}  // namespace korv
