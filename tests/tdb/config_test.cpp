/*
 * Tests the configuration record and its file. ExpectedDefaults lays out the default record byte
 * by byte at literal offsets, and the defaults tests compare ConfigSetDefaults against it.
 * ConfigFileTest enters a temporary directory, clears KORVANE and resets Config(). WriteConfig
 * writes a one-record file through the record-file calls, which the tests then load with
 * ConfigLoad as Reader or Editor. The loading tests cover lookup order, header messages,
 * normalisation, creating a missing file, not replacing an unreadable one, trimmed saving, a
 * failed save and completing an interrupted upgrade. The clamping and archiver mappings are
 * checked as plain functions.
 */
#include "tdb/config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/faults.h"
#include "tdb/recfile.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::EnvVar;
using test::StdoutCapture;
using test::TempDir;

// The default record written out from the offsets table by hand, independently of the code's
// layout constants.
std::array<uint8_t, 17997> ExpectedDefaults() {
  std::array<uint8_t, 17997> b{};
  // A text is a length byte followed by its characters.
  auto text = [&](uint32_t off, std::string_view s) {
    b[off] = uint8_t(s.size());
    std::memcpy(&b[off + 1], s.data(), s.size());
  };
  // Little-endian: 10000 is 0x2710, so the low byte 0x10 goes first and 0x27 second.
  auto word = [&](uint32_t off, uint16_t v) { b[off] = uint8_t(v), b[off + 1] = uint8_t(v >> 8); };
  auto lng = [&](uint32_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(v >> (8 * i));
  };
  text(80, "John Doe");
  word(131, 10000);
  b[133] = 1;
  b[134] = 8;
  text(216, "KORVANE.LOG");
  b[3896] = b[3897] = 1;
  const char* pack[] = {"PKPAK -OCT A", "ARJ A -E", "LHA A /M", "PAK A", "PKZIP -A", "ZOO -Add", "RAR A"};
  const char* unpack[] = {"PKUNPAK /R", "ARJ E -N", "LHA E", "PAK E /WN", "PKUNZIP -O", "ZOO -Extract", "RAR E"};
  // Seven pack and unpack commands go into 80-byte slots. 4138 + 9 × 80 = 4858, so the pack table
  // has nine slots; the spare slots get 79 blanks.
  for (int t = 0; t < 7; ++t) text(4138 + t * 80, pack[t]), text(4858 + t * 80, unpack[t]);
  std::string blanks(79, ' ');
  text(4138 + 7 * 80, blanks);
  text(4138 + 8 * 80, blanks);
  text(4858 + 8 * 80, blanks);
  lng(5578, 12000);
  b[5591] = 1;
  b[5592] = 1;
  b[5918] = 1;
  word(5919, 250);
  word(5921, 10);
  b[5924] = 1;
  b[5925] = '_';
  lng(6135, 200000);
  text(6161, "fidonet.org");
  text(6212, "Another Korvane site !");
  text(6579, "COMP430D -v");
  text(6659, "COMP430D -dv");
  text(6739, "GZIP -v");
  text(6819, "GZIP -dv");
  for (int i = 0; i < 10; ++i) b[7710 + i] = 1;
  for (int i = 0; i < 50; ++i) {
    // Fifty records of 111 bytes each start at 7720. Each sets a flag at +86 and a text at +87.
    uint32_t f = 7720 + i * 111;
    b[f + 86] = 1;
    text(f + 87, "Areafix");
  }
  const char* ascii =
      "cueaaaaceeeiiiAAE*AooouuyOU****faioueN**?++**!<>***|++++++|+++++++++-++++++++-++++++++++++"
      "+*****abcdE***********=******=********";
  // The string is copied as exactly 128 bytes with no length prefix.
  std::memcpy(&b[16370], ascii, 128);
  lng(16498, 12000);
  lng(16502, 12000);
  b[16507] = 1;
  text(16508, "FDRESCAN.NOW");
  text(16668, "Areafix");
  text(16680, "newsfix");
  b[16691] = 1;
  text(16692, "KORVANE.SWP");
  b[16772] = 2;
  b[16773] = 1;
  b[16774] = 1;
  for (int i = 0; i < 16; ++i) b[16776 + i] = 1;
  for (int i = 0; i < 5; ++i) b[16792 + i] = 1;
  const char* headers[] = {"From:", "To:", "Subject:", "Date:", "Message-Id:", "Organization:", "From", "Path:", "Newsgroups:"};
  // Nine header names go into 16-byte slots starting at 16797.
  for (int i = 0; i < 9; ++i) text(16797 + i * 16, headers[i]);
  for (int i = 0; i < 4; ++i) b[17277 + i] = 1;
  text(17307, "UUCP");
  b[17345] = 1;
  text(17347, "Korvane Administrator");
  b[17674] = 1;
  for (int i = 0; i < 15; ++i) b[17675 + i] = 1;
  text(17690, "GMT");
  b[17716] = 1;
  b[17717] = 'A';
  b[17718] = 'Z';
  b[17719] = 1;
  word(17882, 250);
  b[17884] = 5;
  b[17912] = 72;
  b[17913] = 2;
  b[17915] = 1;
  text(17916, "FMRESCAN.NOW");
  return b;
}

