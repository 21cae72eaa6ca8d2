/*
 * Converts FTN addresses between the FtnAddress record and text: it prints full and relative
 * forms, parses leniently, checks strictly against a pattern, and completes partial addresses from
 * a reference.
 */
#include "core/ftnaddress.h"

#include <optional>
#include <regex>

#include "core/text.h"

namespace korv {

std::optional<uint16_t> FtnParseNumber(std::string_view s) {
  // Only leading blanks are skipped; an empty or blank-only text is no number.
  const size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  return WordValue(s.substr(i));
}

namespace {

uint16_t NumberOrZero(std::string_view s) { return FtnParseNumber(s).value_or(0); }

}  // namespace

std::string FtnAddrToStr(const FtnAddress& a) {
  std::string s = FtnAddr3DToStr(a);
  if (a.point) s += "." + std::to_string(a.point);
  if (!a.domain.empty()) s += "@" + a.domain;
  return s;
}

std::string FtnAddr3DToStr(const FtnAddress& a) {
  std::string s;
  if (a.zone) s += std::to_string(a.zone) + ":";
  if (a.net) s += std::to_string(a.net) + "/";
  return s + std::to_string(a.node);
}

std::string FtnAddrRelStr(const FtnAddress& reference, const FtnAddress& a) {
  // Parts equal to the reference are left out: from 2:250/1, the address 2:250/2 reads "2",
  // 2:251/3 reads "251/3" and 2:250/1.5 reads ".5".
  if (reference.zone != a.zone) return FtnAddrToStr(a);
  std::string s;
  if (reference.net != a.net) s = std::to_string(a.net) + "/" + std::to_string(a.node);
  else if (reference.node != a.node) s = std::to_string(a.node);
  if (a.point) s += "." + std::to_string(a.point);
  // a node right after one of its own points (or after itself) would give no text and be lost
  if (s.empty()) s = std::to_string(a.node);
  return s;
}

FtnAddress FtnStrToAddr(std::string_view text) {
  // The text is cut to the longest valid length, then parts are peeled off as zone, domain, point,
  // net, node: "2:250/1.5@dom" gives 2, "dom", 5, 250 and 1.
  std::string s(text.substr(0, kMaxAddressText));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  FtnAddress a;
  if (size_t p = s.find(':'); p != std::string::npos) {
    a.zone = NumberOrZero(std::string_view(s).substr(0, p));
    s.erase(0, p + 1);
  }
  if (size_t p = s.find('@'); p != std::string::npos) {
    a.domain = s.substr(p + 1, FtnAddress::kDomain.max);
    s.erase(p);
  }
  if (size_t p = s.find('.'); p != std::string::npos) {
    a.point = NumberOrZero(std::string_view(s).substr(p + 1));
    s.erase(p);
  }
  if (size_t p = s.find('/'); p != std::string::npos) {
    a.net = NumberOrZero(std::string_view(s).substr(0, p));
    s.erase(0, p + 1);
  }
  a.node = NumberOrZero(s);
  return a;
}

bool FtnAddrEqual(const FtnAddress& a, const FtnAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

void FtnFillAddress(const FtnAddress& source, FtnAddress& target) {
  // Stops at the first part the target gives: a target of 0:0/5 filled from 2:250/1 becomes
  // 2:250/5.
  if (target.zone != 0) return;
  target.zone = source.zone;
  if (target.net != 0) return;
  target.net = source.net;
  if (target.node == 0) target.node = source.node;
}

bool FtnIsAddressText(std::string_view text) {
  static const std::regex form(R"(^(?:(\d+):)?(?:(\d+)/)?(\d+)(?:\.(\d+))?(?:@([^@\s]{1,25}))?$)");
  const std::string trimmed = Trim(text);
  std::smatch m;
  if (!std::regex_match(trimmed, m, form)) return false;
  // The pattern only checks digit runs; each run is then range-checked, so "70000/1" is refused.
  for (int i = 1; i <= 4; ++i)
    if (m[i].matched && !FtnParseNumber(m[i].str())) return false;
  return true;
}

std::string FtnAddressProblem(std::string_view name, std::string_view text) {
  if (FtnIsAddressText(text)) return {};
  return std::string(name) + " \"" + Trim(text) + "\" is not an FTN address";
}

}  // namespace korv
