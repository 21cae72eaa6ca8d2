/*
 * Edits one mailing list definition in a form. ListBuffer copies the record into padded text
 * fields and flag bytes that the form edits in place. Store writes them back, trimmed, into a copy
 * of the record, which ListFormRun writes only if a byte differs. Flags pairs each flag byte with
 * its record offset, so reading and storing use the same table.
 */
#include "confedit/list_edit_form.h"

#include <algorithm>
#include <string>

#include "confedit/aka_pick.h"
#include "confedit/area_edit_form.h"
#include "confedit/list_edit_members.h"
#include "confedit/screen_fields.h"
#include "core/text.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

// Counting DefineFields' fields from one, this is Subscribers, just as 7 is the AKA field in
// PickAka.
constexpr int kSubscribersField = 11;

// The definition as the form edits it.
struct ListBuffer {
  explicit ListBuffer(uint16_t number) : nr(number) {
    ListRead(nr, rec);
    name = Padded(rec.Text(list::ListName), 30);
    description = Padded(rec.Text(list::Description), 40);
    welcome = Padded(rec.Text(list::WelcomeFile), 79);
    areaName = Padded(rec.Text(list::AreaName), 60);
    aka = rec.Byte(list::ListAka);
    akaText = Padded(AkaText(aka), 30);
    for (auto [flag, offset] : Flags()) *flag = rec.Byte(offset);
  }
  std::vector<std::pair<uint8_t*, uint32_t>> Flags() {
    return {{&privateList, list::PrivateList}, {&onlyKnown, list::OnlyKnown}, {&active, list::Active},
            {&areaToList, list::AreaToList},   {&listToArea, list::ListToArea}, {&access, list::DefaultAccess}};
  }

  uint16_t nr;
  ListRecord rec;
  std::string name, description, welcome, areaName, akaText, subscribers = "<enter to edit>";
  uint8_t aka, privateList, onlyKnown, active, areaToList, listToArea, access;
};

void PickAka(ListBuffer& b) {
  const auto chosen = AkaPick({3, 3, 39, ScreenRows() - 4, kListTopLeft, "Select a List AKA", 4019}, b.aka);
  if (!chosen) return;
  b.aka = *chosen;
  b.akaText = Padded(AkaText(b.aka), 30);
  FieldDraw(7);
}

// The member dialog writes the definition's link itself: the buffer takes it over.
void PickMembers(ListBuffer& b) {
  MembersDialog(b.nr);
  ListRecord now;
  ListRead(b.nr, now);
  // Without this, Store's copy of b.rec would carry the old link, and writing it back would undo
  // the dialog's change to the chain head.
  b.rec.SetNext(now.Next());
}

void Row(int row, std::string_view label, uint16_t topic) {
  WriteAt(9, row, label);
  FieldHelpSet(0, topic);
}

void DefineFields(ListBuffer& b) {
  FormClear();
  const std::string kNoYes = "no|yes";
  FieldAddOne(24, 6, 30, b.name, Mask('$', 30)), Row(6, "List name", 4001);
  FieldAddOne(24, 7, 40, b.description, Mask('$', 40)), Row(7, "Description", 4002);
  FieldAddLongOne(24, 8, 79, 40, b.welcome, Mask('$', 79)), Row(8, "Welcome file", 4012);
  FieldAddToggles(24, 9, b.privateList, kNoYes, 0), Row(9, "Private list", 4003);
  FieldAddToggles(24, 10, b.onlyKnown, kNoYes, 0), Row(10, "Only Known", 4004);
  FieldAddToggles(24, 11, b.active, kNoYes, 0), Row(11, "Active", 4005);
  FieldAddList(24, 12, b.akaText, [&b] { PickAka(b); }), Row(12, "AKA", 4006);
  FieldAddLongOne(24, 14, 60, 40, b.areaName, Mask('@', 60)), Row(14, "Area name", 4008);
  FieldAddToggles(24, 15, b.areaToList, kNoYes, 0), Row(15, "Area to List", 4009);
  FieldAddToggles(24, 16, b.listToArea, kNoYes, 0), Row(16, "List to Area", 4010);
  FieldAddList(24, 18, b.subscribers, [&b] { PickMembers(b); }), Row(18, "Subscribers", 4007);
  FieldAddToggles(24, 19, b.access, "full|receive-only|post-only", 0), Row(19, "Default access", 4013);
  FormDraw();
}

void Store(ListBuffer& b, ListRecord& rec) {
  rec.SetText(list::ListName, TrimRight(b.name));
  rec.SetText(list::Description, TrimRight(b.description));
  rec.SetText(list::WelcomeFile, TrimRight(b.welcome));
  rec.SetText(list::AreaName, TrimRight(b.areaName));
  rec.SetByte(list::ListAka, b.aka);
  for (auto [flag, offset] : b.Flags()) rec.SetByte(offset, *flag);
}

}  // namespace

bool ListFormRun(uint16_t nr, const std::function<AfterForm()>& decide) {
  ListBuffer b(nr);
  AreaSave(7, 5, 59, 16);
  BoxOpen(role::kFrameActive, frame::kDouble, 7, 5, 59, 16);
  DefineFields(b);
  // A list that already has members opens on the Subscribers field.
  if (b.rec.Next() != kNilRecord) FormStartAt(kSubscribersField);
  AfterForm after = AfterForm::Again;
  while (after == AfterForm::Again) {
    FormRun();
    after = decide();
    // A save with a blank name is turned back into another round of the form.
    if (after == AfterForm::Save && Trim(b.name).empty()) {
      MessageShow("There is no name defined for this List!");
      after = AfterForm::Again;
    }
  }
  AreaRestore();
  if (after == AfterForm::Abort) return false;
  // rec starts from b.rec, so bytes the form does not edit, such as the member link, keep their
  // values.
  ListRecord rec = b.rec;
  Store(b, rec);
  // Comparing the raw bytes skips the write when nothing changed.
  if (!std::ranges::equal(rec.Span(), b.rec.Span())) ListWrite(nr, rec);
  return true;
}

}  // namespace korv::confedit
