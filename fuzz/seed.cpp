// Writes the first inputs of the fuzz targets: seed DIR DEMO makes DIR/<target>/ with a few
// realistic inputs each, from the generators the tests use and from the files of the demo
// system in DEMO (joined and picked as the targets split them).
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/jam_fixture.h"
#include "fixtures/msgdir_fixture.h"
#include "fixtures/squish_fixture.h"
#include "fuzz/fuzz_system.h"
#include "tdb/config.h"
#include "tdb/database_files.h"

using namespace korv;

namespace {

void Put(const std::string& dir, const std::string& target, const std::string& name, const std::string& bytes) {
  mkdir((dir + target).c_str(), 0777);
  std::ofstream(dir + target + "/" + name, std::ios::binary) << bytes;
}

std::vector<fixture::FixtureMessage> Messages(uint32_t n, bool netmail, uint32_t longBodyEvery) {
  fixture::MsgDirOptions o;
  o.messages = n;
  o.netmail = netmail;
  o.longBodyEvery = longBodyEvery;
  o.start = fuzz::kNow - 90 * 86400;  // some older than the areas' 30 days, some younger
  o.days = 120;
  return fixture::MakeMessages(o);
}

// The input once for each of picks values of its first byte (first, first + step, ...): a
// mutation seldom changes the first byte of a long input, so the seeds take it to every command.
void PutEveryPick(const std::string& out, const std::string& target, const std::string& name, int picks, int step,
                  int first, const std::string& rest) {
  for (int p = 0; p < picks; ++p) Put(out, target, name + "-" + std::to_string(p), char(first + p * step) + rest);
}

// Small bases, so that every command on them is quick: a few messages, one over 12 KB, free
// frames and deleted messages; each base with each command (bit 0 of the pick: the base).
void Bases(const std::string& out, const std::string& work) {
  struct Shape {
    uint32_t messages, longBodyEvery, freeOrDeletedEvery;
  };
  const Shape shapes[] = {{3, 0, 0}, {5, 0, 2}, {2, 2, 0}};
  constexpr int kCommands = 6;  // link, index, renumber, purge, check, all in a row
  for (size_t k = 0; k < std::size(shapes); ++k) {
    const Shape& s = shapes[k];
    const auto messages = Messages(s.messages, false, s.longBodyEvery);
    fixture::SquishOptions so;
    so.freeEvery = s.freeOrDeletedEvery;
    fixture::WriteSquishBase(work + "sq", messages, so);
    PutEveryPick(out, "bases", "squish" + std::to_string(k), kCommands, 2, 0,
                 fuzz::Join({fuzz::ReadFile(work + "sq.SQD"), fuzz::ReadFile(work + "sq.SQI")}));
    fixture::JamOptions jo;
    jo.deletedEvery = s.freeOrDeletedEvery;
    jo.longSubfieldEvery = 2;
    fixture::WriteJamBase(work + "jam", messages, jo);
    PutEveryPick(out, "bases", "jam" + std::to_string(k), kCommands, 2, 1,
                 fuzz::Join({fuzz::ReadFile(work + "jam.JHR"), fuzz::ReadFile(work + "jam.JDT"),
                             fuzz::ReadFile(work + "jam.JDX"), std::string(16, '\0')}));
  }
}

// Two netmails and a last-read file, with each command (link, renumber, purge, check, all).
void MsgFiles(const std::string& out) {
  const auto messages = Messages(4, true, 3);
  for (size_t k = 0; k < 2; ++k)
    PutEveryPick(out, "msgfile", "netmail" + std::to_string(k), 5, 1, 0,
                 fuzz::Join({fixture::EncodeMsgFile(messages[2 * k]), fixture::EncodeMsgFile(messages[2 * k + 1]),
                             std::string("\x07\0", 2)}));
}

// The demo system's databases and configuration (packed, then checked), routing file and help file.
void Demo(const std::string& out, const std::string& demo) {
  std::vector<std::string> databases;
  for (const DatabaseFile& db : kDatabaseFiles) databases.push_back(fuzz::ReadFile(demo + db.name));
  databases.push_back(fuzz::ReadFile(demo + kConfigFile));
  PutEveryPick(out, "databases", "demo", 2, 1, 0, fuzz::Join(databases));
  Put(out, "routefile", "demo", fuzz::ReadFile(demo + "ROUTE.TDB"));
  Put(out, "helpfile", "demo", fuzz::ReadFile(demo + "KORVANE.HLP"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string out = std::string(argv[1]) + "/";
  mkdir(out.c_str(), 0777);
  const std::string work = out + "work/";
  mkdir(work.c_str(), 0777);
  Bases(out, work);
  MsgFiles(out);
  Demo(out, std::string(argv[2]) + "/");
  return 0;
}
