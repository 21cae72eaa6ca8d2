/*
 * Checks that installed data is looked for in share/korvane/ beside the directory that holds the
 * executable, with ".." kept as written.
 */
#include "platform/installdir.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(InstallDir, DataLiesBesideTheProgramsDirectory) {
  struct Case {
    const char* executable;
    const char* data;
  } cases[] = {{"/usr/bin/krvutil", "/usr/share/korvane/"},
               {"/opt/korvane/bin/krvstat", "/opt/korvane/share/korvane/"},
               {"/usr/local/bin/../bin/krvconf", "/usr/local/bin/../share/korvane/"},
               {"krvtest", ""}};
  // An executable given without a directory yields an empty data directory.
  for (const Case& c : cases) EXPECT_EQ(InstalledDataDirFor(c.executable), c.data) << c.executable;
}

}  // namespace
}  // namespace korv
