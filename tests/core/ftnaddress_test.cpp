// Relative address texts of link lists: each reads back, completed from the address before it,
// to the address written.
#include <gtest/gtest.h>

#include <vector>

#include "core/ftnaddress.h"

namespace korv {
namespace {

FtnAddress A(uint16_t z, uint16_t n, uint16_t f, uint16_t p) { return {z, n, f, p, ""}; }

TEST(FtnAddrRelStr, EveryTextReadsBackToItsAddress) {
  struct Case {
    FtnAddress reference, address;
    const char* text;
  } cases[] = {
      {A(2, 280, 1, 5), A(2, 280, 1, 0), "1"},  // the node after one of its own points
      {A(2, 280, 1, 0), A(2, 280, 1, 0), "1"},  // the same address twice
      {A(2, 280, 1, 0), A(2, 280, 1, 5), ".5"},
      {A(2, 280, 1, 5), A(2, 280, 1, 6), ".6"},
      {A(2, 280, 1, 5), A(2, 280, 2, 0), "2"},
      {A(2, 280, 1, 5), A(2, 281, 1, 0), "281/1"},
      {A(2, 280, 1, 0), A(2, 281, 1, 3), "281/1.3"},
      {A(0, 0, 0, 0), A(2, 280, 1, 0), "2:280/1"},
      {A(1, 280, 1, 0), A(2, 280, 1, 5), "2:280/1.5"},
  };
  for (const Case& c : cases) {
    const std::string text = FtnAddrRelStr(c.reference, c.address);
    EXPECT_EQ(text, c.text) << FtnAddrToStr(c.address) << " after " << FtnAddrToStr(c.reference);
    FtnAddress back = FtnStrToAddr(text);
    FtnFillAddress(c.reference, back);
    EXPECT_TRUE(FtnAddrEqual(back, c.address)) << text << " read back as " << FtnAddrToStr(back);
  }
}

// A whole link list as the exports write it, read back as the imports read it.
TEST(FtnAddrRelStr, LinkListRoundTrip) {
  const std::vector<FtnAddress> links = {A(2, 280, 1, 5), A(2, 280, 1, 0), A(2, 280, 1, 0), A(2, 280, 7, 2),
                                         A(2, 281, 7, 0), A(1, 281, 7, 0), A(1, 281, 7, 1)};
  FtnAddress previous;
  std::vector<std::string> texts;
  for (const FtnAddress& a : links) {
    texts.push_back(FtnAddrRelStr(previous, a));
    previous = a;
  }
  previous = A(2, 280, 100, 0);  // reading starts from the first AKA
  for (size_t i = 0; i < links.size(); ++i) {
    FtnAddress a = FtnStrToAddr(texts[i]);
    FtnFillAddress(previous, a);
    EXPECT_TRUE(FtnAddrEqual(a, links[i])) << i << ": " << texts[i];
    previous = a;
  }
}

}  // namespace
}  // namespace korv
