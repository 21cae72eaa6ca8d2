/*
 * Deletes areas one at a time. AreaDelete first takes area nr out of every subscriber's chain,
 * then AreaMarkDeleted optionally deletes the base files through a BaseFileGuard and writes the
 * record back with no subscriber chain and the deleted status. DeleteProblems gathers the texts
 * that explain kept files so a batch shows them once.
 */
#include "confedit/area_delete.h"

#include "tdb/database.h"
#include "ui/dialogs.h"
#include "ui/menu.h"

namespace korv::confedit {

void DeleteProblems::Show() const {
  if (texts_.empty()) return;
  if (texts_.size() == 1) return MessageShow(texts_.front());
  // Two or more reasons show the first one and a count of the others.
  MessageShowTwo(texts_.front(), "(and " + std::to_string(texts_.size() - 1) + " more areas, see the log)");
}

bool AskDeleteFiles() {
  MenuCreate(25, 7, "Also delete the Message Base files ?");
  MenuHelpSet(1137);
  MenuAdd("Yes");
  MenuAdd("No");
  MenuOpen();
  // Without a terminal every key reads as Esc: after that many the safe answer, No, is taken.
  int choice = kMenuEsc;
  for (int asked = 0; choice == kMenuEsc && asked < 100; ++asked) choice = MenuRun();
  MenuClose();
  return choice == kMenuFirst;
}

std::string AreaMarkDeleted(uint16_t nr, BaseFileGuard* files) {
  AreaRecord rec;
  // An unreadable record changes nothing and reports no problem.
  if (!AreaRead(nr, rec)) return {};
  std::string problem;
  if (files) {
    problem = files->Delete(nr, rec, BaseFileSet::AreaDeletion);
    // Release runs even when Delete refused, because the area is deleted anyway. Later deletions
    // through the same guard then no longer count it as a user of that base.
    files->Release(nr, rec);
  }
  rec.SetWord(area::FirstSubscription, kNilRecord);
  rec.SetByte(area::Deleted, 1);
  AreaWrite(nr, rec);
  return problem;
}

std::string AreaDelete(uint16_t nr, BaseFileGuard* files) {
  AreaRecord rec;
  if (!AreaRead(nr, rec)) return {};
  ChainIterator it(rec);
  // Each readable user on the area's subscriber chain has area nr removed before the record is
  // marked deleted.
  for (uint16_t userNr; it.Next(userNr);) {
    UserRecord user;
    if (UserRead(userNr, user)) ChainRemove(user, nr);
  }
  return AreaMarkDeleted(nr, files);
}

}  // namespace korv::confedit
