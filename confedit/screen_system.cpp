// System settings.
#include <algorithm>

#include "confedit/screen_fields.h"
#include "confedit/screens.h"
#include "ui/form.h"

namespace korv::confedit {

namespace {

using namespace cfg;

// A checked number: unreadable gives fallback, then clamp; the result goes to buffer and record.
template <typename Store>
FieldCheck NumberCheck(int64_t min, int64_t max, int64_t fallback, int64_t low, int64_t high, Store store) {
  // The check never refuses. With fallback 10000, an unreadable "abc" becomes 10000, is clamped to
  // [low, high], is shown back in the field and is handed to store. The record therefore changes
  // as soon as the field is checked.
  return [=](std::string& value) {
    int64_t n = 0;
    if (!ReadNumber(value, min, max, n)) n = fallback;
    n = std::clamp(n, low, high);
    ShowNumber(value, n);
    store(n);
    return true;
  };
}

// Decimal text, left-aligned and padded to the field width.
std::string NumberBuffer(int64_t n, size_t width) { return Padded(std::to_string(n), width); }

}  // namespace

void SystemSettingsScreen() {
  ConfigRecord& rec = Config().record;
  ScreenFields s(rec);
  FormWindow w(3, 3, 74, 18, 5, 23);
  const int c = w.FieldColumn();
  // These number buffers are local rather than taken from s, and their checks write the record
  // themselves.
  std::string dupe = NumberBuffer(rec.Word(DupeChecks), 5);
  std::string handles = NumberBuffer(rec.Byte(MaxOpenHandles), 3);
  // Swap size and disk free are capped at 99 to fit their two-digit fields, so a stored 150 shows
  // as 99.
  std::string swap = NumberBuffer(std::min<int>(rec.Byte(SwapFileSize), 99), 2);
  std::string diskFree = NumberBuffer(std::min<int>(rec.Byte(MinDiskFreeMb), 99), 2);

  w.Label(4, "Sysop name");
  FieldAddOne(c, 4, 50, s.Text(SysopName), Mask('$', 50));
  FieldHelpSet(0, 1011);
  w.Label(5, "System path");
  FieldAddLongOne(c, 5, 79, 52, s.Text(SystemPath), PathMask(79), DirectoryCheck);
  FieldHelpSet(0, 1012);
  w.Label(6, "Areafix name");
  FieldAddOne(c, 6, 10, s.Text(AreafixName), Mask('$', 10));
  FieldHelpSet(0, 1019);
  w.Label(7, "Newsfix name");
  FieldAddOne(c, 7, 10, s.Text(NewsfixName), Mask('$', 10));
  FieldHelpSet(0, 4152);
  w.Label(8, "Dupe checking");
  FieldAddToggles(c, 8, s.Byte(DupeChecking), "off|on", 0);
  FieldHelpSet(0, 1013);
  w.Label(9, "Dupe checks");
  // Unreadable input gives 10000 before clamping to the dupe-checks rule, and the result is stored
  // as a 16-bit word.
  FieldAddCheckOne(c, 9, 5, dupe, "%%%%%",
                   NumberCheck(0, INT32_MAX, 10000, kDupeChecksRule.low, kDupeChecksRule.high, [&rec](int64_t n) { rec.SetWord(DupeChecks, uint16_t(n)); }));
  FieldHelpSet(0, 1014);
  w.Label(10, "Max. open handles");
  // Unreadable input gives 8 before clamping to the open-handles rule, and the result is stored as
  // one byte.
  FieldAddCheckOne(c, 10, 3, handles, "%%%",
                   NumberCheck(0, INT32_MAX, 8, kOpenHandlesRule.low, kOpenHandlesRule.high, [&rec](int64_t n) { rec.SetByte(MaxOpenHandles, uint8_t(n)); }));
  FieldHelpSet(0, 1015);
  w.Label(11, "Cache .TDB files");
  FieldAddToggles(c, 11, s.Byte(CacheTdbFiles), "off|on", 0);
  FieldHelpSet(0, 1016);
  w.Label(12, "Oversized path");
  FieldAddLongOne(c, 12, 79, 52, s.Text(OversizedPath), PathMask(79), DirectoryCheck);
  FieldHelpSet(0, 1017);
  w.Label(13, "Log file path");
  FieldAddLongOne(c, 13, 79, 52, s.Text(LogFileName), PathMask(79), PathCase);
  FieldHelpSet(0, 1018);
  w.Label(14, "Use swap file?");
  FieldAddToggles(c, 14, s.Byte(UseSwapFile), "off|on", 0);
  FieldHelpSet(0, 1610);
  w.Label(15, "Swap file path");
  FieldAddLongOne(c, 15, 79, 52, s.Text(SwapFilePath), PathMask(79), PathCase);
  FieldHelpSet(0, 1611);
  w.Label(16, "Swap file size");
  // 0 and anything unreadable give the default of 2
  FieldAddCheckOne(c, 16, 2, swap, "##", [&rec](std::string& v) {
    int64_t n = 0;
    if (!ReadNumber(v, kSwapSizeRule.low, kSwapSizeRule.high, n)) n = 2;
    ShowNumber(v, n);
    // There is no clamp here: the stored value is either the number read within the swap-size rule
    // or 2.
    rec.SetByte(SwapFileSize, uint8_t(n));
    return true;
  });
  FieldHelpSet(0, 1612);
  w.Label(17, "Time slicing");
  FieldAddToggles(c, 17, s.Byte(TimeSlicing), "no|yes", 0);
  FieldHelpSet(0, 1613);
  w.Label(18, "Minimum disk free    Mb");
  // Input is read within 0..99, falls back to 0, and is then clamped to the disk-free rule.
  FieldAddCheckOne(c, 18, 2, diskFree, "$$",
                   NumberCheck(0, 99, 0, kDiskFreeRule.low, kDiskFreeRule.high, [&rec](int64_t n) { rec.SetByte(MinDiskFreeMb, uint8_t(n)); }));
  FieldHelpSet(0, 1614);
  w.Label(19, "Drives to check");
  std::string& drives = s.Text(DrivesToCheck);
  FieldAddCheckOne(c, 19, 26, drives, Mask('@', 26), [](std::string& v) {
    // The typed drives go through DriveLetters and are padded back to the buffer's width.
    v = Padded(DriveLetters(v), v.size());
    return true;
  });
  FieldHelpSet(0, 1615);
  FormRun();
  // Store writes the fields bound through s; the number fields were already written by their
  // checks.
  s.Store();
}

}  // namespace korv::confedit
