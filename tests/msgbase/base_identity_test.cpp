// One base, however its path is spelt: the identity behind every "same base" decision, and the
// refusals that keep an area off a mail directory, another area's base and places of no base.
#include "msgbase/base_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tdb/config.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::TempDir;

// Builds a system directory holding three folders of .MSG files, a JAM header file, a twin base,
// the configuration file and a symlink to the netmail folder. Paths can then reach one base
// through different spellings, letter cases and links.
class BaseIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"sys/netmail/1.MSG", "sys/bad/1.MSG", "sys/dupe/1.MSG", "sys/priv/BASE.JHR",
                          "sys/echo/twin.JHR", "sys/KRVCFG.TDB"})
      t.Write(f, "x");
    std::filesystem::create_directory_symlink(t / "sys/netmail", t / "link");
  }
  // DescribeBase resolves relative paths from sys, as the "./netmail" cases below show.
  BaseIdentity Describe(BaseType type, const std::string& path) const { return DescribeBase(type, path, sys); }
  TempDir t;
  // The initialiser uses t, which is declared first and so is built first. The trailing slash on
  // sys appears in every expected text below.
  const std::string sys = t / "sys/";
};

// Each path of a pair is described on its own, and the two are then compared by key alone. Every
// description must be valid, even for new/x, which does not exist yet.
TEST_F(BaseIdentityTest, AliasesOfOneBaseShareItsKey) {
  struct Case {
    BaseType typeA;
    std::string a;
    BaseType typeB;
    std::string b;
    bool same;
  };
  const BaseType msg = BaseType::Msg, jam = BaseType::Jam, squish = BaseType::Squish;
  const std::vector<Case> cases = {
      {msg, sys + "netmail", msg, sys + "netmail/.", true},
      {msg, sys + "netmail", msg, t / "sys//netmail", true},
      {msg, sys + "netmail", msg, sys + "netmail//", true},
      {msg, sys + "netmail", msg, "./netmail", true},  // relative: from the system directory
      {msg, sys + "netmail", msg, "netmail/../netmail", true},
      {msg, sys + "netmail", msg, t / "link/", true},
      {msg, sys + "netmail", msg, t / "SYS/NETMAIL", true},  // letter case as the lookup finds it
      {msg, sys + "netmail", msg, sys + "bad", false},
      {jam, sys + "echo/twin", jam, sys + "echo/./twin", true},
      {jam, sys + "echo/twin", jam, sys + "echo/TWIN", true},
      {jam, sys + "echo/twin", squish, sys + "echo/twin", true},  // one set of base names
      {jam, sys + "echo/twin", jam, sys + "echo/twin2", false},
      {msg, sys + "echo", squish, sys + "echo/twin", false},
      {msg, sys + "new/x", msg, sys + "new/./x/", true},  // not made yet
  };
  for (const Case& c : cases) {
    const BaseIdentity a = Describe(c.typeA, c.a), b = Describe(c.typeB, c.b);
    ASSERT_TRUE(a.Valid() && b.Valid()) << c.a << " " << c.b;
    EXPECT_EQ(a.key == b.key, c.same) << c.a << " | " << c.b;
  }
}

// "echo/./twin" resolves against sys, so the .JHR file is named in the resolved directory. A
// Squish path ending in a slash, or a blank path, fills problem instead.
TEST_F(BaseIdentityTest, FilesAreNamedInTheResolvedDirectory) {
  const BaseIdentity b = Describe(BaseType::Jam, "echo/./twin");
  EXPECT_EQ(b.File(".JHR"), sys + "echo/twin.JHR");
  // The symlink is followed, so "link/." describes the netmail directory itself, including its
  // trailing slash.
  EXPECT_EQ(Describe(BaseType::Msg, t / "link/.").directory, sys + "netmail/");
  EXPECT_NE(Describe(BaseType::Squish, sys + "echo/").problem.find("names a directory"), std::string::npos);
  EXPECT_NE(Describe(BaseType::Msg, "  ").problem.find("empty"), std::string::npos);
}

