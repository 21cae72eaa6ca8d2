// Gateway settings, with the gateway AKA picker, the header table and the conversion table.
#include <algorithm>
#include <string>

#include "confedit/screen_fields.h"
#include "confedit/screens.h"
#include "core/ftnaddress.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

using namespace cfg;

// The default table that F5 restores: its first 128 characters are copied into AsciiConversion,
// one for each character code from 128 upward.
constexpr char kAsciiDefault[] =
    "cueaaaaceeeiiiAAE*AooouuyOU****faioueN**?++**!<>***|++++++|+++++++++-++++++++-+++++++++++++"
    "*****abcdE***********=******=********";

// Padded to 48, the room of the gateway field.
std::string AkaText(const ConfigRecord& rec, int aka) {
  return Padded(FtnAddrToStr(GetAddress(rec.Span(), FidoAka(aka))), 48);
}

void GatewayAkaPicker(ConfigRecord& rec, std::string& shown) {
  // The AKAs are listed under keys equal to their numbers, 1 to kAkaCount, and the list starts on
  // the stored AKA after clamping.
  ListCreate(3, 3, 39, ScreenRows() - 4, kListTopLeft, "Select a Fidonet-UUCP Gateway AKA", 1023);
  for (int i = 1; i <= kAkaCount; ++i) ListAdd(FtnAddrToStr(GetAddress(rec.Span(), FidoAka(i))), uint16_t(i), kListLast);
  ListGoto(uint16_t(ClampAka(rec.Byte(GatewayAka))));
  uint16_t chosen = ListRun(true, {});
  // Only Enter on a valid AKA stores it; the shown text is rebuilt from the record in every case.
  if (KeyCurrentCode() == key::kEnter && chosen >= 1 && chosen <= kAkaCount) rec.SetByte(GatewayAka, uint8_t(chosen));
  ListClose();
  shown = AkaText(rec, ClampAka(rec.Byte(GatewayAka)));
}

std::string HeaderLine(const ConfigRecord& rec, int i) {
  static const char* kTargets[] = {"Don't copy", "Copy as kludge", "Copy as plain text"};
  uint8_t target = rec.Byte(CopyHeaderTarget(i));
  // A target outside 0..2 is shown as "?" instead of indexing past kTargets.
  return Padded(rec.Text(CopyHeaderName(i)), 15) + " " + (target < 3 ? kTargets[target] : "?");
}

void HeaderEntryDialog(ConfigRecord& rec, int i) {
  ScreenFields s(rec);
  FormPush();
  {
    // The window is scoped so that its destructor restores the screen before FormPop. Store then
    // writes only the name and the target if they changed.
    FormWindow w(20, 10, 32, 4, 22, 35);
    w.Label(11, "Header name");
    FieldAddOne(35, 11, 15, s.Text(CopyHeaderName(i)), Mask('$', 15));
    FieldHelpSet(0, 1039);
    w.Label(12, "Copy whereto");
    uint8_t& target = s.Byte(CopyHeaderTarget(i));
    // An out-of-range target is shown as "not". Because Store compares with the record, it is then
    // written as 0.
    if (target > 2) target = 0;
    FieldAddToggles(35, 12, target, "not|kludge|text", 0);
    FieldHelpSet(0, 1039);
    FormRun();
  }
  FormPop();
  s.Store();
}

void HeaderTableDialog(ConfigRecord& rec) {
  ListCreate(22, 3, 48, ScreenRows() - 4, kListTopLeft, "E-mail/news headers to copy netmail/echomail", 1039);
  for (int i = 1; i <= kCopyHeaderCount; ++i) ListAdd(HeaderLine(rec, i), uint16_t(i), kListLast);
  for (;;) {
    uint16_t i = ListRun(true, {});
    // The table stays open until a key other than Enter, or an entry outside 1..kCopyHeaderCount.
    // Each edit is stored before its line is redrawn.
    if (KeyCurrentCode() != key::kEnter || i < 1 || i > kCopyHeaderCount) break;
    HeaderEntryDialog(rec, i);
    ListTextSet(i, HeaderLine(rec, i));
  }
  ListClose();
}

void DrawCell(const ConfigRecord& rec, int top, int c, int r, bool current) {
  // Column c and row r give the code: c 2, r 5 is 128 + 32 + 5 = 165, whose byte is at
  // AsciiConversion + 37.
  const int code = 128 + 16 * c + r;
  std::string cell = std::string(1, char(code)) + " = " + char(rec.Byte(AsciiConversion + uint32_t(code - 128)));
  WriteAtColour(14 + 7 * c, top + 1 + r, current ? role::kMenuChosen : role::kWindow, cell);
}

bool RestoreDefaultConfirmed() {
  MenuCreate(21, kMenuCentred, "Are you sure?");
  MenuAdd("Yes, restore default conversion table");
  MenuAdd("No!");
  MenuOpen();
  int choice = MenuRun();
  MenuClose();
  return choice == kMenuFirst;
}

