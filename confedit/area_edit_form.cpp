/*
 * Edits one area record in a form that works on a copy of its fields, kept as padded display texts
 * and bytes. DefineFields binds each form field to an AreaBuffer member, and a rules callback
 * enables or disables fields whenever the area type, moderation, base type or decoding toggle
 * changes. After each FormRun the texts are trimmed and the numbers brought into range; Problem
 * then checks names, groups and the base path, and the form reruns until no problem is left. Store
 * copies only differing values into a copy of the record, so AreaEdit writes only when some byte
 * changed. AreaCreate appends a record marked deleted, then clears that mark on save or deletes
 * the record.
 */
#include "confedit/area_edit_form.h"

#include <algorithm>
#include <string>

#include "confedit/area_bases.h"
#include "confedit/area_delete.h"
#include "confedit/area_edit_dialogs.h"
#include "confedit/groupset_edit.h"
#include "confedit/screen_fields.h"
#include "core/log.h"
#include "core/text.h"
#include "tdb/basetype.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

// Field numbers, as the rules name them.
enum Field { kFido = 1, kUsenet, kComment, kType, kGroups, kSubscribers, kAllowPassive, kPassive, kOrigin,
             kCustom, kOriginAka, kSeenBy, kModerated, kModerator, kBase, kPath, kAge, kLimit, kDecode, kFiles };

// Fixed text of the Subscribers and Add SEEN-BY fields, whose contents are seen only in their
// dialogs.
constexpr const char* kSeeList = "<press enter to see list>";

// The area as the form edits it: the record read, and the display texts beside it.
struct AreaBuffer {
  // Reads the record once; each text is padded to its form field's width, 60 for the names and
  // comment, 61 for the origins, 79 for the paths and 5 for the numbers.
  explicit AreaBuffer(uint16_t number) : nr(number) {
    AreaRead(nr, rec);
    fido = Padded(rec.Text(area::FidoName), 60);
    usenet = Padded(rec.Text(area::UsenetName), 60);
    comment = Padded(rec.Text(area::Comment), 60);
    custom = Padded(rec.Text(area::CustomOrigin), 61);
    moderator = Padded(rec.Text(area::Moderator), 50);
    path = Padded(rec.Text(area::FidoPath), 79);
    files = Padded(rec.Text(area::FilesPath), 79);
    age = Padded(std::to_string(rec.Word(area::FidoAge)), 5);
    limit = Padded(std::to_string(rec.Word(area::FidoLimit)), 5);
    type = rec.Byte(area::AreaType);
    allowPassive = rec.Byte(area::AllowPassive);
    passive = rec.Byte(area::Passive);
    moderated = rec.Byte(area::Moderated);
    baseType = rec.Byte(area::FidoBaseType);
    decode = rec.Byte(area::DecodeFiles);
    originChoice = rec.Byte(area::OriginChoice);
    originAka = rec.Byte(area::OriginAka);
    seenBy = rec.SeenByAkas();
    groups = rec.Dword(area::Groups);
    groupsText = GroupLettersText(groups);
    origin = Padded(OriginText(originChoice), 61);
    originAkaText = Padded(AkaText(originAka), 48);
  }

  uint16_t nr;
  AreaRecord rec;
  std::string fido, usenet, comment, custom, moderator, path, files, age, limit, groupsText, origin, originAkaText;
  std::string subscribers = kSeeList, seenByText = kSeeList;
  uint8_t type, allowPassive, passive, moderated, baseType, decode, originChoice, originAka;
  AkaSet seenBy;
  GroupSet groups;
};

void Enable(int field, bool on) { on ? FieldEnable(field) : FieldDisable(field); }

