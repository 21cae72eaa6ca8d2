// UUCP settings and UUCP compression programs.
#include <string>

#include "confedit/groupset_edit.h"
#include "confedit/screen_fields.h"
#include "confedit/screens.h"
#include "ui/form.h"

namespace korv::confedit {

namespace {

using namespace cfg;

// Only upper-case A-Z counts.
bool Letter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// A grade accepts only A-Z; anything else keeps the grade as it was.
FieldCheck GradeCheck(const uint8_t& previous) {
  // Holds a reference to the caller's grade byte, which must outlive the form. With previous 'C',
  // a typed '1' turns back into 'C'.
  return [&previous](std::string& v) {
    if (!Letter(uint8_t(v[0]))) v[0] = char(previous);
    return true;
  };
}

}  // namespace

void UucpSettingsScreen() {
  ConfigRecord& rec = Config().record;
  // Grades are repaired first, mail to 'A' and news to 'Z', so the before values taken below are
  // letters that GradeCheck can fall back on. This writes the record even if nothing is edited.
  if (!Letter(rec.Byte(MailGrade))) rec.SetByte(MailGrade, 'A');
  if (!Letter(rec.Byte(NewsGrade))) rec.SetByte(NewsGrade, 'Z');
  ScreenFields s(rec);
  const int t = TallScreenRow(2, 3);
  FormWindow w(3, t, 75, 22, 5, 25);
  const int c = w.FieldColumn();
  // A field whose width equals its capacity is a plain field; a narrower one scrolls over the full
  // f.max characters.
  auto text = [&](int n, const char* label, TextField f, int width, uint16_t help) {
    w.Label(t + n, label);
    if (width == f.max) FieldAddOne(c, t + n, width, s.Text(f), Mask('$', f.max));
    else FieldAddLongOne(c, t + n, f.max, width, s.Text(f), Mask('$', f.max));
    FieldHelpSet(0, help);
  };
  auto toggle = [&](int n, const char* label, uint32_t off, const char* options, uint16_t help) {
    w.Label(t + n, label);
    FieldAddToggles(c, t + n, s.Byte(off), options, 0);
    FieldHelpSet(0, help);
  };
  // Default groups are edited in this local copy through GroupSetEdit and written back after Store
  // only if they changed.
  uint32_t groups = rec.Dword(UucpDefaultGroups);
  std::string groupText = GroupLettersText(groups);
  std::string datLength = Padded(std::to_string(rec.Long(MaxDatLength)), 11);
  const uint8_t mailBefore = rec.Byte(MailGrade), newsBefore = rec.Byte(NewsGrade);
  std::string mailGrade(1, char(mailBefore)), newsGrade(1, char(newsBefore));

  text(1, "Organization", Organization, 51, 1071);
  w.Label(t + 2, "UUCP SPOOL path");
  FieldAddLongOne(c, t + 2, 79, 51, s.Text(UucpSpoolPath), Mask('$', 79), DirectoryCheck);
  FieldHelpSet(0, 1072);
  text(3, "System UUCP name", SystemUucpName, 10, 1073);
  toggle(4, "World registered", WorldRegistered, "no|yes", 1076);
  text(5, "Smart host", SmartHost, 10, 1074);
  text(6, "Backbone", Backbone, 50, 1075);
  // The six domain rows share one label, shown on the first row.
  for (int i = 1; i <= 6; ++i) text(6 + i, i == 1 ? "System domains" : "", SystemDomain(i), 50, 1077);
  w.Label(t + 13, "Default groups");
  FieldAddList(c, t + 13, groupText, [&] {
    // The shown text is replaced with what GroupSetEdit returns.
    groupText = GroupSetEdit(groups, "Default groups for UUCP", "No groups", 1300, 1301);
  });
  FieldHelpSet(0, 1078);
  text(14, "Time zone", TimeZone, 25, 1079);
  w.Label(t + 15, "Maximum .DAT length");
  FieldAddCheckOne(c, t + 15, 11, datLength, Mask('%', 11), [&rec](std::string& v) {
    int64_t n = 0;
    // Unreadable input gives kMinDatLength, a negative value becomes 0, and a positive value below
    // kMinDatLength is raised to it. A value of 0 stays 0.
    if (!ReadNumber(v, INT32_MIN, INT32_MAX, n)) n = kMinDatLength;
    if (n < 0) n = 0;
    if (n > 0 && n < kMinDatLength) n = kMinDatLength;
    ShowNumber(v, n);
    rec.SetLong(MaxDatLength, int32_t(n));
    return true;
  });
  FieldHelpSet(0, 1080);
  toggle(16, "Undeliverable mail", UndeliverableMail, "netmail|bounce", 1081);
  toggle(17, "Bounce small", BounceSmall, "no|yes", 1082);
  w.Label(t + 18, "Mail grade");
  FieldAddCheckOne(c, t + 18, 1, mailGrade, "@", GradeCheck(mailBefore));
  FieldHelpSet(0, 1083);
  w.Label(t + 19, "News grade");
  FieldAddCheckOne(c, t + 19, 1, newsGrade, "@", GradeCheck(newsBefore));
  FieldHelpSet(0, 1083);
  toggle(20, "UUCP filenames", UucpFilenames, "normal|no bitmask", 1084);
  FormRun();
  s.Store();
  if (groups != rec.Dword(UucpDefaultGroups)) rec.SetDword(UucpDefaultGroups, groups);
  // Each grade is written only when its field holds a letter.
  if (Letter(uint8_t(mailGrade[0]))) rec.SetByte(MailGrade, uint8_t(mailGrade[0]));
  if (Letter(uint8_t(newsGrade[0]))) rec.SetByte(NewsGrade, uint8_t(newsGrade[0]));
}

void UucpCompressionScreen() {
  ScreenFields s(Config().record);
  FormWindow w(28, 5, 49, 6, 30, 42);
  // Each row binds one 79-character command field, shown 33 columns wide, under help topic 1090.
  const struct {
    int row;
    const char* label;
    TextField field;
  } rows[] = {{6, "Compress", UucpPackCommand},
              {7, "De-compress", UucpUnpackCommand},
              {8, "GZip", GzipCommand},
              {9, "Un-GZip", GunzipCommand}};
  for (const auto& r : rows) {
    w.Label(r.row, r.label);
    FieldAddLongOne(w.FieldColumn(), r.row, 79, 33, s.Text(r.field), Mask('$', 79));
    FieldHelpSet(0, 1090);
  }
  FormRun();
  s.Store();
}

}  // namespace korv::confedit
