/*
 * Changes a mailing list's member chain, which starts at the next link of the definition (header)
 * record. Members are visited through MemberWalk, and a broken walk is reported in a message.
 */
#include "confedit/list_edit_chain.h"

#include "tdb/database.h"
#include "ui/dialogs.h"

namespace korv::confedit {

void ReportBrokenChain(const MemberWalk& walk) {
  if (walk.Broken()) MessageShow("Integrity error in List Server Database!");
}

uint16_t MemberAddAtHead(uint16_t headerNr, ListRecord& member) {
  ListRecord header;
  if (!ListRead(headerNr, header)) return kNilRecord;
  // The header is rewritten only after the append succeeded, so a full base leaves the chain as it
  // was.
  member.SetNext(header.Next());
  const uint16_t nr = ListAppend(member);
  if (nr == kNilRecord) return nr;
  header.SetNext(nr);
  ListWrite(headerNr, header);
  return nr;
}

bool MemberUnlink(uint16_t headerNr, uint16_t memberNr) {
  ListRecord header;
  if (!ListRead(headerNr, header)) return false;
  uint16_t previousNr = headerNr;
  // The walk starts with the header as predecessor, so unlinking the first member rewrites the
  // header's link.
  ListRecord previous = header, rec;
  MemberWalk walk(header);
  for (uint16_t nr; walk.Step(nr, rec); previousNr = nr, previous = rec) {
    if (nr != memberNr) continue;
    previous.SetNext(rec.Next());
    rec.SetNext(kNilRecord);
    rec.SetByte(list::Deleted, 1);
    return ListWrite(previousNr, previous) && ListWrite(nr, rec);
  }
  ReportBrokenChain(walk);
  // Reached when the member is not in the chain or when the walk broke.
  return false;
}

void MembersSetAccess(uint16_t headerNr, uint8_t access) {
  ListRecord header, rec;
  if (!ListRead(headerNr, header)) return;
  MemberWalk walk(header);
  for (uint16_t nr; walk.Step(nr, rec);)
    if (rec.Byte(list::Access) != access) rec.SetByte(list::Access, access), ListWrite(nr, rec);
  ReportBrokenChain(walk);
}

void MailingListDelete(uint16_t headerNr) {
  ListRecord header, rec;
  if (!ListRead(headerNr, header)) return;
  MemberWalk walk(header);
  for (uint16_t nr; walk.Step(nr, rec);) rec.SetByte(list::Deleted, 1), ListWrite(nr, rec);
  ReportBrokenChain(walk);
  header.SetByte(list::Deleted, 1);
  ListWrite(headerNr, header);
}

}  // namespace korv::confedit