// Area type 1 is net in the toggle order echo|net|local and turns off the fields it does not use.
// Moderator needs moderated 1 (use). Path, age, limit and decoding need a base type other than
// none, and the files path also needs decode 1 (on import).
void ApplyRules(const AreaBuffer& b) {
  const bool net = b.type == 1;
  for (int f : {kGroups, kSubscribers, kAllowPassive, kPassive, kSeenBy, kModerated}) Enable(f, !net);
  Enable(kModerator, !net && b.moderated == 1);
  const bool base = BaseTypeOf(b.baseType) != BaseType::None;
  for (int f : {kPath, kAge, kLimit, kDecode}) Enable(f, base);
  Enable(kFiles, base && b.decode == 1);
}

// Both names trimmed; an empty one takes the other.
FieldCheck NamesCheck(AreaBuffer& b) {
  // Which name is checked is told by the address of value, so one check serves both name fields.
  return [&b](std::string& value) {
    std::string& other = &value == &b.fido ? b.usenet : b.fido;
    std::string mine = Trim(value), theirs = Trim(other);
    // E.g. Fido "LOCAL.CHAT" typed with the Usenet name blank makes the Usenet name "LOCAL.CHAT"
    // as well.
    if (mine.empty()) mine = theirs;
    if (theirs.empty()) theirs = mine;
    value = Padded(mine, 60);
    other = Padded(theirs, 60);
    // The other field changed behind the form's back, so it is redrawn.
    FieldDraw(&value == &b.fido ? kUsenet : kFido);
    return true;
  };
}

void PickGroups(AreaBuffer& b) {
  for (;;) {
    GroupSetEdit(b.groups, "Area is in these groups", "<area is in no groups>", 1304, 1305);
    // Leaving the group editor with no group reopens it, so the area always keeps at least one
    // group.
    if (b.groups != 0) break;
    MessageShow("Area must be in at least 1 group !");
  }
  b.groupsText = GroupLettersText(b.groups);
  FieldDraw(kGroups);
}

void PickSubscribers(AreaBuffer& b) {
  SubscribersDialog(b.nr, b.groups);
  // The dialog writes subscriptions straight to the database, which can move the chain's first
  // entry. Copying that entry into the buffer's record keeps the later whole-record write from
  // putting the old head back.
  AreaRecord now;
  AreaRead(b.nr, now);
  b.rec.SetWord(area::FirstSubscription, now.Word(area::FirstSubscription));
}

void PickOrigin(AreaBuffer& b) {
  if (!OriginDialog(b.originChoice)) return;
  b.origin = Padded(OriginText(b.originChoice), 61);
  FieldDraw(kOrigin);
}

void PickOriginAka(AreaBuffer& b) {
  OriginAkaDialog(b.originAka, b.seenBy);
  b.originAkaText = Padded(AkaText(b.originAka), 48);
  FieldDraw(kOriginAka);
}

void Row(int row, std::string_view label, uint16_t topic) {
  WriteAt(3, row, label);
  FieldHelpSet(0, topic);
}

