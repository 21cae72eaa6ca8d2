// Six-bit text (base64, uuencode) decoded sixteen characters at a time where the processor has
// vector instructions. Only whole blocks whose characters are all in the alphabet are taken: the
// caller decodes the rest one group of four at a time, and everything on other processors.
#pragma once
#include <cstddef>
#include <cstdint>

namespace korv {

// Decodes blocks of 16 characters from the start of in[0, n) into 12 bytes each, up to the first
// block holding a character outside the alphabet (or "=" padding). Returns the characters taken:
// a multiple of 16, or all n (a multiple of 4) when the last ones were taken in a block that
// overlaps the one before.
size_t Base64Blocks(const uint8_t* in, size_t n, uint8_t* out);
// The same in the UU alphabet: a blank and "`" are 0, "!" to "_" are 1 to 63.
size_t UuBlocks(const uint8_t* in, size_t n, uint8_t* out);

}  // namespace korv