TEST(ConfigDefaults, ByteExactAgainstTheOffsetsTable) {
  ConfigRecord rec;
  ConfigSetDefaults(rec);
  std::array<uint8_t, 17997> expected = ExpectedDefaults();
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(rec.bytes[i], expected[i]) << "first difference at offset " << i;
}

TEST(ConfigDefaults, OtherBytesKeepTheirContents) {
  ConfigRecord rec;
  // 0xEE marks every byte the defaults must leave untouched.
  rec.bytes.fill(0xEE);
  ConfigSetDefaults(rec);
  EXPECT_EQ(rec.bytes[82 + 8], 0xEE);   // after "John Doe" inside SysopName
  EXPECT_EQ(rec.Text(cfg::SysopName), "John Doe");
  EXPECT_EQ(rec.Byte(cfg::Reserved4), 2);
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Enter();
    unsetenv("KORVANE");
    // Resetting the global configuration keeps one test's loaded state from leaking into the next.
    Config() = Configuration{};
  }
  // A configuration file with the given header and SysopName.
  void WriteConfig(const std::string& path, const std::string& header, const std::string& sysop,
                   const std::string& systemPath = "") {
    ConfigRecord rec;
    ConfigSetDefaults(rec);
    rec.SetText(cfg::SysopName, sysop);
    rec.SetText(cfg::SystemPath, systemPath);
    // Replace mode overwrites any earlier file. The record size must be set before record 1 is
    // written.
    RecSlotResult r = RecCreate(path, header, CreateMode::Replace);
    ASSERT_EQ(r.result, kRecOk);
    RecSetSize(r.slot, cfg::kRecordSize);
    ASSERT_TRUE(RecWrite(r.slot, 1, rec.Span()));
    RecClose(r.slot);
  }
  TempDir t;
  TempDir other;
};

TEST_F(ConfigFileTest, CurrentDirectoryWinsOverKorvane) {
  WriteConfig(t / "KRVCFG.TDB", kConfigHeader, "Here");
  WriteConfig(other / "KRVCFG.TDB", kConfigHeader, "There");
  // The trailing '/' is stripped to show that the lookup adds its own separator.
  EnvVar env("KORVANE", other.path().substr(0, other.path().size() - 1));  // no trailing "/"
  ASSERT_TRUE(ConfigLoad(ConfigUser::Reader));
  EXPECT_EQ(Config().record.Text(cfg::SysopName), "Here");
  EXPECT_EQ(Config().fileName, "KRVCFG.TDB");

  // With the local file gone, lookup falls back to the KORVANE directory, and fileName becomes the
  // full path.
  std::remove((t / "KRVCFG.TDB").c_str());
  ASSERT_TRUE(ConfigLoad(ConfigUser::Reader));
  EXPECT_EQ(Config().record.Text(cfg::SysopName), "There");
  EXPECT_EQ(Config().fileName, other / "KRVCFG.TDB");
}

TEST_F(ConfigFileTest, HeaderMessages) {
  struct Case {
    const char* header;
    std::string printed;
  } cases[] = {
      {"Korvane Config 16",
       "\xE2\x96\xA0 Please upgrade your configuration databases with the upgrade program.\n"
       "  File used was KRVCFG.TDB\a\n"},
      {"Korvane AreaBase 05", " \xE2\x96\xA0 Incompatible database type for KRVCFG.TDB\a\n"},
  };
  for (const Case& c : cases) {
    WriteConfig(t / "KRVCFG.TDB", c.header, "x");
    StdoutCapture out;
    EXPECT_FALSE(ConfigLoad(ConfigUser::Editor));
    EXPECT_EQ(out.Text(), c.printed) << c.header;
  }
}