void DefineFields(AreaBuffer& b) {
  FormClear();
  // Given to the toggles other fields depend on, so changing one re-applies the rules and redraws
  // the whole form.
  auto rules = [&b] {
    ApplyRules(b);
    FormDraw();
  };
  FieldAddCheckOne(17, 3, 60, b.fido, Mask('@', 60), NamesCheck(b)), Row(3, "Fido name", 1111);
  FieldAddCheckOne(17, 4, 60, b.usenet, Mask('@', 60), NamesCheck(b)), Row(4, "Usenet name", 1111);
  FieldAddOne(17, 5, 60, b.comment, Mask('$', 60)), Row(5, "Comment", 1112);
  FieldAddToggles(17, 6, b.type, "echo|net|local", 0, rules), Row(6, "Area type", 1125);
  FieldAddList(17, 7, b.groupsText, [&b] { PickGroups(b); }), Row(7, "In groups", 1113);
  FieldAddList(17, 8, b.subscribers, [&b] { PickSubscribers(b); }), Row(8, "Subscribers", 1114);
  FieldAddToggles(17, 9, b.allowPassive, "no|yes", 0), Row(9, "Allow Passive", 1126);
  FieldAddToggles(17, 10, b.passive, "no|yes", 0), Row(10, "Passive", 1126);
  FieldAddList(17, 11, b.origin, [&b] { PickOrigin(b); }), Row(11, "Origin", 1115);
  FieldAddOne(17, 12, 61, b.custom, Mask('$', 55) + std::string(6, '\\')), Row(12, "Custom", 1116);
  FieldAddList(17, 13, b.originAkaText, [&b] { PickOriginAka(b); }), Row(13, "Origin AKA", 1124);
  FieldAddList(17, 14, b.seenByText, [&b] { SeenByDialog(b.seenBy); }), Row(14, "Add SEEN-BY", 1117);
  FieldAddToggles(17, 15, b.moderated, "none|use", 0, rules), Row(15, "Moderated", 1118);
  FieldAddOne(17, 16, 50, b.moderator, Mask('$', 50)), Row(16, "Moderator", 1119);
  FieldAddToggles(17, 17, b.baseType, "none|msg|squish|jam", 0, rules), Row(17, "Fido base", 1120);
  FieldAddLongOne(17, 18, 79, 60, b.path, PathMask(79), BasePathCheck(b.baseType)), Row(18, "Fido path", 1121);
  FieldAddOne(17, 19, 5, b.age, "%%%%%"), Row(19, "Fido age", 1122);
  FieldAddOne(17, 20, 5, b.limit, "%%%%%"), Row(20, "Fido limit", 1123);
  FieldAddToggles(17, 21, b.decode, "no|on import", 0, rules), Row(21, "Decode files", 1127);
  FieldAddLongOne(17, 22, 79, 60, b.files, PathMask(79), PathCase), Row(22, "Files path", 1128);
  // Applied before the first draw so the fields start enabled or disabled as the values read
  // require.
  ApplyRules(b);
  FormDraw();
}

// A number of the field's range, or the configured default (a typed 99999 never wraps).
void ReadKeep(std::string& text, uint32_t defaultOffset) {
  int64_t n = 0;
  // Text that is not a number in 0 to 65535 takes the configured default; ShowNumber writes the
  // value back into the text for StoreWord to parse.
  if (!ReadNumber(text, 0, 65535, n)) n = Config().record.Word(defaultOffset);
  ShowNumber(text, n);
}

void AfterRun(AreaBuffer& b) {
  // The files path is trimmed on both sides, the other texts only on the right.
  for (std::string* s : {&b.fido, &b.usenet, &b.comment, &b.custom, &b.path, &b.moderator}) *s = TrimRight(*s);
  b.files = Trim(b.files);
  ReadKeep(b.age, cfg::DefaultKeepDays);
  ReadKeep(b.limit, cfg::DefaultKeepNumber);
}

// Writes into the record only what differs, so bytes of fields left alone stay as read.
void StoreText(AreaRecord& rec, TextField f, const std::string& value) {
  if (TrimRight(value) != TrimRight(rec.Text(f))) rec.SetText(f, TrimRight(value));
}
void StoreByte(AreaRecord& rec, uint32_t offset, uint8_t value) {
  if (rec.Byte(offset) != value) rec.SetByte(offset, value);
}
void StoreWord(AreaRecord& rec, uint32_t offset, const std::string& text) {
  // After ReadKeep the text holds a number in 0 to 65535, so stoi and the cast keep its value.
  const uint16_t value = uint16_t(std::stoi(Trim(text)));
  if (rec.Word(offset) != value) rec.SetWord(offset, value);
}

