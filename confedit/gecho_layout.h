// The parts of the GEcho binary files the imports read. Numbers are little-endian, strings
// zero-terminated within their width.
//
// AREAFILE.GE: header (first words: header size H, record size 244, node-entry count N); from
// offset H one block per area of 244 + 9 N bytes: the area record, then N node entries.
// NODEFILE.GE: header (first words: header size H, record size 93); records from offset H.
#pragma once
#include <cstdint>

namespace korv::confedit::gecho {

inline constexpr uint32_t kAreaHeaderBytes = 6;  // header size, record size, node entries
inline constexpr uint16_t kAreaRecordSize = 244;
inline constexpr uint32_t kNodeEntrySize = 9;  // zone, net, node, point, one unused byte

namespace areafile {
inline constexpr uint32_t Tag = 0, TagWidth = 51;
inline constexpr uint32_t Comment = 51, CommentWidth = 61;
inline constexpr uint32_t Path = 112, PathWidth = 51;
inline constexpr uint32_t Origin = 163, OriginWidth = 61;
inline constexpr uint32_t Group = 226;        // letter
inline constexpr uint32_t Flags = 227;        // word; 0x10: the record is not used
inline constexpr uint32_t OriginChoice = 229;  // 0-2
inline constexpr uint32_t OriginAka = 230;     // from 0; 10 means none
inline constexpr uint32_t SeenByAkas = 231;    // dword: bit k is AKA k + 1
inline constexpr uint32_t BaseFormat = 242;    // 3 is JAM
inline constexpr uint16_t kSkipFlag = 0x10;
inline constexpr uint8_t kJam = 3;
}  // namespace areafile

inline constexpr uint32_t kNodeHeaderBytes = 4;  // header size, record size
inline constexpr uint16_t kNodeRecordSize = 93;

namespace nodefile {
inline constexpr uint32_t Address = 0;  // zone, net, node, point
inline constexpr uint32_t Sysop = 8, SysopWidth = 36;
inline constexpr uint32_t PktPassword = 44, PktPasswordWidth = 9;
inline constexpr uint32_t FixPassword = 53, FixPasswordWidth = 17;
inline constexpr uint32_t Groups = 70;    // dword
inline constexpr uint32_t Archiver = 76;  // 10 is stored as 9
}  // namespace nodefile

}  // namespace korv::confedit::gecho
