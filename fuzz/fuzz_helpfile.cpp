// A help file from the input: its signature and every topic read from it.
#include "fuzz/fuzz_system.h"
#include "ui/helpfile.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = fuzz::System() + "FUZZ.HLP";
  fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!HelpSignatureValid(file)) return 0;
  for (uint16_t topic = 0; topic < 64; ++topic) {
    HelpTopic t;
    if (HelpTopicRead(file, topic, t) == HelpRead::BadStructure) break;
  }
  return 0;
}