void Store(const AreaBuffer& b, AreaRecord& rec) {
  StoreText(rec, area::FidoName, b.fido);
  StoreText(rec, area::UsenetName, b.usenet);
  StoreText(rec, area::Comment, b.comment);
  StoreText(rec, area::CustomOrigin, b.custom);
  StoreText(rec, area::Moderator, b.moderator);
  StoreText(rec, area::FidoPath, b.path);
  StoreText(rec, area::FilesPath, b.files);
  StoreWord(rec, area::FidoAge, b.age);
  StoreWord(rec, area::FidoLimit, b.limit);
  StoreByte(rec, area::AreaType, b.type);
  StoreByte(rec, area::AllowPassive, b.allowPassive);
  StoreByte(rec, area::Passive, b.passive);
  StoreByte(rec, area::Moderated, b.moderated);
  StoreByte(rec, area::FidoBaseType, b.baseType);
  StoreByte(rec, area::DecodeFiles, b.decode);
  StoreByte(rec, area::OriginChoice, b.originChoice);
  StoreByte(rec, area::OriginAka, b.originAka);
  // The SEEN-BY set and the groups follow the same rule: written only when they differ.
  if (rec.SeenByAkas() != b.seenBy) rec.SetSeenByAkas(b.seenBy);
  if (rec.Dword(area::Groups) != b.groups) rec.SetDword(area::Groups, b.groups);
}

// Another area in use with this name; 0 when none (or the name is this area's own).
uint16_t OtherArea(uint16_t (*lookup)(std::string_view), const std::string& name, uint16_t self) {
  const uint16_t n = lookup(name);
  // kNilRecord from the lookup means no area uses the name.
  return n == kNilRecord || n == self ? 0 : n;
}

struct Texts {
  const char* fidoTaken;
  const char* usenetTaken;
  const char* noName;
};
// The edit and create texts differ in wording only.
constexpr Texts kEditTexts{"New Fido areaname already exists!", "New Usenet areaname already exists!", "No Area Name defined !"};
constexpr Texts kCreateTexts{"Duplicate Fido Area Name!", "Duplicate Usenet Area Name!", "No Area Name defined!"};

// A base that is another area's or a mail directory, or a place that is no base. Only a path,
// base type or area type that changed is checked (a new area's is).
std::string BaseProblem(const AreaBuffer& b) {
  const AreaRecord& old = b.rec;
  // A deleted record is treated as new, since AreaCreate keeps its record marked deleted until it
  // is saved, so its base is always checked.
  if (!old.Byte(area::Deleted) && b.baseType == old.Byte(area::FidoBaseType) && b.type == old.Byte(area::AreaType) &&
      TrimRight(b.path) == TrimRight(old.Text(area::FidoPath)))
    return {};
  // The check gets a copy holding the edited type, Fido name and path; every other byte is the
  // record as read.
  AreaRecord now = old;
  now.SetByte(area::FidoBaseType, b.baseType);
  now.SetByte(area::AreaType, b.type);
  now.SetText(area::FidoName, b.fido);
  now.SetText(area::FidoPath, TrimRight(b.path));
  const std::string why = AreaBaseRefusal(SystemBaseOwners(), now, b.nr);
  return why.empty() ? why : "Fido path refused: " + why;
}

// The first rule the area breaks. Only names that changed are looked up (a new area's are).
std::string Problem(const AreaBuffer& b, const Texts& texts) {
  std::string problem;
  // The name lookups need this index table, which is freed again before the other checks.
  ReadAreaBaseIndexTable();
  // AfterRun has already right-trimmed b.fido, so it is compared with the stored name trimmed the
  // same way.
  if (b.fido != TrimRight(b.rec.Text(area::FidoName)) || b.rec.Byte(area::Deleted))
    if (OtherArea(AreaByFidoName, b.fido, b.nr)) problem = texts.fidoTaken;
  if (problem.empty() && (b.usenet != TrimRight(b.rec.Text(area::UsenetName)) || b.rec.Byte(area::Deleted)))
    if (OtherArea(AreaByUsenetName, b.usenet, b.nr)) problem = texts.usenetTaken;
  FreeAreaIndex();
  // Taken names are checked first, then a missing Fido name, no groups and the base path; only the
  // first problem found is shown.
  if (problem.empty() && Trim(b.fido).empty()) problem = texts.noName;
  if (problem.empty() && b.groups == 0) problem = "Area is in NO groups!";
  if (problem.empty()) problem = BaseProblem(b);
  return problem;
}

