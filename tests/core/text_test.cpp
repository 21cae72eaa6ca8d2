/*
 * Checks the text helpers on fixed inputs: hexadecimal output, strict parsing of 16-bit numbers,
 * fixed-width padding and trimming, case changes that touch only ASCII letters, and a CRC-32
 * update that inverts neither its start value nor its result.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include "core/crc32.h"

namespace korv {
namespace {

TEST(Text, HexLongKeepsItsLeadingZeros) { EXPECT_EQ(HexLong(0x0012ABCD), "0012ABCD"); }

// Only plain decimal digits with a value from 0 to 65535 are taken. A sign, a blank on either
// side, a stray letter, empty text or an overflow, even one of twenty digits, gives nullopt.
TEST(Text, WordValueTakesWholeNumbersThatFit) {
  EXPECT_EQ(WordValue("0"), 0);
  EXPECT_EQ(WordValue("00042"), 42);
  EXPECT_EQ(WordValue("65535"), 65535);
  for (const char* bad : {"", "65536", "99999999999999999999", " 1", "1 ", "+1", "-1", "1a"})
    EXPECT_EQ(WordValue(bad), std::nullopt) << bad;
}

// FitRight both cuts and pads to the exact width, while PadRight only pads, so "abcde" stays five
// characters long.
TEST(Text, PaddingAndTrimming) {
  EXPECT_EQ(FitRight("abcde", 3), "abc");
  EXPECT_EQ(FitRight("ab", 4), "ab  ");
  EXPECT_EQ(PadRight("abcde", 3), "abcde");
  EXPECT_EQ(PadLeftZero("42", 5), "00042");
  EXPECT_EQ(PadLeftBlank("42", 4), "  42");
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("   "), "");
  EXPECT_EQ(CharRun(300, 'x').size(), 255u);  // texts never exceed 255 characters
  // A negative count gives empty text.
  EXPECT_EQ(Blanks(-1), "");
  // Each tab becomes exactly that many blanks, whatever its column: "a\tb" with width 3 gives "a",
  // three blanks, then "b".
  EXPECT_EQ(TabsExpand("a\tb", 3), "a   b");
}

// Bytes above 127 and the punctuation next to the letter ranges pass through unchanged.
TEST(Text, CaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperText("abz\x84\xE9{"), "ABZ\x84\xE9{");
  EXPECT_EQ(LowerText("ABZ\x8E@["), "abz\x8E@[");
  EXPECT_EQ(LowerChar('Q'), 'q');
}

TEST(Crc32, NoInversionAtEitherEnd) {
  // The published check value of "123456789" is CBF43926 = NOT(result from FFFFFFFF).
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, "123456789", 9), ~0xCBF43926u);
  EXPECT_EQ(Crc32Update(0, "123456789", 9), 0x2DFD2D88u);
  // Empty input returns the start value as it is, for 0 and for FFFFFFFF alike.
  EXPECT_EQ(Crc32Update(0, "", 0), 0u);
  EXPECT_EQ(Crc32Update(0xFFFFFFFFu, "", 0), 0xFFFFFFFFu);
  // Running in two pieces gives the same value as in one.
  uint32_t part = Crc32Update(0, "12345", 5);
  EXPECT_EQ(Crc32Update(part, "6789", 4), 0x2DFD2D88u);
}

}  // namespace
}  // namespace korv
