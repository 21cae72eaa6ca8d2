// Fido settings, Fido message bases and Fido compression programs.
#include <string>
#include <vector>

#include "confedit/groupset_edit.h"
#include "confedit/screen_fields.h"
#include "confedit/screens.h"
#include "ui/form.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

using namespace cfg;

// The length limits: unreadable gives the minimum, 0 or less means no limit, anything between
// 1 and the minimum is raised to it.
FieldCheck LengthCheck(ConfigRecord& rec, uint32_t offset, int32_t minimum) {
  // The check always accepts: the value is brought into range, shown again and written to the
  // record at once. With minimum 5000, "abc" gives 5000, -7 gives 0 (no limit), 300 is raised to
  // 5000, 0 stays 0 and 8000 stays 8000.
  return [&rec, offset, minimum](std::string& v) {
    int64_t n = 0;
    if (!ReadNumber(v, INT32_MIN, INT32_MAX, n)) n = minimum;
    if (n < 0) n = 0;
    if (n > 0 && n < minimum) n = minimum;
    ShowNumber(v, n);
    rec.SetLong(offset, int32_t(n));
    return true;
  };
}

// A toggle that enables the field after it when not 0, and its change notice.
FieldProcedure Switches(const uint8_t& value, std::initializer_list<int> fields) {
  std::vector<int> list(fields);
  // The procedure keeps a reference to the toggle's byte, so it reads the value current when it is
  // called; each listed field is enabled or disabled and then redrawn.
  return [&value, list] {
    for (int f : list) {
      if (value != 0) FieldEnable(f);
      else FieldDisable(f);
      FieldDraw(f);
    }
  };
}

}  // namespace

void FidoSettingsScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  // Row 2 on a 25-row screen, row 4 on taller ones.
  const int t = TallScreenRow(2, 4);
  FormWindow w(2, t, 76, 22, 4, 23);
  const int c = w.FieldColumn();
  // The mask takes the field's own maximum length. Directories pass DirectoryCheck; the rescan
  // files get no check.
  auto dir = [&](int n, const char* label, TextField f, char mask, uint16_t help, FieldCheck check) {
    w.Label(t + n, label);
    FieldAddLongOne(c, t + n, 79, 53, s.Text(f), Mask(mask, f.max), std::move(check));
    FieldHelpSet(0, help);
  };
  auto toggle = [&](int n, const char* label, uint32_t off, const char* options, uint16_t help) {
    w.Label(t + n, label);
    FieldAddToggles(c, t + n, s.Byte(off), options, 0);
    FieldHelpSet(0, help);
  };
  // The fields refer to these strings, so they must live until FormRun returns. LengthCheck writes
  // each length straight into the record, not through Store.
  std::string lengths[4];
  const uint32_t lengthOffsets[4] = {MaxMsgLength, MaxSquishLength, MaxJamLength, MaxArcLength};
  const char* lengthLabels[4] = {"Max *.MSG  length", "Max Squish length", "Max JAM    length", "Max Arc    length"};
  // The groups are edited in a local copy through the list field; groupText is only its shown
  // form, rebuilt after each edit.
  uint32_t groups = rec.Dword(FidoDefaultGroups);
  std::string groupText = GroupLettersText(groups);

  dir(1, "Inbound dir 1", InboundDir(1), '@', 1031, DirectoryCheck);
  toggle(2, "Security", InboundSecurity(1), "on|off", 1032);
  dir(4, "Inbound dir 2", InboundDir(2), '@', 1031, DirectoryCheck);
  toggle(5, "Security", InboundSecurity(2), "on|off", 1032);
  dir(7, "Outbound dir", OutboundDir, '@', 1033, DirectoryCheck);
  w.Label(t + 9, "Origin 1");
  FieldAddLongOne(c, t + 9, 61, 53, s.Text(Origin(1)), Mask('$', 61));
  FieldHelpSet(0, 1034);
  w.Label(t + 10, "Origin 2");
  FieldAddLongOne(c, t + 10, 61, 53, s.Text(Origin(2)), Mask('$', 61));
  FieldHelpSet(0, 1034);
  toggle(11, "Fido System", FidoSystem, "binkley|frontdoor|d'bridge", 1035);
  dir(12, "D'Bridge queue", DBridgeQueue, '$', 3043, DirectoryCheck);
  dir(13, "Mailer rescan file", MailerRescanFile, '@', 3044, {});
  dir(14, "Editor rescan file", EditorRescanFile, '@', 3044, {});
  for (int i = 0; i < 4; ++i) {
    // Each length starts as the stored number padded to 11. The Arc limit (i == 3) uses
    // kMinArcLength (12000) and its own help; the other three use kMinMessageLength (5000).
    lengths[i] = Padded(std::to_string(rec.Long(lengthOffsets[i])), 11);
    w.Label(t + 15 + i, lengthLabels[i]);
    FieldAddCheckOne(c, t + 15 + i, 11, lengths[i], Mask('%', 11),
                     LengthCheck(rec, lengthOffsets[i], i == 3 ? kMinArcLength : kMinMessageLength));
    FieldHelpSet(0, i == 3 ? 3045 : 1036);
  }
  w.Label(t + 19, "Def. groups");
  FieldAddList(c, t + 19, groupText, [&] {
    groupText = GroupSetEdit(groups, "Default groups for Fido", "Other groups", 1300, 1301);
  });
  FieldHelpSet(0, 1037);
  toggle(20, "Arcmail names", ArcmailNames, "arcmail|hex|all", 3042);
  FormRun();
  // Store writes only the texts and bytes that changed. groups is written only when it differs
  // from the record.
  s.Store();
  if (groups != rec.Dword(FidoDefaultGroups)) rec.SetDword(FidoDefaultGroups, groups);
}

void FidoMessageBasesScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(6, 3, 71, 20, 8, 26);
  const int c = w.FieldColumn();
  auto toggle = [&](int row, const char* label, uint8_t& value, const char* options, uint8_t base, uint16_t help,
                    FieldProcedure change = {}) {
    w.Label(row, label);
    FieldAddToggles(c, row, value, options, base, std::move(change));
    FieldHelpSet(0, help);
  };
  auto path = [&](int row, const char* label, TextField f, uint16_t help, FieldCheck check) {
    w.Label(row, label);
    FieldAddLongOne(c, row, 79, 50, s.Text(f), PathMask(79), std::move(check));
    FieldHelpSet(0, help);
  };
  // The keep counts are padded to 5 to match the five-digit mask. Their checks write the record
  // directly, not through Store.
  std::string keepNumber = Padded(std::to_string(rec.Word(DefaultKeepNumber)), 5);
  std::string keepDays = Padded(std::to_string(rec.Word(DefaultKeepDays)), 5);
  // References into the ScreenFields buffers, so the BasePathCheck and Switches closures see the
  // toggle's current value while the form runs.
  uint8_t& netType = s.Byte(NetmailType);
  uint8_t& decode = s.Byte(NetmailDecodeFiles);
  uint8_t& badType = s.Byte(BadmailType);
  uint8_t& dupeType = s.Byte(DupemailType);

  toggle(4, "Auto link", s.Byte(AutoLink), "off|on", 0, 1041);
  toggle(5, "Strip SeenBy", s.Byte(StripSeenBy), "off|on", 0, 1042);
  toggle(6, "Replace Tear", s.Byte(ReplaceTear), "off|on", 0, 1043);
  // The netmail toggle uses base 1, so msg is stored as 1. The bad and dupe toggles use base 0
  // with none first, which also puts msg at 1.
  toggle(8, "Netmail type", netType, "msg|squish|jam", 1, 1046);
  path(9, "Netmail path", NetmailPath, 1047, BasePathCheck(netType));
  toggle(10, "Decode files", decode, "no|on import", 0, 1604, Switches(decode, {7}));
  path(11, "Files path", NetmailFilesPath, 1605, DirectoryCheck);
  toggle(13, "Badmail type", badType, "none|msg|squish|jam", 0, 1048, Switches(badType, {9}));
  path(14, "Badmail path", BadmailPath, 1049, BasePathCheck(badType));
  toggle(15, "Dupemail type", dupeType, "none|msg|squish|jam", 0, 1053, Switches(dupeType, {11}));
  path(16, "Dupemail path", DupemailPath, 1054, BasePathCheck(dupeType));
  auto keep = [&rec](uint32_t offset, int64_t fallback) {
    return [&rec, offset, fallback](std::string& v) {
      int64_t n = 0;
      // Unreadable or out-of-range text falls back to 250 messages or 10 days: "70000" is outside
      // 0..65535 and becomes 250.
      if (!ReadNumber(v, 0, 65535, n)) n = fallback;
      ShowNumber(v, n);
      rec.SetWord(offset, uint16_t(n));
      return true;
    };
  };
  w.Label(18, "Default number");
  FieldAddCheckOne(c, 18, 5, keepNumber, "%%%%%", keep(DefaultKeepNumber, 250));
  FieldHelpSet(0, 1044);
  w.Label(19, "Default days");
  FieldAddCheckOne(c, 19, 5, keepDays, "%%%%%", keep(DefaultKeepDays, 10));
  FieldHelpSet(0, 1045);
  toggle(20, "Auto Create Type ", s.Byte(AutoCreateType), "none|msg|squish|jam", 0, 1051);
  path(21, "Default new path", AutoCreatePath, 1052, DirectoryCheck);
  // Each switch runs once before the form so that the dependent fields start enabled or disabled
  // to match the stored toggles.
  Switches(decode, {7})();
  Switches(badType, {9})();
  Switches(dupeType, {11})();
  FormRun();
  s.Store();
}

