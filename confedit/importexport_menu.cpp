/*
 * Drives the import and export menu. Each item asks for a file name, and imports that create areas
 * also ask for a group set; then the matching import or export runs with a view that shows its
 * progress. Imports report through ImportView's virtual calls. BoxView shows messages in boxes and
 * status on the bottom row, WaitBoxView also replaces the please-wait box text, and ResultListView
 * collects lines into a scrolling list. An export given a file name writes without any dialog and
 * reports on the console instead.
 */
#include "confedit/importexport_menu.h"

#include <cstdio>
#include <optional>
#include <string>

#include "confedit/area_export.h"
#include "confedit/area_import.h"
#include "confedit/groupset_edit.h"
#include "confedit/screen_fields.h"
#include "core/text.h"
#include "platform/cp437.h"
#include "platform/hostfile.h"
#include "tdb/config.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

// The name typed, trailing blanks removed; empty on Esc. An import's file must exist.
std::optional<std::string> FileNameDialog(bool import, const std::string& defaultName) {
  return AskFileName({import ? "Filename and path of file to import" : "Filename and path of file to export",
                      defaultName, import, false, 1501});
}

// The groups the new areas join; nullopt when the dialog was left without one (the import is
// cancelled then).
std::optional<GroupSet> ChooseGroups(uint32_t startField, const char* emptyText) {
  // The dialog starts from the configured default groups, masked to the valid group bits; clearing
  // every group cancels the import after a message.
  GroupSet set = Config().record.Dword(startField) & kAllGroups;
  GroupSetEdit(set, "Add areas to these groups", emptyText, 1502, 1503);
  if (set != 0) return set;
  MessageShow("Areas must be in at least 1 group!");
  return std::nullopt;
}

bool EscPressed() {
  // Every waiting key is read, so keys typed during an import are used up; any Esc among them
  // cancels.
  while (KeyWaiting())
    if (KeyRead() == key::kEsc) return true;
  return false;
}

// Messages in boxes, progress on the bottom row.
class BoxView : public ImportView {
 public:
  void Line(std::string_view text, bool) override { MessageShow(text); }
  void Message(std::string_view text) override { MessageShow(text); }
  void Summary(std::string_view text) override {
    // Without a screen the summary is shown as a message. Otherwise it stays in a box until a key
    // is pressed, and then the screen area and key help are restored.
    if (ScreenHeadless()) return MessageShow(text);  // the text reaches the log
    KeyHelpSave();
    KeyHelpShow(" Press any key to continue");
    WaitBoxOpen(text);
    KeyRead();
    AreaRestore();
    KeyHelpRestore();
  }
  void Status(std::string_view text) override {
    // The text is cut and padded to the screen width, so a shorter status fully overwrites a
    // longer one.
    std::string row(text.substr(0, size_t(ScreenColumns())));
    row.resize(size_t(ScreenColumns()), ' ');
    WriteAtColour(1, ScreenRows(), role::kHelpBarText, row);
  }
  bool Cancelled() override { return EscPressed(); }
};

// An import under the please-wait box, whose text it may change.
class WaitBoxView : public BoxView {
 public:
  void WaitText(std::string_view text) override {
    AreaRestore();
    WaitBoxOpen(text);
  }
};

// The AREAS.BBS import's scrolling result list; highlighted lines are information rows.
class ResultListView : public BoxView {
 public:
  explicit ResultListView(const std::string& file) {
    ListCreate(2, 3, ScreenColumns() - 5, ScreenRows() - 4, kListTopLeft, "Import " + file + " results", 1504);
  }
  ~ResultListView() override { ListClose(); }
  void Line(std::string_view text, bool highlight) override {
    // Plain lines take keys from 1 and highlighted ones from kListInfoKeys up, which keeps the two
    // ranges apart; a line beyond its range is dropped.
    if (highlight && info_ < kListNone - 1) ListAdd(text, info_++, kListLast);
    else if (!highlight && plain_ < kListInfoKeys - 1) ListAdd(text, plain_++, kListLast);
  }
  void Scroll() {
    do ListRun(true, {});
    while (KeyCurrentCode() != key::kEsc && KeyCurrentCode() != key::kEnter);
  }

 private:
  uint16_t plain_ = 1;
  uint16_t info_ = kListInfoKeys;
};

