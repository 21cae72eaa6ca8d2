// The parsers of short texts from outside: FTN addresses and numbers, kludge lines, mail
// addresses and hosts, names made into local parts, header values.
#include "core/ftnaddress.h"
#include "fuzz/fuzz_system.h"
#include "routing/mailaddress.h"
#include "runtime/kludge.h"

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::System();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const FtnAddress a = FtnStrToAddr(text);
  FtnAddrToStr(a);
  FtnParseNumber(text);
  FtnKludgeEntry(text);
  const MailParts parts = SplitMailAddress(text);
  ExtractMailAddress(text);
  FtnAddress host;
  DomainHostToFtn(parts.domain, host);
  NameToLocalPart(text, true);
  HeaderSafe(text);
  return 0;
}