void FidoCompressionScreen() {
  static const char* kTypes[] = {"ARC", "ARJ", "LZH", "PAK", "ZIP", "ZOO", "RAR", "OP1"};
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(28, 5, 47, 19, 30, 38);
  const int c = w.FieldColumn();
  auto command = [&](int row, const std::string& label, TextField f, uint16_t help) {
    w.Label(row, label);
    FieldAddLongOne(c, row, 79, 35, s.Text(f), Mask('$', 79));
    FieldHelpSet(0, help);
  };
  // Pack and unpack rows alternate from row 6, and OP1 (type 7) has no unpack row. The 15 rows run
  // from 6 to 20, so GUS, which uses unpack slot 8, lands on row 21 and Default on row 22.
  int row = 6;
  for (int type = 0; type < 8; ++type) {
    command(row++, kTypes[type], FidoPackCommand(type), 1060);
    if (type != 7) command(row++, std::string("UN") + kTypes[type], FidoUnpackCommand(type), 1060);
  }
  command(row++, "GUS", FidoUnpackCommand(8), 1061);
  uint8_t& archiver = s.Byte(DefaultArchiver);
  if (ArchiverOf(archiver) == kArchiverPkt) archiver = 8;  // the toggle's ninth option, pkt
  // Read from the record, which still holds the byte before the pkt remap, so the stored byte can
  // be put back if pkt is left chosen.
  const uint8_t stored = rec.Byte(DefaultArchiver);
  w.Label(row, "Default");
  FieldAddToggles(c, row, archiver, "arc|arj|lzh|pak|zip|zoo|rar|op1|pkt", 0);
  FieldHelpSet(0, 1062);
  FormRun();
  // pkt is the ninth option and stored as 9; a value left alone keeps its byte
  if (archiver == 8 && stored >= 8) archiver = stored;
  else if (archiver == 8) archiver = 9;
  // Store compares with the record, so a pkt value left as it was read writes nothing.
  s.Store();
}

}  // namespace korv::confedit