// Please-wait box for the imports that show one.
template <typename Fn>
void WithWaitBox(const char* text, Fn fn) {
  // The box is opened before the view exists and removed after fn returns, so an import's WaitText
  // replaces this box rather than stacking on it.
  WaitBoxOpen(text);
  WaitBoxView view;
  fn(view);
  AreaRestore();
}

void RunAreasBbsImport() {
  auto name = FileNameDialog(true, "AREAS.BBS");
  if (!name) return;
  const std::optional<GroupSet> groups = ChooseGroups(cfg::FidoDefaultGroups, "<connect to NO Groups>");
  if (!groups) return;
  ResultListView view(*name);
  // The results list is scrolled only when the import reports success; it closes when view goes
  // out of scope.
  if (ImportAreasBbs(*name, *groups, view)) view.Scroll();
}

void RunNewsgroupsImport() {
  auto name = FileNameDialog(true, "WAFFLE\\USENET");
  if (!name) return;
  const std::optional<GroupSet> groups = ChooseGroups(cfg::UucpDefaultGroups, "<connect to NO groups>");
  if (!groups) return;
  BoxView view;
  ImportNewsgroups(*name, *groups, view);
}

void RunSquishImport() {
  auto name = FileNameDialog(true, "SQUISH.CFG");
  if (!name) return;
  const std::optional<GroupSet> groups = ChooseGroups(cfg::FidoDefaultGroups, "<Connect to No Groups>");
  if (!groups) return;
  WithWaitBox("Importing areas, please wait...", [&](BoxView& view) { ImportSquishConfig(*name, *groups, view); });
}

using SimpleImport = bool (*)(const std::string&, ImportView&);

// The systems, paths and feeds imports run without a wait box and report only through message
// boxes and the status row.
void RunSimpleImport(const char* defaultName, SimpleImport import) {
  auto name = FileNameDialog(true, defaultName);
  if (!name) return;
  BoxView view;
  import(*name, view);
}

void RunGechoImport(const char* defaultName, SimpleImport import, const char* waitText) {
  auto name = FileNameDialog(true, defaultName);
  if (!name) return;
  WithWaitBox(waitText, [&](BoxView& view) { import(*name, view); });
}

}  // namespace

void ImportExportRun(int item) {
  switch (item) {
    case 0: RunAreasBbsImport(); break;
    // Exports are called with an empty name, which makes RunExport ask for the file.
    case 1: ExportAreasBbs(""); break;
    case 2: RunGechoImport("GECHO\\NODEFILE.GE", ImportGechoNodes, "Importing node information..."); break;
    case 3: RunGechoImport("GECHO\\AREAFILE.GE", ImportGechoAreas, "Importing areas, please wait..."); break;
    case 4: RunNewsgroupsImport(); break;
    case 5: RunSimpleImport("WAFFLE\\SYSTEMS", ImportSystems); break;
    case 6: RunSimpleImport("WAFFLE\\PATHS", ImportPaths); break;
    case 7: RunSimpleImport("WAFFLE\\FEEDS", ImportFeeds); break;
    case 8: RunSquishImport(); break;
    case 9: ExportSquishConfig(""); break;
    default: break;
  }
}

namespace {

bool RunExport(ExportFormat format, const std::string& given, const char* defaultName, const char* label) {
  // A given name skips the dialog and the wait box and writes at once, reporting on the console.
  if (!given.empty()) {
    ConsoleWrite(std::string("Exporting ") + label + " (" + given + ")\n");
    if (WriteExport(format, given)) return true;
    ConsoleWrite("\xFE Cannot open file " + given + "\n");
    return false;
  }
  auto name = FileNameDialog(false, defaultName);
  if (!name) return false;
  WaitBoxOpen("Exporting areas, please wait...");
  const bool ok = WriteExport(format, *name);
  AreaRestore();
  if (!ok) MessageShow("Cannot open file " + *name);
  return ok;
}

}  // namespace

bool ExportAreasBbs(const std::string& name) { return RunExport(ExportFormat::AreasBbs, name, "AREAS.BBS", "AREAS.BBS"); }

bool ExportSquishConfig(const std::string& name) {
  return RunExport(ExportFormat::Squish, name, "SQUISH.CFG", "Squish Config");
}

}  // namespace korv::confedit
