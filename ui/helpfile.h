// The help file: a signature, a topic index and one block per topic holding text lines and
// cross-references. Little-endian throughout; texts are CP437 bytes.
//
//   0   17 bytes   free (the builder's own label)
//   17  "RH1"
//   20  index: (topic u16, block offset u32) entries, ended by topic 0
//   block: length u16, then items: 13 n <n bytes>  a text line
//                                  1 k <topic u16>  a cross-reference on key byte k
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

namespace helpfile {
inline constexpr uint32_t kLabelSize = 17;
inline constexpr uint32_t kSignatureOffset = 17;
inline constexpr std::string_view kSignature = "RH1";
inline constexpr uint32_t kIndexOffset = 20;
inline constexpr uint32_t kIndexEntrySize = 6;
inline constexpr uint8_t kItemLine = 13;
inline constexpr uint8_t kItemLink = 1;
// A key byte from 128 on is the character (key byte - 128), typed in either case.
inline constexpr uint8_t kCharacterKey = 128;
inline constexpr uint16_t kIndexTopic = 65432;
}  // namespace helpfile

struct HelpLink {
  uint8_t key = 0;  // a key code, or kCharacterKey + a capital character
  uint16_t topic = 0;
};

struct HelpTopic {
  std::vector<std::string> lines;
  std::vector<HelpLink> links;  // in the order of the block
};

enum class HelpRead { Ok, BadStructure, NotFound };

// The whole file must be at hand: a damaged index or block is found before anything shows.
bool HelpSignatureValid(std::string_view file);
// Looks the topic up in the index and reads its block. An item byte other than a line or a
// link ends the block; an item cut short by the block's end is dropped.
HelpRead HelpTopicRead(std::string_view file, uint16_t topic, HelpTopic& out);

}  // namespace korv
