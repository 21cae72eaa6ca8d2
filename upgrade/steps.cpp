/*
 * Converts one record buffer in place from an older file version to the current one. Each Convert
 * function pairs a table of steps, keyed by the version they start from, with Run, which raises
 * the version one at a time and applies the matching steps. The steps edit fixed byte offsets
 * through Move, CopyText, SetText and Zero. Texts are a count byte followed by the characters. The
 * caller zero-fills the buffer and reads the old record into its start, so bytes past the old
 * record size start as zero.
 */
#include "upgrade/steps.h"

#include <cstring>

#include "core/bytes.h"

namespace korv::upgrade {

namespace {

// Uses memmove, so source and destination may overlap. Move(r, 146, 135, 841) in Config14To15 and
// the CopyText in UserBase5To6 both rely on this.
void Move(RecordBuffer& r, uint32_t from, uint32_t to, uint32_t n) { std::memmove(&r[to], &r[from], n); }

// Copies the text at `from` to `to`, cut to max characters.
void CopyText(RecordBuffer& r, uint32_t from, uint32_t to, uint8_t max) {
  // The count byte is clamped: a 30-character text with max 25 copies 25 characters and stores 25.
  // The count is read before the copy and written after it, so an overlapping copy still gets the
  // right count.
  uint8_t len = r[from] > max ? max : r[from];
  std::memmove(&r[to + 1], &r[from + 1], len);
  r[to] = len;
}

void SetText(RecordBuffer& r, uint32_t at, std::string_view text) {
  PutText(r, {at, static_cast<uint8_t>(text.size())}, text);
}

void Zero(RecordBuffer& r, uint32_t at, uint32_t n) { std::memset(&r[at], 0, n); }

void Config11To12(RecordBuffer& r) { CopyText(r, 135, 7542, 25); }

void Config12To13(RecordBuffer& r) {
  r[7568] = 1;
  r[7569] = 'A';
  r[7570] = 'Z';
  r[7571] = 1;
}

// The order of the moves matters. Moving 2953 to 5926 writes over 5926..8829, which holds the
// sources of the two moves above it, so those must be copied out first.
void Config14To15(RecordBuffer& r) {
  Move(r, 6477, 16370, 1257);
  Move(r, 5857, 13270, 620);
  Move(r, 2953, 5926, 2904);
  Move(r, 2891, 5919, 7);
  Move(r, 2549, 5578, 341);
  Move(r, 1027, 3896, 242);
  Move(r, 987, 3696, 40);
  Move(r, 146, 135, 841);
  PutWord(r, 17627, 250);
  r[17629] = 5;
  r[17630] = 0;
  r[17657] = 75;
  r[17658] = 2;
  // Copies six 80-byte text slots from each of the two old tables. Old slots 6 and 7 (1749 and
  // 1829) then go to new slots 7 and 8 (4698 and 4778), and new slot 6 (4618) gets the fixed text.
  for (uint32_t k = 0; k <= 5; ++k) {
    CopyText(r, 1269 + 80 * k, 4138 + 80 * k, 79);
    CopyText(r, 1909 + 80 * k, 4858 + 80 * k, 79);
  }
  CopyText(r, 1749, 4698, 79);
  CopyText(r, 2389, 5418, 79);
  CopyText(r, 1829, 4778, 79);
  CopyText(r, 2469, 5498, 79);
  SetText(r, 4618, "RAR A");
  SetText(r, 5338, "RAR E");
  // This runs after every text copy, because 976..3695 holds the old tables that were copied out.
  Zero(r, 976, 2720);
  Zero(r, 3736, 160);
  Zero(r, 8830, 4440);
  Zero(r, 13890, 2480);
  // These are entries 11 to 50 of a table of 111-byte entries starting at 7720, field offset 87.
  // For k = 11 the field is at 7720 + 1110 + 87 = 8917.
  for (uint32_t k = 11; k <= 50; ++k) SetText(r, 7720 + 111 * (k - 1) + 87, "Areafix");
}

// The 15 bytes from 17037 land at 17277..17291, inside the source of the larger move, so the
// larger move goes first. Then the two gaps left behind, 17037..17276 and 17292..17306, are
// cleared.
void Config16To17(RecordBuffer& r) {
  Move(r, 17052, 17307, 609);
  Move(r, 17037, 17277, 15);
  Zero(r, 17037, 240);
  Zero(r, 17292, 15);
  Zero(r, 17916, 81);
}

void AreaBase4To5(RecordBuffer& r) {
  Move(r, 196, 205, 283);
  // The old 4-byte bit set at 192 grows to 13 bytes, which is why the rest is shifted up by 9. It
  // is read before Zero clears it. Bit aka goes to byte 192 + aka/8, bit aka%8; for example, aka
  // 10 goes to byte 193, bit 2. Only the low 20 bits are carried over.
  uint32_t oldBits = GetDword(r, 192);
  Zero(r, 192, 13);
  for (uint32_t aka = 0; aka < 20; ++aka)
    if (oldBits & (1u << aka)) r[192 + aka / 8] |= uint8_t(1u << (aka % 8));
}

void UserBase5To6(RecordBuffer& r) {
  if (r[1] == 2) {
    CopyText(r, 418, 416, 10);
    // Byte 427 is the first byte past the longest moved text (416 + 1 + 10), so it is cleared.
    r[427] = 0;
  } else if (r[1] == 0 && r[510] > 5) {
    ++r[510];
  }
}

void ListServer1To2(RecordBuffer& r) {
  // Other records are not edited; they only grow to the new size as zeros.
  if (r[1] != 0) return;
  r[222] = r[142];
  r[221] = r[141];
  CopyText(r, 80, 160, 60);
  r[159] = r[79];
  r[158] = r[78];
  r[157] = r[77];
  r[156] = r[76];
  r[76] = 0;
}

void ListServer3To4(RecordBuffer& r) {
  Move(r, 4, 5, 220);
  r[4] = 0;
  if (r[1] == 0) r[224] = 0;
}

struct Step {
  int from;
  void (*apply)(RecordBuffer&);
};

template <size_t N>
int Run(const Step (&steps)[N], RecordBuffer& rec, int version, int current) {
  // Starting from config version 14 with current 17: 14 applies Config14To15, 15 has no step, 16
  // applies Config16To17, and 17 is returned. A version already at or above current is returned
  // unchanged.
  for (; version < current; ++version)
    for (const Step& s : steps)
      if (s.from == version) s.apply(rec);
  return version;
}

}  // namespace

int ConvertConfig(RecordBuffer& rec, int version, int current) {
  static const Step steps[] = {{11, Config11To12}, {12, Config12To13}, {14, Config14To15}, {16, Config16To17}};
  return Run(steps, rec, version, current);
}

int ConvertAreaBase(RecordBuffer& rec, int version, int current) {
  static const Step steps[] = {{4, AreaBase4To5}};
  return Run(steps, rec, version, current);
}

int ConvertUserBase(RecordBuffer& rec, int version, int current) {
  static const Step steps[] = {{5, UserBase5To6}};
  return Run(steps, rec, version, current);
}

int ConvertListServer(RecordBuffer& rec, int version, int current) {
  static const Step steps[] = {{1, ListServer1To2}, {3, ListServer3To4}};
  return Run(steps, rec, version, current);
}

// The record is not touched; it only grows to the new size with the zeros the caller filled in.
int ConvertUnchanged(RecordBuffer&, int version, int current) { return version < current ? current : version; }

}  // namespace korv::upgrade