// The netmail, bad-mail and dupe directories are set up as MSG bases, the private mail base as a
// JAM base, and ECHO.TWIN is claimed by area 1. Refusal is then asked about paths that clash with
// each of these, with a root, with the system directory itself and with paths climbing out of it.
TEST_F(BaseIdentityTest, RefusalsNameBothSides) {
  ConfigRecord config;
  ConfigSetDefaults(config);
  config.SetText(cfg::SystemPath, sys);
  const std::pair<uint32_t, TextField> mail[] = {{cfg::NetmailType, cfg::NetmailPath},
                                                 {cfg::BadmailType, cfg::BadmailPath},
                                                 {cfg::DupemailType, cfg::DupemailPath}};
  const char* dirs[] = {"netmail/", "bad/", "dupe/"};
  // The three mail directories differ only in their fields and folder names, so one loop sets all
  // three.
  for (int i = 0; i < 3; ++i) {
    // StoredBaseType gives the byte form of the base type that the configuration keeps.
    config.SetByte(mail[i].first, StoredBaseType(BaseType::Msg));
    config.SetText(mail[i].second, sys + dirs[i]);
  }
  config.SetByte(cfg::PrivateMailType, StoredBaseType(BaseType::Jam));
  config.SetText(cfg::PrivateMailPath, sys + "priv/BASE");
  // BaseOwners takes its mail bases from config and resolves paths from sys. Claim records area
  // 1's base under its name, so that later refusals can name the area.
  BaseOwners owners(config, sys);
  owners.Claim(owners.Describe(BaseType::Jam, sys + "echo/twin"), 1, "ECHO.TWIN", false);

  struct Case {
    BaseType type;
    std::string path;
    bool netmailArea;
    uint32_t self;
    std::string refusal;  // a part of it; empty: allowed
  };
  const BaseType msg = BaseType::Msg, jam = BaseType::Jam;
  const std::vector<Case> cases = {
      {msg, sys + "netmail/.", false, 0, "its base " + sys + "netmail/. is also the netmail directory " + sys + "netmail/"},
      {msg, t / "link", false, 0, "is also the netmail directory"},
      {msg, sys + "netmail", true, 0, ""},  // a netmail area may handle the netmail on purpose
      {msg, sys + "bad", true, 0, "is also the bad-mail directory " + sys + "bad/"},
      {msg, t / "sys//dupe", false, 0, "is also the dupe directory"},
      {jam, "priv/base", false, 0, "is also the private mail base " + sys + "priv/BASE"},
      {jam, "echo/./twin", false, 0, "is also the base of area ECHO.TWIN (" + sys + "echo/twin)"},
      {jam, "echo/./twin", false, 1, ""},  // its own base
      {msg, "/", false, 0, "is a root directory"},
      {msg, ".", false, 0, "is the system directory " + sys},
      {msg, "..", false, 0, "climbs out of " + sys + " through \"..\""},
      {msg, "../sys/other", false, 0, "climbs out of"},
      {jam, sys + "KRVCFG", false, 0, ""},  // a base beside the system's files owns other names
      {msg, sys + "other/", false, 0, ""},
  };
  // Only a part of the refusal text is checked. An empty expected text demands no refusal at all.
  for (const Case& c : cases) {
    // c.self is the number of the asking area, so a base claimed under that same number is no
    // clash, as the two "echo/./twin" cases show.
    const std::string why = owners.Refusal(owners.Describe(c.type, c.path), c.netmailArea, c.self);
    if (c.refusal.empty()) EXPECT_EQ(why, "") << c.path;
    else EXPECT_NE(why.find(c.refusal), std::string::npos) << c.path << ": " << why;
  }
  // After Release the twin base is free again, so a Refusal asked with no self number allows it.
  owners.Release(owners.Describe(BaseType::Jam, sys + "echo/twin"), 1);
  EXPECT_EQ(owners.Refusal(owners.Describe(BaseType::Jam, "echo/twin"), false), "");
}

}  // namespace
}  // namespace korv
