// A help file from the input: its signature and the topics its index names, read from it (the
// reader takes the file's bytes, as the help viewer loads the whole file first).
#include <vector>

#include "fuzz/fuzz_system.h"
#include "ui/helpfile.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::System();
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  if (!HelpSignatureValid(file)) return 0;
  // The topics of the index (a damaged one may name any), the index topic, one that is missing.
  std::vector<uint16_t> topics = {helpfile::kIndexTopic, 0, 1};
  for (size_t at = helpfile::kIndexOffset; at + helpfile::kIndexEntrySize <= size && topics.size() < 64;
       at += helpfile::kIndexEntrySize)
    topics.push_back(uint16_t(data[at] | data[at + 1] << 8));
  for (uint16_t topic : topics) {
    HelpTopic t;
    HelpTopicRead(file, topic, t);
  }
  return 0;
}
