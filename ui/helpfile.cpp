/*
 * Parses a help file held wholly in memory. HelpTopicRead finds the topic's block offset through
 * the index, checks that the block's length word and bytes lie inside the file, and hands the
 * block to ReadItems, which fills in lines and links. Each read is checked against the span's size
 * first, using 64-bit sums so that large offsets cannot wrap.
 */
#include "ui/helpfile.h"

#include <span>

#include "core/bytes.h"

namespace korv {

namespace {

std::span<const uint8_t> Bytes(std::string_view file) {
  return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

// The block's offset from the index; false when the index runs off the end of the file.
HelpRead FindBlock(std::span<const uint8_t> bytes, uint16_t topic, uint32_t& offset) {
  for (uint64_t at = helpfile::kIndexOffset;; at += helpfile::kIndexEntrySize) {
    // With 6-byte entries from byte 20, a 30-byte file holds one entry: the second would end at
    // byte 32, so reaching it reports BadStructure.
    if (at + helpfile::kIndexEntrySize > bytes.size()) return HelpRead::BadStructure;
    uint16_t entry = GetWord(bytes, static_cast<uint32_t>(at));
    // Topic 0 ends the index, so asking for topic 0 always gives NotFound.
    if (entry == 0) return HelpRead::NotFound;
    if (entry == topic) {
      offset = GetDword(bytes, static_cast<uint32_t>(at + 2));
      return HelpRead::Ok;
    }
  }
}

void ReadItems(std::span<const uint8_t> block, HelpTopic& out) {
  size_t at = 0;
  // Fewer than two bytes left cannot hold an item header, so a single trailing byte is ignored.
  while (at + 2 <= block.size()) {
    uint8_t kind = block[at];
    if (kind == helpfile::kItemLine) {
      size_t length = block[at + 1];
      if (at + 2 + length > block.size()) return;
      out.lines.emplace_back(reinterpret_cast<const char*>(block.data() + at + 2), length);
      at += 2 + length;
    } else if (kind == helpfile::kItemLink) {
      if (at + 4 > block.size()) return;
      out.links.push_back({block[at + 1], GetWord(block, static_cast<uint32_t>(at + 2))});
      at += 4;
    } else {
      return;
    }
  }
}

}  // namespace

bool HelpSignatureValid(std::string_view file) {
  return file.size() >= helpfile::kIndexOffset &&
         file.substr(helpfile::kSignatureOffset, helpfile::kSignature.size()) == helpfile::kSignature;
}

HelpRead HelpTopicRead(std::string_view file, uint16_t topic, HelpTopic& out) {
  out = HelpTopic{};
  std::span<const uint8_t> bytes = Bytes(file);
  uint32_t offset = 0;
  HelpRead found = FindBlock(bytes, topic, offset);
  if (found != HelpRead::Ok) return found;
  if (uint64_t{offset} + 2 > bytes.size()) return HelpRead::BadStructure;
  uint16_t length = GetWord(bytes, offset);
  if (uint64_t{offset} + 2 + length > bytes.size()) return HelpRead::BadStructure;
  ReadItems(bytes.subspan(uint64_t{offset} + 2, length), out);
  return HelpRead::Ok;
}

}  // namespace korv