// Moves the cell cursor; false when the key ends the editor.
bool ConversionKey(ConfigRecord& rec, int& c, int& r) {
  const uint8_t k = KeyRead();
  const uint8_t ch = KeyCurrentChar();
  switch (k) {
    case key::kEsc:
    case key::kF10: return false;
    // The cursor is kept within 8 columns and 16 rows, the 128 codes from 128 upward.
    case key::kLeft: c = c > 0 ? c - 1 : c; break;
    case key::kRight: c = c < 7 ? c + 1 : c; break;
    case key::kUp: r = r > 0 ? r - 1 : r; break;
    case key::kDown: r = r < 15 ? r + 1 : r; break;
    case key::kF5:
      if (RestoreDefaultConfirmed())
        for (uint32_t i = 0; i < 128; ++i) rec.SetByte(AsciiConversion + i, uint8_t(kAsciiDefault[i]));
      break;
    // With key code 0 the typed character is used: only printable ASCII from 32 to 126 is stored
    // for the current cell, and anything else rings the bell.
    case 0:
      if (ch >= 32 && ch <= 126) rec.SetByte(AsciiConversion + uint32_t(16 * c + r), ch);
      else ScreenBell();
      break;
    default: ScreenBell();
  }
  return true;
}

void ConversionTableEditor(ConfigRecord& rec) {
  // The 18-row box sits around the middle of the screen: on 25 rows, top is 25 / 2 - 8 = 4.
  const int top = ScreenRows() / 2 - 8;
  KeyHelpSave();
  KeyHelpShow(KeyHelpStandard().form + "  ^F5~ Restore default");
  AreaSave(12, top, 58, 18);
  BoxOpen(role::kWindow, frame::kSingle, 12, top, 58, 18);
  int c = 0, r = 0;
  // The whole grid is redrawn before every key, so the highlight follows the cursor and a typed
  // character shows at once.
  do {
    for (int cc = 0; cc < 8; ++cc)
      for (int rr = 0; rr < 16; ++rr) DrawCell(rec, top, cc, rr, cc == c && rr == r);
  } while (ConversionKey(rec, c, r));
  AreaRestore();
  KeyHelpRestore();
}

}  // namespace

void GatewaySettingsScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(2, 3, 76, 21, 4, 27);
  const int c = w.FieldColumn();
  const std::string line(3, char(FrameChar(frame::kHorizontal)));
  WriteAt(c, 4, line + " Fido to UUCP ");
  WriteAt(c, 12, line + " UUCP to Fido ");
  WriteAt(c, 20, line + " Both directions ");
  auto toggle = [&](int row, const char* label, uint32_t off, const char* options, uint16_t help) {
    w.Label(row, label);
    FieldAddToggles(c, row, s.Byte(off), options, 0);
    FieldHelpSet(0, help);
  };
  std::string gateway = AkaText(rec, ClampAka(rec.Byte(GatewayAka)));
  // Shown clamped. Its check clamps again: "" or "x" gives 72, "5" gives 50, and the two-character
  // field cannot hold more than 99.
  std::string lineWrap = Padded(std::to_string(ClampLineWrap(rec.Byte(LineWrap))), 2);
  std::string separator(1, char(rec.Byte(NameSeparator)));
  std::string editHeaders = "<press enter to edit>", editTable = "<press enter to edit>";

  w.Label(5, "Gateway");
  // The picker stores the AKA itself and refreshes the shown text through the reference.
  FieldAddList(c, 5, gateway, [&] { GatewayAkaPicker(rec, gateway); });
  FieldHelpSet(0, 1023);
  w.Label(6, "Gateway User");
  FieldAddOne(c, 6, 36, s.Text(GatewayUserName), Mask('$', 36));
  FieldHelpSet(0, 1024);
  toggle(7, "Gateway TO", GatewayTo, "no|yes", 1025);
  toggle(8, "Kill gated netmail", KillGatedNetmail, "no|yes", 1029);
  toggle(9, "Allow headers", AllowHeaders, "no|yes", 1022);
  w.Label(10, "Line wrap");
  FieldAddCheckOne(c, 10, 2, lineWrap, "$$", [&rec](std::string& v) {
    int64_t n = 0;
    if (!ReadNumber(v, INT32_MIN, INT32_MAX, n)) n = 72;
    n = std::clamp(n, kLineWrapRule.low, kLineWrapRule.high);
    ShowNumber(v, n);
    rec.SetByte(LineWrap, uint8_t(n));
    return true;
  });
  FieldHelpSet(0, 1055);
  toggle(13, "FSC-35 kludges?", Fsc35Kludges, "no|yes", 1026);
  toggle(14, "Fido From:", FidoFromStyle, "e-mail address|full name", 1030);
  w.Label(15, "Copy headers");
  // The header and conversion editors write the record directly; their fields show only a prompt.
  FieldAddList(c, 15, editHeaders, [&rec] { HeaderTableDialog(rec); });
  FieldHelpSet(0, 1038);
  w.Label(16, "ASCII Conversion");
  FieldAddList(c, 16, editTable, [&rec] { ConversionTableEditor(rec); });
  FieldHelpSet(0, 3040);
  toggle(17, "Message-ID to MSGID", MessageIdToMsgid, "no|include", 3046);
  toggle(18, "Organization to Origin", OrganizationToOrigin, "no|yes|override", 3047);
  w.Label(21, "Name separator");
  FieldAddOne(c, 21, 1, separator, "$");
  FieldHelpSet(0, 1027);
  toggle(22, "Small addresses", SmallAddresses, "no|yes", 1028);
  FormRun();
  s.Store();
  // Written after Store through NameSeparatorOf, so a blank (including an untouched blank buffer)
  // is stored as "_".
  rec.SetByte(NameSeparator, NameSeparatorOf(separator[0]));
}

}  // namespace korv::confedit
