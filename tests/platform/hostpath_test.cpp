/*
 * Checks how stored path values written in DOS form (drive letters, backslashes) or host form are
 * told apart, extended and turned into host paths through a per-drive environment variable. It
 * also checks how each path component is matched to the disk without regard to case, and how
 * opening, creating and renaming files respect that matching. The last test maps errno values to
 * DOS error codes. The tests share no state beyond the environment variables they set.
 */
#include "platform/hostpath.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/hostfile.h"
#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::EnvVar;
using test::TempDir;

// A value counts as DOS form only with a drive letter or backslashes and no forward slash, so
// "a\\b/c" and a bare file name are host form.
TEST(HostPath, FormOfStoredValues) {
  struct Case {
    const char* stored;
    bool dos;
  } cases[] = {{"C:\\MAIL\\", true}, {"d:", true},        {"MAIL\\IN", true}, {"/var/spool/", false},
               {"mail/in", false},   {"KORVANE.LOG", false}, {"a\\b/c", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDosForm(c.stored), c.dos) << c.stored;
}

// A value already ending in either separator is left alone, and an empty value gets none.
TEST(HostPath, SeparatorAppendedInTheValuesOwnForm) {
  EXPECT_EQ(WithTrailingSeparator("C:\\MAIL"), "C:\\MAIL\\");
  EXPECT_EQ(WithTrailingSeparator("/srv/fido"), "/srv/fido/");
  EXPECT_EQ(WithTrailingSeparator("/srv/fido/"), "/srv/fido/");
  EXPECT_EQ(WithTrailingSeparator("C:\\MAIL/"), "C:\\MAIL/");
  EXPECT_EQ(WithTrailingSeparator(""), "");
}

// The drive letter is matched without regard to case, and every backslash after it becomes a
// slash.
TEST(HostPath, DrivesMapThroughTheirVariable) {
  EnvVar d("KORVANE_DRIVE_D", "/srv/dosd");
  HostPathResult r = HostPath("d:\\MAIL\\NET\\1.MSG");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.path, "/srv/dosd/MAIL/NET/1.MSG");

  // A trailing slash in the variable is not doubled when the path is joined to it.
  EnvVar c("KORVANE_DRIVE_C", "/srv/dosc/");
  EXPECT_EQ(HostPath("\\FIDO\\").path, "/srv/dosc/FIDO/");  // no drive: the current drive C:
  EXPECT_EQ(HostPath("MAIL\\IN").path, "MAIL/IN");           // relative stays relative
  EXPECT_EQ(HostPath("/var/x\\y").path, "/var/x\\y");         // host form is used as written
}

// When the variable is unset, HostPath fails and the error text names the variable that the user
// needs to set.
TEST(HostPath, UnmappedDriveIsAClearError) {
  unsetenv("KORVANE_DRIVE_Q");
  HostPathResult r = HostPath("Q:\\X");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("KORVANE_DRIVE_Q"), std::string::npos);
  EXPECT_LT(OpenExisting("Q:\\X"), 0);
  EXPECT_EQ(DosErrorFromErrno(errno), 3);  // path not found, never "file not found"
}

// ResolveCase walks the path component by component and returns each one as it is spelt on disk.
TEST(HostPath, ComponentsMatchedIgnoringCase) {
  TempDir t;
  t.Write("Mail/Net/krvcfg.tdb", "x");
  ResolvedPath r = ResolveCase(t / "MAIL/NET/KRVCFG.TDB");
  EXPECT_EQ(r.status, ResolveStatus::Found);
  EXPECT_EQ(r.path, t / "Mail/Net/krvcfg.tdb");

  // A new file keeps the spelling asked for, in the directory as it is spelt on disk.
  r = ResolveCase(t / "MAIL/NET/AREABASE.TDB");
  // Only the last component may be missing, and it keeps the caller's spelling.
  EXPECT_EQ(r.status, ResolveStatus::NotFound);
  EXPECT_EQ(r.path, t / "Mail/Net/AREABASE.TDB");

  // The same in a directory spelt as on disk.
  r = ResolveCase(t / "Mail/Net/KRVCFG.TDB");
  EXPECT_EQ(r.status, ResolveStatus::Found);
  EXPECT_EQ(r.path, t / "Mail/Net/krvcfg.tdb");
  r = ResolveCase(t / "Mail/Net/AREABASE.TDB");
  EXPECT_EQ(r.status, ResolveStatus::NotFound);
  EXPECT_EQ(r.path, t / "Mail/Net/AREABASE.TDB");

  // OpenExisting combines drive mapping with case matching.
  EnvVar e("KORVANE_DRIVE_E", t.path());
  int fd = OpenExisting("E:\\MAIL\\NET\\KRVCFG.TDB");
  EXPECT_GE(fd, 0);
  close(fd);
}

// When several directory entries match the asked name without regard to case, the path does not
// resolve to a single file.
TEST(HostPath, TwoCaseVariantsAreNeverGuessed) {
  TempDir t;
  t.Write("notes.txt", "a");
  t.Write("NOTES.txt", "b");
  EXPECT_EQ(ResolveCase(t / "Notes.TXT").status, ResolveStatus::Ambiguous);
  EXPECT_LT(OpenExisting(t / "Notes.TXT"), 0);
  EXPECT_NE(errno, ENOENT);  // so no caller creates a third file beside them
  EXPECT_LT(CreateFile(t / "Notes.TXT", CreateMode::Exclusive), 0);
}

// The existing file's content is checked to show that it was not truncated.
TEST(HostFile, ExclusiveCreateRefusesAnyCaseVariant) {
  TempDir t;
  t.Write("krvcfg.tdb", "keep");
  EXPECT_LT(CreateFile(t / "KRVCFG.TDB", CreateMode::Exclusive), 0);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(t.Read("krvcfg.tdb"), "keep");
}

// Only RenameReplace may overwrite the target, and it finds the target without regard to case.
TEST(HostFile, RenameNeverReplacesUnlessAsked) {
  TempDir t;
  t.Write("A", "a");
  t.Write("B", "b");
  EXPECT_FALSE(RenameNoReplace(t / "A", t / "B"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(t.Read("B"), "b");
  EXPECT_TRUE(RenameReplace(t / "A", t / "b"));  // replaces the existing "B"
  EXPECT_EQ(t.Read("B"), "a");
  EXPECT_FALSE(t.Exists("A"));
}

// EIO depends on direction, EEXIST passes through as its own value, and an unlisted errno gives
// 255.
TEST(HostFile, DosErrorTable) {
  struct Case {
    int err;
    IoDirection dir;
    int dos;
  } cases[] = {{ENOENT, IoDirection::Read, 2},   {ENOTDIR, IoDirection::Read, 3},
               {EMFILE, IoDirection::Read, 4},   {ENFILE, IoDirection::Read, 4},
               {EACCES, IoDirection::Read, 5},   {EPERM, IoDirection::Read, 5},
               {EROFS, IoDirection::Write, 5},   {EBUSY, IoDirection::Read, 5},
               {ENOSPC, IoDirection::Write, 101}, {EIO, IoDirection::Read, 100},
               {EIO, IoDirection::Write, 101},   {EEXIST, IoDirection::Read, EEXIST},
               {300, IoDirection::Read, 255}};
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err, c.dir), c.dos) << c.err;
}

}  // namespace
}  // namespace korv