TEST_F(ConfigFileTest, Normalisation) {
  ConfigRecord rec;
  ConfigSetDefaults(rec);
  // A group byte of 26 reads back as 0 after loading, while 25 is kept.
  rec.SetByte(cfg::NewsfixForward(3) + cfg::nfw::Group, 26);
  rec.SetByte(cfg::NewsfixForward(4) + cfg::nfw::Group, 25);
  RecSlotResult r = RecCreate(t / "KRVCFG.TDB", kConfigHeader, CreateMode::Replace);
  RecSetSize(r.slot, cfg::kRecordSize);
  RecWrite(r.slot, 1, rec.Span());
  RecClose(r.slot);

  ASSERT_TRUE(ConfigLoad(ConfigUser::Reader));
  const Configuration& c = Config();
  // An empty SystemPath is replaced by the directory the file was found in, and the log name is
  // joined to it.
  EXPECT_EQ(c.systemPath, t.path());
  EXPECT_EQ(c.record.Text(cfg::SystemPath), t.path());
  EXPECT_EQ(c.logFileName, t / "KORVANE.LOG");
  EXPECT_EQ(c.record.Byte(cfg::NewsfixForward(3) + cfg::nfw::Group), 0);
  EXPECT_EQ(c.record.Byte(cfg::NewsfixForward(4) + cfg::nfw::Group), 25);

  // A log name carrying its own directory, in either separator style, is kept as given, and a
  // SystemPath already set stays as it is.
  for (const char* log : {"C:\\LOGS\\GATE.LOG", "/var/log/korvane.log"}) {
    rec.SetText(cfg::LogFileName, log);
    rec.SetText(cfg::SystemPath, "C:\\KORVANE\\");
    r = RecOpen(t / "KRVCFG.TDB");
    RecSetSize(r.slot, cfg::kRecordSize);
    RecWrite(r.slot, 1, rec.Span());
    RecClose(r.slot);
    ASSERT_TRUE(ConfigLoad(ConfigUser::Reader));
    EXPECT_EQ(Config().logFileName, log);
    EXPECT_EQ(Config().systemPath, "C:\\KORVANE\\");
  }
}

TEST_F(ConfigFileTest, MissingFileRefusedByReadersCreatedByTheEditor) {
  // A Reader never creates the file. Only the Editor does.
  EXPECT_FALSE(ConfigLoad(ConfigUser::Reader));
  EXPECT_FALSE(t.Exists("KRVCFG.TDB"));

  ASSERT_TRUE(ConfigLoad(ConfigUser::Editor));
  std::string file = t.Read("KRVCFG.TDB");
  // 18023 = a 26-byte header + the 17997-byte record. The header text begins with its own length
  // byte.
  ASSERT_EQ(file.size(), 18023u);
  EXPECT_EQ(file.substr(0, 18), "\x11Korvane Config 17");
  ConfigRecord defaults;
  ConfigSetDefaults(defaults);
  EXPECT_EQ(std::memcmp(file.data() + 26, defaults.bytes.data(), 17997), 0);
  EXPECT_FALSE(t.Exists("KRVCFG.$$$"));
}

TEST_F(ConfigFileTest, EditorCreatesUnderKorvaneWhenSet) {
  EnvVar env("KORVANE", other.path());
  ASSERT_TRUE(ConfigLoad(ConfigUser::Editor));
  EXPECT_TRUE(other.Exists("KRVCFG.TDB"));
  EXPECT_FALSE(t.Exists("KRVCFG.TDB"));
}

TEST_F(ConfigFileTest, UnreadableFileIsNeverReplaced) {
  // Root ignores permission bits, so the file would open and the test would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteConfig(t / "KRVCFG.TDB", kConfigHeader, "Precious");
  // The open fails, but not as "not found", so the Editor must not create a fresh file over it.
  chmod((t / "KRVCFG.TDB").c_str(), 0);
  StdoutCapture out;
  EXPECT_FALSE(ConfigLoad(ConfigUser::Editor));
  EXPECT_EQ(out.Text(), "\xE2\x96\xA0 Cannot open KRVCFG.TDB\n");
  chmod((t / "KRVCFG.TDB").c_str(), 0644);
  EXPECT_EQ(t.Read("KRVCFG.TDB").size(), 18023u);
}

TEST_F(ConfigFileTest, UnreadableDirectoryEntryIsNeverReplaced) {
  // A directory where the file should be: the open fails, but not with "not found".
  std::filesystem::create_directory(t / "KRVCFG.TDB");
  EXPECT_FALSE(ConfigLoad(ConfigUser::Editor));
  EXPECT_TRUE(std::filesystem::is_directory(t / "KRVCFG.TDB"));
}

