/*
 * Applies one change, chosen from a menu, to every tagged area. Each change is an AreaChange that
 * edits a copy of a record in place. Update first runs it over every tagged area only to count the
 * records it would really alter, asks the sysop to agree to that count, then reads each area again
 * and writes only the altered records, calling the optional BeforeWrite hook with the old record
 * first. The dialogs that collect the new value run before Update. Only the base type change
 * passes a hook, to delete base files when the sysop asked for that.
 */
#include "confedit/area_global.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "confedit/area_delete.h"
#include "confedit/area_edit_dialogs.h"
#include "confedit/area_edit_form.h"
#include "confedit/screen_fields.h"
#include "core/text.h"
#include "platform/hostpath.h"
#include "tdb/basetype.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/fieldcheck.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

using Areas = std::vector<uint16_t>;
// Changes one area in place; false when it is to stay as it was (not written).
using AreaChange = std::function<bool(AreaRecord&)>;
// Runs for an area about to be written, with its record as it was.
using BeforeWrite = std::function<void(uint16_t nr, const AreaRecord& old)>;

// The record after the change; nullopt when the change leaves it as it was.
std::optional<AreaRecord> Changed(const AreaRecord& rec, const AreaChange& change) {
  AreaRecord now = rec;
  // A change that returns false, or whose bytes equal the old ones, yields nullopt, e.g. setting
  // type 0 (Echomail) on an echo area counts as no change.
  if (!change(now) || std::ranges::equal(now.Span(), rec.Span())) return std::nullopt;
  return now;
}

uint32_t CountChanged(const Areas& areas, const AreaChange& change) {
  uint32_t n = 0;
  AreaRecord rec;
  // An unreadable record adds nothing; the bool adds 0 or 1.
  for (uint16_t nr : areas) n += AreaRead(nr, rec) && Changed(rec, change);
  return n;
}

// The sysop sees how many tagged areas a change alters and agrees before anything is written.
bool Agreed(uint32_t changing, size_t tagged) {
  const std::string of = std::to_string(changing) + " of the " + std::to_string(tagged) + " tagged areas";
  if (changing == 0) {
    MessageShow("None of the " + std::to_string(tagged) + " tagged areas would change");
    return false;
  }
  return MenuYesNo(20, 10, "Change " + of + "?") == kMenuFirst;
}

// Writes the change into every tagged area it alters, once the sysop agreed; how many changed.
uint32_t Update(const Areas& areas, std::string_view waitText, const AreaChange& change, const BeforeWrite& before = {}) {
  // Counting and writing each read the records afresh; the count shown comes from the first pass.
  if (!Agreed(CountChanged(areas, change), areas.size())) return 0;
  if (!waitText.empty()) WaitBoxOpen(waitText);
  uint32_t written = 0;
  AreaRecord rec;
  for (uint16_t nr : areas) {
    if (!AreaRead(nr, rec)) continue;
    const std::optional<AreaRecord> now = Changed(rec, change);
    if (!now) continue;
    if (before) before(nr, rec);
    // A failed write adds 0, so the result counts only records written.
    written += AreaWrite(nr, *now);
  }
  if (!waitText.empty()) AreaRestore();
  return written;
}

// A menu of entries; the entry chosen from 0, or -1 on Esc.
int Choose(int column, int row, std::string_view title, uint16_t topic, std::initializer_list<std::string> entries) {
  MenuCreate(column, row, title);
  MenuHelpSet(topic);
  for (const std::string& e : entries) MenuAdd(e);
  MenuOpen();
  const int result = MenuRun();
  MenuClose();
  // Esc gives -1; otherwise the entry offset from kMenuFirst, e.g. the third entry gives 2.
  return result == kMenuEsc ? -1 : result - kMenuFirst;
}

void ChangeAreaType(const Areas& areas) {
  const int type = Choose(3, 3, "Select a new area type for the selected areas", 4201, {"Echomail", "Netmail", "Local"});
  if (type < 0) return;
  Update(areas, "Updating Area Records with new area type", [type](AreaRecord& r) {
    r.SetByte(area::AreaType, uint8_t(type));
    return true;
  });
}

int SwapChoice() {
  MenuCreate(30, 7, "Swap AKAs in SEEN-BY list?");
  MenuHelpSet(4209);
  for (const char* e : {"Yes", "No", "Back to the area list", "More information (F1)"}) MenuAdd(e);
  MenuOpen();
  int result = MenuRun();
  while (result == kMenuFirst + 3) HelpShow(4209), result = MenuRun();
  MenuClose();
  return result;
}

