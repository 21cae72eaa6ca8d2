// FTN addresses: the 34-byte record stored in every file, and its text forms.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace korv {

struct FtnAddress {
  uint16_t zone = 0;  // 0: not given
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  std::string domain;  // at most 25 characters

  static constexpr uint32_t kSize = 34;
  static constexpr TextField kDomain{8, 25};
  // Empty as an AKA slot: no numbers (a domain alone does not count).
  bool IsEmpty() const { return zone == 0 && net == 0 && node == 0 && point == 0; }
};

// The stored layout: zone, net, node, point as 16-bit words, then the domain as text[25].
inline FtnAddress GetAddress(std::span<const uint8_t> rec, uint32_t off) {
  FtnAddress a;
  a.zone = GetWord(rec, off);
  a.net = GetWord(rec, off + 2);
  a.node = GetWord(rec, off + 4);
  a.point = GetWord(rec, off + 6);
  a.domain = GetText(rec, {off + FtnAddress::kDomain.offset, FtnAddress::kDomain.max});
  return a;
}
inline void PutAddress(std::span<uint8_t> rec, uint32_t off, const FtnAddress& a) {
  PutWord(rec, off, a.zone);
  PutWord(rec, off + 2, a.net);
  PutWord(rec, off + 4, a.node);
  PutWord(rec, off + 6, a.point);
  PutText(rec, {off + FtnAddress::kDomain.offset, FtnAddress::kDomain.max}, a.domain);
}

// The longest address text: 65535:65535/65535.65535@ and a 25-character domain.
inline constexpr size_t kMaxAddressText = 49;

// A decimal number from 0 to 65535, leading blanks allowed and nothing after it.
std::optional<uint16_t> FtnParseNumber(std::string_view s);

// zone:net/node.point@domain, each part only when given (the node always).
std::string FtnAddrToStr(const FtnAddress& a);
// zone:net/node without point and domain.
std::string FtnAddr3DToStr(const FtnAddress& a);
// The address relative to a reference, as written in link lists; never empty, so that it reads
// back (completed from the reference) to the address.
std::string FtnAddrRelStr(const FtnAddress& reference, const FtnAddress& a);
// Parses any of the text forms; a part that is not a number from 0 to 65535 gives 0.
FtnAddress FtnStrToAddr(std::string_view text);
// Whether a text is an address: zone:net/node.point@domain with zone, net, point and domain
// optional, every number 0-65535, blanks around it allowed.
bool FtnIsAddressText(std::string_view text);
// Why a named field's text is no address ("To AKA "x" is not an FTN address"); empty when it is.
std::string FtnAddressProblem(std::string_view name, std::string_view text);
// Zone, net, node and point equal; the domain is not compared.
bool FtnAddrEqual(const FtnAddress& a, const FtnAddress& b);
// Missing zone, then net, then node taken from the source, each only when the one before was.
void FtnFillAddress(const FtnAddress& source, FtnAddress& target);

}  // namespace korv
