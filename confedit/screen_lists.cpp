// The list screens: Fido system AKAs, areafix forwarding and newsfix forwarding.
#include <string>

#include "confedit/screen_fields.h"
#include "confedit/screens.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "ui/fieldcheck.h"
#include "ui/form.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/screen.h"

namespace korv::confedit {

namespace {

using namespace cfg;

// Shifts a field descriptor by a record's base offset and keeps its width. For example, base 400
// with a field at offset 12 and width 10 gives offset 412 and width 10.
TextField At(uint32_t base, TextField f) { return {base + f.offset, f.max}; }

std::string AddressText(const ConfigRecord& rec, uint32_t offset) {
  return FtnAddrToStr(GetAddress(rec.Span(), offset));
}

// Runs a pick list of entries 1..count; Enter opens the entry's dialog and redraws its line.
template <typename Line, typename Dialog>
void EntryList(const char* title, uint16_t topic, int width, int count, Line line, Dialog dialog) {
  // Each line is tagged with its 1-based entry number, which ListRun hands back as the chosen
  // item.
  ListCreate(3, 3, width, ScreenRows() - 4, kListTopLeft, title, topic);
  for (int i = 1; i <= count; ++i) ListAdd(line(i), uint16_t(i), kListLast);
  for (;;) {
    uint16_t i = ListRun(true, {});
    // Any key other than Enter, or a tag outside 1..count, leaves the loop. After the dialog the
    // line is rebuilt from the record, so the list shows what was stored rather than what was
    // typed.
    if (KeyCurrentCode() != key::kEnter || i < 1 || i > count) break;
    dialog(i);
    ListTextSet(i, line(i));
  }
  ListClose();
}

// A group letter field: only A-Z is taken, anything else keeps the group as it was.
FieldCheck GroupLetterCheck(const uint8_t& group) {
  // The check holds a reference to the caller's group byte, so that byte must outlive the form
  // run. It never refuses: a non-letter is replaced by the old group's letter (group 2 gives 'C'),
  // and a group above 25 gives 'A'.
  return [&group](std::string& v) {
    if (v[0] < 'A' || v[0] > 'Z') v[0] = group <= 25 ? char('A' + group) : 'A';
    return true;
  };
}

// Groups 0..25 show as A..Z, so 3 shows as "D". Any other value shows as '?', which
// StoreGroupLetter never writes back.
std::string GroupLetter(uint8_t group) { return std::string(1, group <= 25 ? char('A' + group) : '?'); }

void StoreGroupLetter(ConfigRecord& rec, uint32_t offset, const std::string& letter) {
  // Only a letter that differs from the stored group is written, so an untouched field leaves the
  // byte alone.
  if (letter[0] >= 'A' && letter[0] <= 'Z' && uint8_t(letter[0] - 'A') != rec.Byte(offset))
    rec.SetByte(offset, uint8_t(letter[0] - 'A'));
}

void AkaDialog(ConfigRecord& rec, int i) {
  // The address is padded to the 48-column field width, so an untouched field compares equal to
  // before and is not rewritten.
  const std::string before = Padded(AddressText(rec, FidoAka(i)), 48);
  std::string address = before;
  std::string pointNet = Padded(std::to_string(rec.Word(AkaPointNet(i))), 5);
  const std::string pointNetBefore = pointNet;
  {
    FormWindow w(12, 7, 65, 4, 14, 27);
    w.Label(8, "Fido Address");
    FieldAddCheckOne(27, 8, 48, address, Mask('$', 48), FieldCheckAddress("Fido Address"));
    FieldHelpSet(0, 1021);
    w.Label(9, "Pointnet");
    FieldAddCheckOne(27, 9, 5, pointNet, "%%%%%", FieldCheckNumber);
    FieldHelpSet(0, 1021);
    FormRun();
  }
  // The address is parsed from its trimmed text and written only when that text changed.
  if (address != before) PutAddress(rec.Span(), FidoAka(i), FtnStrToAddr(Trim(address)));
  int64_t n = 0;
  // A pointnet that is unreadable or outside 0..65535 leaves the stored word as it was.
  if (pointNet != pointNetBefore && ReadNumber(pointNet, 0, 65535, n)) rec.SetWord(AkaPointNet(i), uint16_t(n));
}

void AreafixDialog(ConfigRecord& rec, int i) {
  const uint32_t b = AreafixForward(i);
  // ScreenFields buffers the fields bound through s. Address and group are kept outside it and are
  // written after s.Store(), each only when it changed.
  ScreenFields s(rec);
  const std::string before = Padded(AddressText(rec, b + afw::Address), 48);
  std::string address = before;
  const uint8_t groupBefore = rec.Byte(b + afw::Group);
  std::string group = GroupLetter(groupBefore);
  {
    FormWindow w(8, 6, 68, 10, 10, 24);
    const int c = w.FieldColumn();
    w.Label(7, "Address");
    FieldAddCheckOne(c, 7, 48, address, Mask('$', 48), FieldCheckAddress("Address"));
    FieldHelpSet(0, 4101);
    w.Label(8, "Unconditional");
    FieldAddToggles(c, 8, s.Byte(b + afw::Unconditional), "no|yes", 0);
    FieldHelpSet(0, 4102);
    w.Label(9, "Arealist path");
    FieldAddCheckOne(c, 9, 50, s.Text(At(b, afw::AreaListPath)), PathMask(50), PathCase);
    FieldHelpSet(0, 4103);
    w.Label(10, "Arealist type");
    FieldAddToggles(c, 10, s.Byte(b + afw::AreaListType), "areas.bbs|name-list", 0);
    FieldHelpSet(0, 4104);
    w.Label(11, "Area manager");
    FieldAddOne(c, 11, 10, s.Text(At(b, afw::AreaManager)), Mask('$', 10));
    FieldHelpSet(0, 4105);
    w.Label(12, "Password");
    FieldAddOne(c, 12, 10, s.Text(At(b, afw::Password)), Mask('$', 10));
    FieldHelpSet(0, 4106);
    w.Label(13, "Group");
    // groupBefore lives until the dialog returns, so the check's reference to it stays valid
    // through FormRun.
    FieldAddCheckOne(c, 13, 1, group, "@", GroupLetterCheck(groupBefore));
    FieldHelpSet(0, 4107);
    w.Label(14, "Add \"+\"");
    FieldAddToggles(c, 14, s.Byte(b + afw::AddPlus), "no|yes", 0);
    FieldHelpSet(0, 4108);
    FormRun();
  }
  s.Store();
  if (address != before) PutAddress(rec.Span(), b + afw::Address, FtnStrToAddr(Trim(address)));
  StoreGroupLetter(rec, b + afw::Group, group);
}

void NewsfixDialog(ConfigRecord& rec, int i) {
  const uint32_t b = NewsfixForward(i);
  ScreenFields s(rec);
  const uint8_t groupBefore = rec.Byte(b + nfw::Group);
  std::string group = GroupLetter(groupBefore);
  {
    FormWindow w(8, 6, 68, 5, 10, 34);
    w.Label(7, "UUCP name of uplink");
    FieldAddOne(34, 7, 10, s.Text(At(b, nfw::UplinkName)), Mask('$', 10));
    FieldHelpSet(0, 4150);
    w.Label(8, "Newsgroups listing path");
    FieldAddLongOne(34, 8, 49, 40, s.Text(At(b, nfw::NewsgroupsListPath)), PathMask(49), PathCase);
    FieldHelpSet(0, 4151);
    w.Label(9, "Group for created areas");
    FieldAddCheckOne(34, 9, 1, group, "@", GroupLetterCheck(groupBefore));
    FieldHelpSet(0, 4153);
    FormRun();
  }
  s.Store();
  StoreGroupLetter(rec, b + nfw::Group, group);
}

}  // namespace

void FidoAkasScreen() {
  ConfigRecord& rec = Config().record;
  EntryList(
      "Fido AKAs", 1021, 70, kAkaCount,
      [&rec](int i) {
        std::string net = std::to_string(rec.Word(AkaPointNet(i)));
        // The address takes 50 columns and the pointnet is right-aligned in 5, so "123" gets two
        // leading spaces. The min keeps the pad count from going below zero.
        return Padded(AddressText(rec, FidoAka(i)), 50) + std::string(5 - std::min<size_t>(5, net.size()), ' ') + net;
      },
      [&rec](int i) { AkaDialog(rec, i); });
}

void AreafixForwardingScreen() {
  ConfigRecord& rec = Config().record;
  EntryList(
      "AreaFix Forward Systems", 4100, 70, kAreafixForwardCount,
      [&rec](int i) {
        const uint32_t b = AreafixForward(i);
        // A line reads the group letter, a space, and then the address padded to 48 columns.
        return GroupLetter(rec.Byte(b + afw::Group)) + " " + Padded(AddressText(rec, b + afw::Address), 48);
      },
      [&rec](int i) { AreafixDialog(rec, i); });
}

void NewsfixForwardingScreen() {
  ConfigRecord& rec = Config().record;
  EntryList(
      "NewsFix Forward Configuration", 4100, 70, kNewsfixForwardCount,
      [&rec](int i) {
        const uint32_t b = NewsfixForward(i);
        // A line reads the group letter, the uplink name padded to 10 columns, and then the
        // listing path.
        return GroupLetter(rec.Byte(b + nfw::Group)) + " " + Padded(rec.Text(At(b, nfw::UplinkName)), 10) + " " +
               rec.Text(At(b, nfw::NewsgroupsListPath));
      },
      [&rec](int i) { NewsfixDialog(rec, i); });
}

}  // namespace korv::confedit
