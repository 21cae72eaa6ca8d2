/*
 * Checks the DOS name helpers against temporary directories. DosNameMake folds any path to an
 * upper-case 8.3 name. DosNameUnique and DosNameCreate count a ~N tail past names already present.
 * DirectoryNormalise brings DOS and host directory texts to one form, and FileExists matches names
 * and wildcards without regard to letter case. A slow reference matcher checks the wildcards on
 * random patterns, and a forked child checks the first-byte lock from a second process. Each test
 * makes its own TempDir, so the tests share no files.
 */
#include "core/filenames.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace korv {
namespace {

using test::EnvVar;
using test::TempDir;

// Upper-casing alone adds no tail, as with "notes.txt", and neither does dropping the directory
// part or a bare trailing dot. A cut, a replaced character or an extra dot part adds "~0" after at
// most six characters: "averylongname.doc" gives "AVERYL~0.DOC", and "report.html" loses its last
// extension letter to give "REPORT~0.HTM".
TEST(DosNameMake, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\TMP\\readme.first.txt", "README~0.TXT"},
      {"report.html", "REPORT~0.HTM"},
      {"a b.txt", "A_B~0.TXT"},
      {"NOTES.TXT", "NOTES.TXT"},
      {"notes.txt", "NOTES.TXT"},
      {"averylongname.doc", "AVERYL~0.DOC"},
      {"README", "README"},
      {"../../etc/passwd", "PASSWD"},       // a "/" never reaches the file system
      {"dir/sub\\x.c", "X.C"},
      {"a\x01" "b.c", "A_B~0.C"},
      {"semi;colon.txt", "SEMI_C~0.TXT"},
      {"file.", "FILE"},
      {"AREABASE.$$$", "AREABA~0.___"},  // never a name of the tools' own work and intent files
      {"krvcfg.$$s", "KRVCFG~0.__S"},
      {"x.$$h", "X~0.__H"},
      {"price.$5", "PRICE.$5"},
  };
  for (const Case& c : cases) EXPECT_EQ(DosNameMake(c.in), c.out) << c.in;
}

// The name comes back unchanged while it is free; otherwise the first counter not yet present is
// used, counting from ~0.
TEST(DosNameUnique, CountsPastExistingNames) {
  TempDir t;
  EXPECT_EQ(DosNameUnique(t.path(), "NOTES.TXT"), t / "NOTES.TXT");
  t.Write("NOTES.TXT", "");
  EXPECT_EQ(DosNameUnique(t.path(), "NOTES.TXT"), t / "NOTES~0.TXT");
  t.Write("notes~0.txt", "");  // found whatever its letter case
  EXPECT_EQ(DosNameUnique(t.path(), "NOTES.TXT"), t / "NOTES~1.TXT");

  // A name that already ends in a tail gets that tail replaced by the next free counter: with
  // README~0.TXT taken the result is README~1.TXT, with no second tail appended.
  t.Write("README~0.TXT", "");
  EXPECT_EQ(DosNameUnique(t.path(), "README~0.TXT"), t / "README~1.TXT");
  // A name that does not split cleanly (two dots, a long tail) is used as it is.
  t.Write("NAME.TAR.GZ", "");
  EXPECT_EQ(DosNameUnique(t.path(), "NAME.TAR.GZ"), t / "NAME.TAR.GZ");
  t.Write("LONGER_THAN.TWELVE", "");
  EXPECT_EQ(DosNameUnique(t.path(), "LONGER_THAN.TWELVE"), t / "LONGER_THAN.TWELVE");
}

// The loop takes all 36 one-character counters, digits then letters. The next counter needs two
// characters, so the stem shrinks from six letters to five to keep the base at eight: LONGNA~Z is
// followed by LONGN~01.
TEST(DosNameUnique, TwoDigitCountersUseFiveCharacters) {
  TempDir t;
  t.Write("LONGNAME.TXT", "");
  for (int i = 0; i < 36; ++i) t.Write(std::string("LONGNA~") + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i] + ".TXT", "");
  EXPECT_EQ(DosNameUnique(t.path(), "LONGNAME.TXT"), t / "LONGN~01.TXT");
}

TEST(DosNameCreate, NeverOverwrites) {
  TempDir t;
  t.Write("DATA.BIN", "old");
  std::string chosen;
  int fd = DosNameCreate(t.path(), "DATA.BIN", chosen);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(chosen, t / "DATA~0.BIN");
  EXPECT_EQ(t.Read("DATA.BIN"), "old");
}