void ChangeOriginAka(const Areas& areas) {
  ListCreate(3, 3, 39, ScreenRows() - 4, kListTopLeft, "Select a new Origin AKA", 4202);
  for (int k = 1; k <= kAkaSetAkas; ++k) ListAdd(AkaText(k), uint16_t(k), kListLast);
  ListSort();
  const uint16_t aka = ListRun(true, {});
  const bool chosen = KeyCurrentCode() == key::kEnter && aka >= 1 && aka <= kAkaSetAkas;
  ListClose();
  if (!chosen) return;
  const int swap = SwapChoice();
  // Back and Esc leave every area as it was.
  if (swap != kMenuFirst && swap != kMenuFirst + 1) return;
  Update(areas, "Updating area records with new Origin AKA", [aka, swap](AreaRecord& r) {
    AkaSet set = r.SeenByAkas();
    // Yes swaps each area's old origin AKA for the new one in its SEEN-BY; No only adds the new
    // one. E.g. origin 3, SEEN-BY {3,5}, new AKA 7: Yes gives {5,7}, No gives {3,5,7}.
    if (swap == kMenuFirst) AkaSetRemove(set, r.Byte(area::OriginAka));
    AkaSetAdd(set, aka);
    r.SetByte(area::OriginAka, uint8_t(aka));
    r.SetSeenByAkas(set);
    return true;
  });
}

void ChangeSeenBy(const Areas& areas) {
  AreaRecord first;
  // The editor starts from the first tagged area's set; AreaGlobalChanges never calls this with no
  // areas.
  AreaRead(areas.front(), first);
  AkaSet set = first.SeenByAkas();
  SeenByDialog(set);
  MenuCreate(15, kMenuCentred, "Are you sure?");
  MenuAdd("Yes, replace SEEN-BY list for all selected areas");
  MenuAdd("No");
  MenuOpen();
  const int sure = MenuRun();
  MenuClose();
  if (sure != kMenuFirst) return;
  Update(areas, "Updating area records with new SEEN-BY list", [&set](AreaRecord& r) {
    r.SetSeenByAkas(set);
    return true;
  });
}

// A one-field dialog in a double box; false when it was left with Esc.
bool AskText(int column, int row, int width, int height, std::string_view prompt, int fieldColumn, int fieldRow,
             std::string& text, std::string_view mask, uint16_t topic) {
  // The calling form is pushed aside while the dialog defines its own single field, then popped
  // back.
  FormPush();
  AreaSave(column, row, width, height);
  BoxOpen(role::kFrameActive, frame::kDouble, column, row, width, height);
  WriteAt(column + 2, row + 1, prompt);
  FormClear();
  // The field width is the text's length, so the caller's padding sets it.
  FieldDefineOne(1, fieldColumn, fieldRow, int(text.size()), 1, 1, text, mask);
  FieldHelpSet(1, topic);
  FieldEditCurrentTyped({});
  const bool accepted = KeyCurrentCode() != key::kEsc;
  AreaRestore();
  FormPop();
  return accepted;
}

void ChangeCustomOrigin(const Areas& areas) {
  // 61 spaces give a 61-character field.
  std::string text(61, ' ');
  if (!AskText(10, 10, 65, 6, "Enter a new custom origin line for the selected areas:", 13, 12, text, std::string(61, '$'), 4203)) return;
  const std::string origin = TrimRight(text);
  Update(areas, "Updating Area Records with new custom origin", [&origin](AreaRecord& r) {
    r.SetText(area::CustomOrigin, origin);
    return true;
  });
}

void ChangeDefaultOrigin(const Areas& areas) {
  const int choice = Choose(3, 3, "Select a new origin line for the selected areas", 4204, {OriginText(0), OriginText(1), OriginText(2)});
  if (choice < 0) return;
  Update(areas, "", [choice](AreaRecord& r) {
    r.SetByte(area::OriginChoice, uint8_t(choice));
    return true;
  });
}

struct KeepDialog {
  int column, width;
  const char* prompt;
  int fieldColumn;
  uint32_t defaultOffset, areaOffset;
  uint16_t topic;
  const char* waitText;
};
constexpr KeepDialog kAge{15, 55, "Enter an expire age for the selected areas:", 62, cfg::DefaultKeepDays, area::FidoAge, 4205,
                          "Updating Area Records with new expire days"};
constexpr KeepDialog kLimit{10, 63, "Enter maximum message number for the selected areas :", 66, cfg::DefaultKeepNumber,
                            area::FidoLimit, 4206, "Updating Area Records with new maximum messages"};

void ChangeKeep(const Areas& areas, const KeepDialog& d) {
  // The field starts with the configured default.
  std::string text = Padded(std::to_string(Config().record.Word(d.defaultOffset)), 5);
  const bool accepted = AskText(d.column, 10, d.width, 3, d.prompt, d.fieldColumn, 11, text, "%%%%%", d.topic);
  int64_t n = 0;
  // Text that is not a number in 0 to 65535 shows an error and changes nothing.
  if (!NumberRead(TrimRight(text), 0, 65535, n)) return MessageShow("Invalid entry !");
  if (!accepted) return;
  Update(areas, d.waitText, [&d, n](AreaRecord& r) {
    r.SetWord(d.areaOffset, uint16_t(n));
    return true;
  });
}

