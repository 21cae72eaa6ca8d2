// Writes the first inputs of the fuzz targets from the generators the tests use: seed DIR makes
// DIR/<target>/ with a few realistic inputs each (joined as the targets split them).
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/jam_fixture.h"
#include "fixtures/msgdir_fixture.h"
#include "fixtures/squish_fixture.h"
#include "fuzz/fuzz_system.h"

using namespace korv;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const std::string& dir, const std::string& target, int n, const std::string& bytes) {
  mkdir((dir + target).c_str(), 0777);
  std::ofstream(dir + target + "/seed" + std::to_string(n), std::ios::binary) << bytes;
}

std::vector<fixture::FixtureMessage> Messages(uint32_t n, bool netmail) {
  fixture::MsgDirOptions o;
  o.messages = n;
  o.netmail = netmail;
  o.longBodyEvery = 3;
  return fixture::MakeMessages(o);
}

void Bases(const std::string& out, const std::string& work) {
  for (int k = 0; k < 3; ++k) {
    const auto messages = Messages(uint32_t(2 + 4 * k), false);
    fixture::SquishOptions so;
    so.freeEvery = k == 2 ? 3 : 0;
    fixture::WriteSquishBase(work + "sq", messages, so);
    fixture::JamOptions jo;
    jo.deletedEvery = k == 1 ? 2 : 0;
    jo.longSubfieldEvery = 2;
    fixture::WriteJamBase(work + "jam", messages, jo);
    Put(out, "bases", k,
        fuzz::Join({Read(work + "sq.SQD"), Read(work + "sq.SQI"), Read(work + "jam.JHR"), Read(work + "jam.JDT"),
                    Read(work + "jam.JDX"), std::string(16, '\0')}));
  }
}

void MsgFiles(const std::string& out) {
  const auto messages = Messages(4, true);
  for (int k = 0; k < 2; ++k)
    Put(out, "msgfile", k,
        fuzz::Join({fixture::EncodeMsgFile(messages[size_t(2 * k)]), fixture::EncodeMsgFile(messages[size_t(2 * k + 1)]),
                    std::string("\x07\0", 2)}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = std::string(argv[1]) + "/";
  mkdir(out.c_str(), 0777);
  const std::string work = out + "work/";
  mkdir(work.c_str(), 0777);
  Bases(out, work);
  MsgFiles(out);
  return 0;
}