// DOS forms stay DOS forms: blanks are trimmed, letters upper-cased and a trailing backslash
// added, and a root with no drive letter gets C:. A bare drive comes back as it is, and blank
// input comes back empty.
TEST(DirectoryNormalise, DosAndHostForms) {
  EnvVar c("KORVANE_DRIVE_C", "/srv/c");
  EXPECT_EQ(DirectoryNormalise("  c:\\ mail  "), "C:\\MAIL\\");
  EXPECT_EQ(DirectoryNormalise("D:"), "D:");
  EXPECT_EQ(DirectoryNormalise(""), "");
  EXPECT_EQ(DirectoryNormalise("   "), "");
  EXPECT_EQ(DirectoryNormalise("c:mail"), "C:\\MAIL\\");
  EXPECT_EQ(DirectoryNormalise("\\fido\\in"), "C:\\FIDO\\IN\\");
  EXPECT_EQ(DirectoryNormalise(" /srv/Fido/./in/../out "), "/srv/Fido/out/");  // host form keeps case

  // Relative texts resolve against the working directory, which Enter switches to the TempDir. A
  // plain name keeps its case, while one with a backslash is read as DOS and upper-cased before it
  // becomes a host path.
  TempDir t;
  t.Enter();
  EXPECT_EQ(DirectoryNormalise("Spool"), t / "Spool/");
  EXPECT_EQ(DirectoryNormalise("mail\\in"), t / "MAIL/IN/");
}

// The file is written as "sub" and found as "SUB", a directory counts as existing, and "NOEXT.*"
// finds a name that has no dot.
TEST(FileExists, FindsFilesDirectoriesAndWildcards) {
  TempDir t;
  t.Write("sub/0001.msg", "");
  t.Write("NOEXT", "");
  EXPECT_TRUE(FileExists(t / "SUB"));
  EXPECT_TRUE(FileExists(t / "SUB/0001.MSG"));
  EXPECT_TRUE(FileExists(t / "sub/*.MSG"));
  EXPECT_TRUE(FileExists(t / "NOEXT.*"));
  EXPECT_TRUE(FileExists(t / "*.*"));
  EXPECT_FALSE(FileExists(t / "sub/*.TXT"));
  EXPECT_FALSE(FileExists(t / "missing"));
}

// The search pattern read literally: "*" tries every length in turn.
bool LiteralMatch(std::string_view pat, std::string_view name) {
  if (pat.empty()) return name.empty();
  // A star tries every split of the rest of the name, shortest first. With many stars this grows
  // exponentially, so the final check of the test below is made without it.
  if (pat[0] == '*') {
    for (size_t i = 0; i <= name.size(); ++i)
      if (LiteralMatch(pat.substr(1), name.substr(i))) return true;
    return false;
  }
  // A "?" takes any single character, and other characters compare case-blind through toupper.
  return !name.empty() && (pat[0] == '?' || std::toupper(pat[0]) == std::toupper(name[0])) &&
         LiteralMatch(pat.substr(1), name.substr(1));
}

// Compares FileExists with LiteralMatch on 3000 random patterns, each against a directory that
// holds one file. The fixed seed makes a failure repeat from run to run.
TEST(FileExists, WildcardsMatchAsReadLiterallyAndManyStarsEndQuickly) {
  const std::vector<std::string> names = {"NOTES.TXT", "a.b.c", "aaab", "README", "x1.msg", "ba"};
  std::mt19937 rng(5);
  const std::string letters = "aAbB.*?*";
  for (int round = 0; round < 3000; ++round) {
    std::string pat;
    // Patterns are 0 to 8 characters long; an empty one becomes "*" on the next line.
    for (size_t k = rng() % 9; k > 0; --k) pat += letters[rng() % letters.size()];
    // A pattern without a wildcard gets a trailing star, so every round exercises wildcard
    // matching.
    if (pat.find_first_of("*?") == std::string::npos) pat += '*';
    const std::string& name = names[rng() % names.size()];
    TempDir t;
    t.Write(name, "");
    bool literal = LiteralMatch(pat, name);
    // "NAME.*" also finds a name without a dot.
    if (pat.size() >= 2 && pat.ends_with(".*") && name.find('.') == std::string::npos)
      literal = literal || LiteralMatch(pat.substr(0, pat.size() - 2), name);
    ASSERT_EQ(FileExists(t / pat), literal) << pat << " against " << name;
  }
  TempDir t;
  t.Write(std::string(200, 'a'), "");
  std::string stars;
  for (int k = 0; k < 40; ++k) stars += "*a";
  EXPECT_FALSE(FileExists(t / (stars + "*b")));  // read literally, this takes longer than a lifetime
  // The same 40 "*a" pairs ending in a bare star do match, because each "a" in the pattern finds
  // one among the 200 in the name.
  EXPECT_TRUE(FileExists(t / (stars + "*")));
}

// The child opens the file with its own descriptor and exits with 1 only if it also gets the first
// byte, so exit status 0 shows that the parent's lock held across processes.
TEST(FileLockFirstByte, HeldByAnotherProcessGivesFalse) {
  TempDir t;
  t.Write("BASE.SQD", "xxxx");
  std::string path = t / "BASE.SQD";
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_TRUE(FileLockFirstByte(fd));
  pid_t pid = fork();
  if (pid == 0) {
    int other = open(path.c_str(), O_RDWR);
    // _exit leaves the child without running the exit handlers and stream flushes it inherited
    // from the test process.
    _exit(FileLockFirstByte(other) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(FileUnlockFirstByte(fd));
  close(fd);
}

}  // namespace
}  // namespace korv
