// Private mail options, Logfile settings and Administrator settings.
#include <string>

#include "confedit/screen_fields.h"
#include "confedit/screens.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "ui/fieldcheck.h"
#include "ui/form.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

using namespace cfg;

// Shown in empty search entries. It never reaches the record, because the loop after FormRun
// blanks it.
constexpr char kNotUsed[] = "<not used>";

// Redraws the field after changing its state so the change shows at once.
void SetEnabled(int field, bool on) {
  if (on) FieldEnable(field);
  else FieldDisable(field);
  FieldDraw(field);
}

// Labels for log switches 1..16, indexed by switch number minus one.
const char* const kLogSwitchLabels[16] = {
    "Tossing .X and .D files",   "Extracting Fido archives",  "Tossing Fido .PKT files",    "Address translation F->U",
    "New newsgroup names check", "Incomplete .X address fix", "Copied headers F->U",        "Illegal copy headers",
    "Area/newsfix processing",   "Applied mapping statements", "Importing of netmail",      "Read-only denied postings",
    "Each echomail from a .PKT", "Created UUCP jobs",          "Created SMTP jobs",         "Exported netmail"};

}  // namespace

void PrivateMailScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(13, 3, 64, 19, 15, 33);
  const int c = w.FieldColumn();
  // These are references into s's buffers, so switching reads the toggles' current values while
  // the form runs.
  uint8_t& type = s.Byte(PrivateMailType);
  uint8_t& decode = s.Byte(PrivateDecodeFiles);
  // Fields count in the order they are added here: 2 is the mail path, 3 the decode toggle and 4
  // the files path. The files path needs both a mail type and decoding.
  auto switching = [&] {
    SetEnabled(2, type != 0);
    SetEnabled(3, type != 0);
    SetEnabled(4, type != 0 && decode != 0);
  };
  w.Label(4, "Private mail type");
  FieldAddToggles(c, 4, type, "none|msg|squish|jam", 0, switching);
  FieldHelpSet(0, 1600);
  w.Label(5, "Private mail path");
  FieldAddLongOne(c, 5, 79, 42, s.Text(PrivateMailPath), PathMask(79), BasePathCheck(type));
  FieldHelpSet(0, 1601);
  w.Label(6, "Decode files");
  FieldAddToggles(c, 6, decode, "no|on import", 0, switching);
  FieldHelpSet(0, 1604);
  w.Label(7, "Files path");
  FieldAddLongOne(c, 7, 79, 42, s.Text(PrivateFilesPath), PathMask(79), DirectoryCheck);
  FieldHelpSet(0, 1605);
  WriteAt(15, 9, "Search for");
  WriteAt(63, 9, "In");
  // Pointers to the ten search buffers, kept so the placeholders can be blanked after the form
  // closes.
  std::string* texts[10];
  for (int i = 1; i <= 10; ++i) {
    std::string& text = s.Text(PrivateSearchText(i));
    texts[i - 1] = &text;
    // Padding to the buffer's own size keeps the field width unchanged.
    if (Trim(text).empty()) text = Padded(kNotUsed, text.size());
    FieldAddLongOne(15, 9 + i, 72, 47, text, Mask('@', 72));
    FieldHelpSet(0, 1602);
    uint8_t& field = s.Byte(PrivateSearchField(i));
    FieldAddToggles(63, 9 + i, field, "from|to|subj", 0);
    FieldHelpSet(0, 1603);
  }
  // Runs once before the form so the enabled fields match the stored toggles from the start.
  switching();
  FormRun();
  // "<not used>" is only how an empty entry is shown (upper-cased by the mask once edited)
  for (std::string* text : texts)
    if (Trim(*text) == "<NOT USED>" || Trim(*text) == kNotUsed) *text = Padded("", text->size());
  // Stored only after the placeholders are blanked, so none of them reaches the record.
  s.Store();
}

void LogfileSettingsScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(25, 3, 37, 20, 27, 54);
  uint8_t& debug = s.Byte(LogDebugAll);
  auto switching = [&debug] {
    // Fields 2..17 are the sixteen switches, and all of them are disabled while debug is on.
    for (int f = 2; f <= 17; ++f) SetEnabled(f, debug == 0);
  };
  w.Label(4, "Debug (=all to YES)");
  FieldAddToggles(54, 4, debug, "no|yes", 0, switching);
  FieldHelpSet(0, 4210);
  for (int i = 1; i <= 16; ++i) {
    w.Label(5 + i, kLogSwitchLabels[i - 1]);
    FieldAddToggles(54, 5 + i, s.Byte(LogSwitch(i)), "no|yes", 0);
    // Help topics run 4211..4226 for switches 1..16, after debug's 4210.
    FieldHelpSet(0, uint16_t(4210 + i));
  }
  switching();
  FormRun();
  s.Store();
}

void AdministratorScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(20, 4, 55, 14, 22, 37);
  const int c = w.FieldColumn();
  WriteAt(22, 5, "Administrator Settings");
  uint8_t& type = s.Byte(AdminAddressType);
  const FtnAddress before = GetAddress(rec.Span(), AdminFidoAddress);
  // Padded to the field width, so an unchanged field compares equal and the address is not
  // rewritten.
  const std::string beforeText = Padded(FtnAddrToStr(before), 48);
  std::string address = beforeText;
  auto switching = [&type] {
    // Fido (1) enables the username and the Fido address, uucp (2) enables the e-mail address, and
    // any type other than disable enables the send-log toggle.
    SetEnabled(2, type == 1);
    SetEnabled(3, type == 1);
    SetEnabled(4, type == 2);
    SetEnabled(5, type != 0);
  };
  w.Label(7, "Address type");
  FieldAddToggles(c, 7, type, "disable|fido|uucp", 0, switching);
  FieldHelpSet(0, 4400);
  w.Label(9, "Fido username");
  FieldAddOne(c, 9, 36, s.Text(AdminFidoName), Mask('$', 36));
  FieldHelpSet(0, 4401);
  w.Label(10, "Fido address");
  FieldAddLongOne(c, 10, 48, 36, address, Mask('$', 48), FieldCheckAddress("Fido address"));
  FieldHelpSet(0, 4402);
  w.Label(12, "E-mail address");
  FieldAddLongOne(c, 12, 255, 36, s.Text(AdminEmail), Mask('$', 255));
  FieldHelpSet(0, 4403);
  w.Label(14, "Send log?");
  FieldAddToggles(c, 14, s.Byte(AdminSendLog), "no|yes", 0);
  FieldHelpSet(0, 4404);
  WriteAt(22, 16, "(more to come in future releases)");
  switching();
  FormRun();
  s.Store();
  // The address is written after Store, and only when its text changed.
  if (address != beforeText) PutAddress(rec.Span(), AdminFidoAddress, FtnStrToAddr(Trim(address)));
}

}  // namespace korv::confedit