TEST_F(ConfigFileTest, SaveTrimsTextsAndReplacesAtomically) {
  ASSERT_TRUE(ConfigLoad(ConfigUser::Editor));
  ConfigRecord& rec = Config().record;
  rec.SetText(cfg::SysopName, "Jane Roe          ");
  // A text of "<not used>" reads back empty after saving.
  rec.SetText(cfg::PrivateSearchText(2), "<not used>");
  rec.SetText(cfg::PrivateSearchText(3), "spam   ");
  EXPECT_TRUE(ConfigChanged());
  ASSERT_TRUE(ConfigSave());
  EXPECT_FALSE(ConfigChanged());
  EXPECT_FALSE(t.Exists("KRVCFG.$$$"));

  Config() = Configuration{};
  ASSERT_TRUE(ConfigLoad(ConfigUser::Reader));
  EXPECT_EQ(Config().record.Text(cfg::SysopName), "Jane Roe");
  EXPECT_EQ(Config().record.Text(cfg::PrivateSearchText(2)), "");
  EXPECT_EQ(Config().record.Text(cfg::PrivateSearchText(3)), "spam");
  // After saving, no text field may end with a blank.
  for (TextField f : ConfigTextFields()) {
    std::string s = Config().record.Text(f);
    EXPECT_TRUE(s.empty() || s.back() != ' ') << "text at offset " << f.offset;
  }
}

TEST_F(ConfigFileTest, PaddedTextsDoNotCountAsChanges) {
  ASSERT_TRUE(ConfigLoad(ConfigUser::Editor));
  // Trailing blanks alone do not count as a change. A real byte change does.
  Config().record.SetText(cfg::SysopName, "John Doe                    ");
  EXPECT_FALSE(ConfigChanged());
  Config().record.SetByte(cfg::LineWrap, 60);
  EXPECT_TRUE(ConfigChanged());
}

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile) {
  ASSERT_TRUE(ConfigLoad(ConfigUser::Editor));
  std::string before = t.Read("KRVCFG.TDB");
  FaultReset();
  // The first Create call fails with EACCES. The save must fail and leave the old file byte for
  // byte.
  FaultArm(FaultCall::Create, 1, EACCES);
  Config().record.SetText(cfg::SysopName, "Changed");
  EXPECT_FALSE(ConfigSave());
  // The seam is reset before the checks so that the reads below cannot fail.
  FaultReset();
  EXPECT_EQ(ConfigLastDosError(), 5);
  EXPECT_EQ(t.Read("KRVCFG.TDB"), before);
}

TEST(ConfigIndexes, OutOfRangeNumbersAreClampedWhereUsed) {
  struct Case {
    int (*fn)(uint8_t);
    uint8_t stored;
    int used;
  } cases[] = {{ClampAka, 0, 1},        {ClampAka, 100, 100},     {ClampAka, 101, 1},
               {ClampAka, 255, 1},      {ClampLineWrap, 0, 50},   {ClampLineWrap, 72, 72},
               {ClampLineWrap, 150, 99}};
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.stored), c.used) << int(c.stored);
}

TEST(ConfigIndexes, AnArchiverByteIsAPackerOrPkt) {
  // Bytes 0 to 7 name packers as stored. 8, 9, 10 and 255 all map to kArchiverPkt.
  for (uint8_t stored : {0, 7}) EXPECT_EQ(ArchiverOf(stored), stored);
  for (uint8_t stored : {8, 9, 10, 255}) EXPECT_EQ(ArchiverOf(stored), kArchiverPkt) << int(stored);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST_F(ConfigFileTest, InterruptedUpgradeCompletedBeforeLoading) {
  WriteConfig(t / "KRVCFG.$$$", kConfigHeader, "New");
  WriteConfig(t / "KRVCFG.OLD", "Korvane Config 16", "Old");
  // The script names the new, the target and the old file, separated by tabs, and ends with END.
  // After loading, the new record is in use and the script is gone.
  t.Write("KRVCFG.$$S", "KRVCFG.$$$\tKRVCFG.TDB\tKRVCFG.OLD\nEND\n");
  StdoutCapture out;
  ASSERT_TRUE(ConfigLoad(ConfigUser::Reader));
  EXPECT_EQ(out.Text(), "\xE2\x96\xA0 Completed the interrupted upgrade of KRVCFG.TDB\n");
  EXPECT_EQ(Config().record.Text(cfg::SysopName), "New");
  EXPECT_FALSE(t.Exists("KRVCFG.$$S"));
}

}  // namespace
}  // namespace korv