// Shown on two lines when it names two bases.
void ShowProblem(const std::string& problem) {
  // E.g. "X is also Y" is logged, then shown as "X" over "is also Y"; split + 1 drops the space.
  const size_t split = problem.find(" is also ");
  if (split == std::string::npos) return MessageShow(problem);
  LogTimed("[AreaEdit] " + problem);
  MessageShowTwo(problem.substr(0, split), problem.substr(split + 1));
}

// The double box the form sits in; the screen under it comes back when it goes.
class FormBox {
 public:
  // Saves the screen under the box before drawing it; the destructor restores it on every way out
  // of the editor.
  FormBox() {
    AreaSave(1, 2, 78, 22);
    BoxOpen(role::kFrameActive, frame::kDouble, 1, 2, 78, 22);
  }
  ~FormBox() { AreaRestore(); }
};

bool SaveWanted(int& choice) {
  choice = MenuYesNo(6, 15, "Save changes?");
  return choice == kMenuFirst;
}

}  // namespace

bool AreaEdit(uint16_t nr) {
  AreaBuffer b(nr);
  FormBox box;
  DefineFields(b);
  // Any area type other than net opens the form on the Subscribers field.
  if (b.type != 1) FormStartAt(kSubscribers);
  for (;;) {
    FormRun();
    AfterRun(b);
    const std::string problem = Problem(b, kEditTexts);
    if (problem.empty()) break;
    ShowProblem(problem);
  }
  AreaRecord rec = b.rec;
  Store(b, rec);
  // Written only when some byte differs, so an area left unchanged is not rewritten.
  if (!std::ranges::equal(rec.Span(), b.rec.Span())) AreaWrite(nr, rec);
  // Compared with the record as read, not with what the database holds now.
  return rec.Text(area::FidoName) != b.rec.Text(area::FidoName) ||
         rec.Text(area::UsenetName) != b.rec.Text(area::UsenetName) || rec.Dword(area::Groups) != b.rec.Dword(area::Groups);
}

uint16_t AreaCreate(GroupSet groups) {
  AreaRecord fresh = NewAreaRecord(Config().record);
  fresh.SetDword(area::Groups, groups);
  // Marked deleted so Problem and BaseProblem check everything in it as new; the mark is cleared
  // only when the area is saved.
  fresh.SetByte(area::Deleted, 1);
  const uint16_t nr = AreaAppend(fresh);
  if (nr == kNilRecord) {
    MessageShow("The area base is full (" + std::to_string(kMaxRecords) + " areas); no area was created");
    return 0;
  }
  AreaBuffer b(nr);
  FormBox box;
  // The help bar text is swapped for the form and put back on both ways out of the loop below.
  const std::string savedBar = KeyHelpStandard().form;
  KeyHelpStandard().form = " ^Esc end edit  ^\x18\x19 select field  ^Enter edit field";
  DefineFields(b);
  uint16_t result = 0;
  for (;;) {
    // F10 runs the form again instead of going on to the save question.
    do FormRun();
    while (KeyCurrentCode() == key::kF10);
    AfterRun(b);
    int choice = 0;
    if (!SaveWanted(choice)) {
      // Esc on the save question returns to the form; No deletes the appended record, and 0 is
      // returned.
      if (choice == kMenuEsc) continue;
      AreaDelete(nr, nullptr);
      break;
    }
    // AreaRestore closes the wait box before any problem message is shown.
    WaitBoxOpen("Saving, please wait...");
    const std::string problem = Problem(b, kCreateTexts);
    AreaRestore();
    if (!problem.empty()) {
      ShowProblem(problem);
      continue;
    }
    AreaRecord rec = b.rec;
    Store(b, rec);
    rec.SetByte(area::Deleted, 0);
    // result stays 0 when the write fails.
    if (AreaWrite(nr, rec)) result = nr;
    break;
  }
  KeyHelpStandard().form = savedBar;
  return result;
}

}  // namespace korv::confedit
