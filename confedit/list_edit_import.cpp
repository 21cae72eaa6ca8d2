/*
 * Imports members into a mailing list from a text file, one member per line after comments and
 * tabs are cleaned away. Fido lines hold an address and an optional name, and UUCP lines hold only
 * an address. Each member gets the list's default access and is put at the head of the chain, so
 * lines A, B, C end up in the chain as C, B, A.
 */
#include "confedit/list_edit_import.h"

#include <optional>

#include "confedit/list_edit_chain.h"
#include "core/ftnaddress.h"
#include "confedit/screen_fields.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "platform/textfile.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

std::optional<std::string> AskFile(ListKind kind) {
  const bool fido = kind == kFidoMember;
  return AskFileName({fido ? "Path+Filename of the Fido list to import" : "Path+Filename of the UUCP list to import", "",
                      true, true, uint16_t(fido ? 4017 : 4018)});
}

// The line without its comment, tabs as blanks, blanks around it removed.
std::string Cleaned(std::string line) {
  // Everything from the first semicolon on is a comment.
  if (const size_t semicolon = line.find(';'); semicolon != std::string::npos) line.resize(semicolon);
  for (char& c : line)
    if (c == '\t') c = ' ';
  return Trim(line);
}

ListRecord MemberOf(ListKind kind, const std::string& line, uint8_t access) {
  ListRecord m;
  m.SetByte(list::Kind, kind);
  m.SetByte(list::Access, access);
  if (kind == kUucpMember) {
    m.SetText(list::UucpAddress, line);
    return m;
  }
  const size_t blank = line.find(' ');
  PutAddress(m.Span(), list::Address, FtnStrToAddr(line.substr(0, blank)));
  // The name is the rest of the line after the first blank, with leading blanks removed; without a
  // blank, the member has only an address.
  if (blank != std::string::npos) m.SetText(list::Name, TrimLeft(line.substr(blank)));
  return m;
}

}  // namespace

uint32_t ImportMemberList(uint16_t headerNr, ListKind kind, const std::string& file) {
  TextFileReader in;
  ListRecord header;
  // Returns 0 without a message when the header cannot be read or the file cannot be opened.
  if (!ListRead(headerNr, header) || !in.Open(file)) return 0;
  uint32_t added = 0;
  for (std::string line; in.ReadLine(line);) {
    line = Cleaned(line);
    if (line.empty()) continue;
    ListRecord member = MemberOf(kind, line, header.Byte(list::DefaultAccess));
    if (MemberAddAtHead(headerNr, member) == kNilRecord) {
      MessageShow("The list server base is full; the import stopped at: " + line);
      break;
    }
    ++added;
  }
  return added;
}

void ImportMembersDialog(uint16_t headerNr, ListKind kind) {
  if (const std::optional<std::string> file = AskFile(kind)) ImportMemberList(headerNr, kind, *file);
}

}  // namespace korv::confedit
