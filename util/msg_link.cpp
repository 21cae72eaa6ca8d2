/*
 * Completes an interrupted renumbering first, then reads every message header, keys its subject
 * and adds it to the chains, and finally writes each link's previous and next numbers into the
 * message files. byNumber is a multimap so that files sharing a number all get the same links.
 */
#include "util/msg_link.h"

#include <unordered_map>

#include "msgbase/msgheader.h"
#include "msgbase/msgread.h"
#include "msgbase/msgscan.h"
#include "msgbase/msgwrite.h"
#include "core/failure.h"
#include "util/link_chain.h"
#include "util/msg_renumber.h"

namespace korv::util {

bool MsgLink(const AreaRecord& area, Progress& progress) {
  progress.AreaType("Fido *.MSG");
  progress.Status("Scanning");
  progress.ThisArea(0, 0);
  const std::string dir = MsgDirectory(area.Text(area::FidoPath));
  if (!MsgCompleteRenumber(dir)) return false;
  std::vector<MsgFile> files;
  if (!MsgScan(dir, files)) return false;
  SubjectChains chains;
  std::unordered_multimap<uint32_t, const MsgFile*> byNumber;
  uint32_t linked = 0;
  for (const MsgFile& f : files) {
    if (progress.EscPressed()) return true;
    MsgHeader header;
    // A header that cannot be read is reported and its message stays out of every chain.
    if (uint8_t code = MsgReadHeader(dir, f.name, header)) {
      ReportDosError(code, "[UtilLinkArea] Error reading from " + f.name);
      continue;
    }
    uint32_t key = SubjectKey(header.Text(msghdr::Subject));
    chains.Add(key, f.number);
    byNumber.emplace(f.number, &f);
    // Counts messages with a non-empty subject key; this becomes the area's done count at the end.
    linked += key != 0;
    progress.AddItem();
  }
  progress.Status("Linking ");
  for (const ChainLink& link : chains.Links()) {
    // Esc returns at once; links already written stay.
    if (progress.EscPressed()) return true;
    auto [from, to] = byNumber.equal_range(link.position);
    for (auto it = from; it != to; ++it)
      MsgUpdateLinks(dir, it->second->name, uint16_t(link.previous), uint16_t(link.next));
    progress.AddDone();
  }
  progress.ThisArea(linked, progress.Items());
  return false;
}

}  // namespace korv::util
