// A mail body from the input through the attachment decoder: MIME base64 parts, uuencoded and
// xxencoded blocks, hostile file names. Nothing may be written outside the decode directory.
#include "fuzz/fuzz_system.h"
#include "platform/textfile.h"
#include "routing/decode.h"
#include "runtime/msgtext.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::SubDirectory("decoded");
  fuzz::EmptyDirectory(dir);
  SetDecodeDirectory(true, dir);
  LineList body;
  for (const std::string& line : SplitTextLines(std::string_view(reinterpret_cast<const char*>(data), size)))
    body.AddText(line);
  fuzz::Survives([&] {
    size_t cursor = 0;
    std::string line;
    while (cursor < body.Count()) DecodeMIME(body, cursor, line);
  });
  DecodeReset();
  return 0;
}
