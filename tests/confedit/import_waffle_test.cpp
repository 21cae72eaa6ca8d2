// The Waffle imports: newsgroups, SYSTEMS, PATHS and the UUCICO FEEDS patterns.
#include <gtest/gtest.h>

#include "confedit/area_import.h"
#include "core/text.h"
#include "tests/confedit/area_fixture.h"

namespace korv {
namespace {

using namespace confedit;
using test::AreaSystemTest;
using test::RecordingView;

// Area fixture with a helper that plants existing areas, so each import can be checked both
// creating new areas and updating areas that are already there.
class WaffleImport : public AreaSystemTest {
 protected:
  // Appends an area whose Usenet and Fido names are both the given name and whose group mask is 1,
  // which the area table shows as group A. Returns the new record number.
  uint16_t Group(const std::string& name) {
    AreaRecord a = NewAreaRecord(Config().record);
    a.SetText(area::UsenetName, name);
    a.SetText(area::FidoName, name);
    a.SetDword(area::Groups, 1);
    return AreaAppend(a);
  }
};

TEST_F(WaffleImport, NewsgroupsCreateAndUpdate) {
  Group("COMP.OLD");
  dir.Write("USENET",
            "# comment\n"
            " indented\n"
            "default /mod\n"
            "\n"
            "comp.os.linux\t/MOD=mod@example.org /mexp=300\n"
            "comp.old /mod /mexp=99999\n"
            "Comp.Os.Linux\n"
            "alt.bin\x01" "ary\n"
            "x.y /MEXP=12 " + std::string(120, 'z') + " /MEXP=13\n");
  RecordingView view;
  // The mask 0x6 puts new areas in groups B and C. The existing COMP.OLD keeps its group A.
  ASSERT_TRUE(ImportNewsgroups(dir / "USENET", 0x6, view));
  EXPECT_EQ(AreaTable(), "COMP.OLD|COMP.OLD|type 0|base 0||A|m250 d10|aka 1 sb 1|\n"
                         "COMP.OS.LINUX|COMP.OS.LINUX|type 0|base 0||BC|m300 d10|aka 1 sb 1|\n"
                         "X.Y|X.Y|type 0|base 0||BC|m12 d10|aka 1 sb 1|\n");
  AreaRecord a;
  // Record 2 is COMP.OS.LINUX, the first area appended after the fixture's COMP.OLD. Its moderator
  // is stored upper-cased.
  AreaRead(2, a);
  EXPECT_EQ(a.Byte(area::Moderated), 1);
  EXPECT_EQ(a.Text(area::Moderator), "MOD@EXAMPLE.ORG");
  AreaRead(1, a);
  EXPECT_EQ(a.Byte(area::Moderated), 1);
  // Only the eighth line is reported, because its name holds a control byte.
  EXPECT_EQ(view.messages, (std::vector<std::string>{"Skipping " + (dir / "USENET") + "(8): not a valid newsgroup name",
                                                     "Created 2 new areas and updated 2 areas."}))
      << "99999 is unreadable: the default 250; the line is cut at 100 characters";
}

TEST_F(WaffleImport, SystemsAndPaths) {
  // The blank line and the indented " beta" line give no message. The twelve-character name on the
  // fourth line is refused. The result is two users, alpha and beta.
  dir.Write("SYSTEMS", "alpha  call details\n\n beta\nverylongname12 x\nbeta\n");
  RecordingView view;
  ASSERT_TRUE(ImportSystems(dir / "SYSTEMS", view));
  ASSERT_EQ(UserCount(), 2u);
  UserRecord u;
  UserRead(1, u);
  EXPECT_EQ(u.Text(user::UucpName), "alpha");
  // These are the flags a newly created UUCP user has.
  EXPECT_EQ(u.Byte(user::uucp::Compress), 1);
  EXPECT_EQ(u.Byte(user::uucp::AddBatchHeader), 0);
  EXPECT_EQ(view.messages, std::vector<std::string>{"Skipping " + (dir / "SYSTEMS") + "(4): not a valid UUCP name"});

  // The system name in the first line matches alpha regardless of case. The one-field third line
  // is the only line reported. d1.net to d5.net fill the remaining five of the six domain slots,
  // and d6.net and d7.net are dropped without a message.
  dir.Write("PATHS", "example.org   ALPHA\nExample.ORG alpha\nonlydomain\n" + [] {
    std::string s;
    for (int i = 1; i <= 7; ++i) s += "d" + std::to_string(i) + ".net alpha\n";
    return s;
  }());
  RecordingView paths;
  ASSERT_TRUE(ImportPaths(dir / "PATHS", paths));
  UserRead(1, u);
  EXPECT_EQ(u.Text(user::DomainAddress(1)), "example.org");
  EXPECT_EQ(u.Text(user::DomainAddress(2)), "d1.net") << "a domain already held is not added twice";
  EXPECT_EQ(u.Text(user::DomainAddress(6)), "d5.net") << "all six taken: nothing more";
  EXPECT_EQ(paths.messages, std::vector<std::string>{"Skipping " + (dir / "PATHS") +
                                                     "(3): expected a domain and a system name"});
}

TEST_F(WaffleImport, FeedsPatterns) {
  // Creates COMP.OS, COMP.OS.LINUX, COMP.OS2.MISC and REC.RADIO as records 1 to 4.
  for (const char* g : {"comp.os", "comp.os.linux", "comp.os2.misc", "rec.radio"}) Group(UpperText(g));
  const uint16_t a = AddUucp("alpha"), b = AddUucp("beta"), c = AddUucp("gamma");
  (void)c;
  // Lines that start with blanks continue the previous system's patterns. The table below shows
  // which areas each pattern reached. alpha's comp.os.* reaches only COMP.OS.LINUX. beta's
  // comp.os. and the continued rec.radio reach COMP.OS and REC.RADIO. gamma's comp.os, less
  // !comp.os., leaves COMP.OS.LINUX and COMP.OS2.MISC.
  dir.Write("FEEDS",
            "# comment\n"
            "alpha/batch = compress comp.os.*\n"
            "beta comp.os.\n"
            "  ,rec.radio,\n"
            "gamma comp.os\n"
            "  !comp.os. nomatch\n"
            "unknown comp.os\n"
            "  comp.os\n");
  RecordingView view;
  ASSERT_TRUE(ImportFeeds(dir / "FEEDS", view));
  EXPECT_EQ(AreaTable(), "COMP.OS|COMP.OS|type 0|base 0||A|m250 d10|aka 1 sb 1| beta\n"
                         "COMP.OS.LINUX|COMP.OS.LINUX|type 0|base 0||A|m250 d10|aka 1 sb 1| alpha gamma\n"
                         "COMP.OS2.MISC|COMP.OS2.MISC|type 0|base 0||A|m250 d10|aka 1 sb 1| gamma\n"
                         "REC.RADIO|REC.RADIO|type 0|base 0||A|m250 d10|aka 1 sb 1| beta\n");
  UserRecord u;
  UserRead(a, u);
  EXPECT_EQ(u.Byte(user::uucp::Compress), 1) << "/BATCH clears it, COMPRESS sets it again";
  UserRead(b, u);
  EXPECT_EQ(u.Byte(user::uucp::Compress), 1);
  // The continuation under the unknown system adds no message of its own.
  EXPECT_EQ(view.messages, (std::vector<std::string>{"Cannot match NOMATCH for GAMMA",
                                                     "Cannot find UUCPName in UserBase: UNKNOWN"}));
}

}  // namespace
}  // namespace korv