// The path rule of the area form for a new base type: a *.MSG path names a directory and ends
// in a separator, a Squish or JAM path names the base files and does not.
std::string PathForType(std::string path, BaseType type) {
  path = TrimRight(path);
  if (path.empty()) return path;
  if (type == BaseType::Msg) return WithTrailingSeparator(path);
  // Only one trailing separator goes, and a path of one character keeps it; e.g. "C:\MAIL\AREA\"
  // becomes "C:\MAIL\AREA" for Squish.
  if ((type == BaseType::Squish || type == BaseType::Jam) && path.size() > 1 && EndsWithSeparator(path)) path.pop_back();
  return path;
}

void ChangeBaseType(const Areas& areas) {
  const int type = Choose(3, 3, "Select a new message base type for the selected areas", 4207, {"None", "Fido *.MSG", "Squish", "Jam"});
  if (type < 0) return;
  std::optional<BaseFileGuard> guard;
  const BaseType base = BaseTypeOf(uint8_t(type));
  // Files are deleted only when the new type is none and the sysop agrees.
  if (base == BaseType::None && AskDeleteFiles()) guard.emplace();
  DeleteProblems problems;
  const auto deleteFiles = [&](uint16_t nr, const AreaRecord& old) {
    // Each area's deletion problems are collected and shown together after all areas are done.
    if (guard) problems.Add(guard->Delete(nr, old, BaseFileSet::TypeChange));
  };
  Update(areas, "Updating Area Records with new area type", [base](AreaRecord& r) {
    r.SetByte(area::FidoBaseType, StoredBaseType(base));
    const std::string path = PathForType(r.Text(area::FidoPath), base);
    // The path is rewritten only when the new form fits the field; otherwise the old path stays
    // while the base type still changes.
    if (path != TrimRight(r.Text(area::FidoPath)) && path.size() <= area::FidoPath.max) r.SetText(area::FidoPath, path);
    return true;
  }, deleteFiles);
  problems.Show();
}

void ChangeDirectories(const Areas& areas) {
  std::string search(79, ' '), replace(79, ' ');
  FormPush();
  AreaSave(15, 10, 54, 6);
  BoxOpen(role::kFrameActive, frame::kDouble, 15, 10, 54, 6);
  WriteAt(17, 11, "Enter the directory to search for   : ");
  WriteAt(17, 13, "Enter the directory to replace with : ");
  FormClear();
  FieldDefineLongOne(1, 17, 12, 79, 50, 2, 2, search, std::string(79, '$'));
  FieldHelpSet(1, 4208);
  FieldDefineLongOne(2, 17, 14, 79, 50, 1, 1, replace, std::string(79, '$'));
  FieldHelpSet(2, 4208);
  FormRun();
  AreaRestore();
  FormPop();
  search = TrimRight(search);
  replace = TrimRight(replace);
  // A host path is compared and replaced as typed; a DOS path keeps the upper-case rule.
  for (std::string* s : {&search, &replace})
    if (IsDosForm(*s)) *s = UpperText(*s);
  if (search.empty() || replace.empty()) return MessageShow("You cannot search and replace nothing!");
  const uint32_t changed = Update(areas, "Updating Area Records with new area path", [&](AreaRecord& r) {
    const std::string path = r.Text(area::FidoPath);
    // Prefix match: an area whose path does not start with search stays as it was. E.g. search
    // "C:\OLD" and replace "D:\NEW" turn "C:\OLD\ECHO" into "D:\NEW\ECHO", cut to the field's
    // length.
    if (path.compare(0, search.size(), search) != 0) return false;
    r.SetText(area::FidoPath, (replace + path.substr(search.size())).substr(0, area::FidoPath.max));
    return true;
  });
  // Nothing is shown when no area changed.
  if (changed) MessageShow(std::to_string(changed) + (changed == 1 ? " area" : " areas") + " changed");
}

}  // namespace

void AreaGlobalChanges(const std::vector<uint16_t>& areas) {
  // The menu is not opened when no area is tagged.
  if (areas.empty())
    return MessageShowTwo("To use the global option, you have to tag at least one area!", "(use F5, F6 and F7 for tagging)");
  const int choice =
      Choose(3, 3, "Area global changes", 4200,
             {"Change area type", "Change area origin AKA", "Change SEEN-BY list", "Change custom origin line",
              "Change default origin line", "Change message base age", "Change message base limits",
              "Change message base type", "Change message base directories"});
  switch (choice) {
    case 0: return ChangeAreaType(areas);
    case 1: return ChangeOriginAka(areas);
    case 2: return ChangeSeenBy(areas);
    case 3: return ChangeCustomOrigin(areas);
    case 4: return ChangeDefaultOrigin(areas);
    case 5: return ChangeKeep(areas, kAge);
    case 6: return ChangeKeep(areas, kLimit);
    case 7: return ChangeBaseType(areas);
    case 8: return ChangeDirectories(areas);
    default: return;
  }
}

}  // namespace korv::confedit
