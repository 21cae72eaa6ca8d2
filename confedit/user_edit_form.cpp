/*
 * Builds and runs the form for one user record. UserBuffer reads the record into padded display
 * texts and flag bytes. DefineFields uses Rows to lay out only the fields the user's type has.
 * RunForm runs the form inside a FormBox, and Store copies the edited values into a copy of the
 * record. The record is written only if its bytes changed. UserEdit and UserCreate are the entry
 * points, and the list line and compression texts are shared helpers.
 */
#include "confedit/user_edit_form.h"

#include <algorithm>
#include <array>

#include "confedit/aka_pick.h"
#include "confedit/area_edit_form.h"
#include "confedit/groupset_edit.h"
#include "confedit/screen_fields.h"
#include "confedit/user_edit_subscr.h"
#include "core/filenames.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "ui/fieldcheck.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

constexpr int kLabelColumn = 4, kFieldColumn = 22;
// Indexed by the user's type after UserBuffer has clamped it, so FormBox uses the SMTP name for
// any type above kSmtpInterface.
constexpr const char* kTypeNames[] = {"Fido style user", "UUCP style user", "BAG supplier", "SMTP interface"};
// The index is the compression value; slot 8 is empty and is skipped when the choices are written.
constexpr const char* kCompressions[] = {"ARC", "ARJ", "LZH", "PAK", "ZIP", "ZOO", "RAR", "OP1", "", "PKT"};

// The fewer than 26 rows of a small screen take the Fido style user's compact layout.
bool Compact() { return ScreenRows() < 26; }

// The user as the form edits it: the record read, and the display texts beside it.
struct UserBuffer {
  explicit UserBuffer(uint16_t number) : nr(number) {
    UserRead(nr, rec);
    // Any stored type above kSmtpInterface is handled as an SMTP interface by the layout,
    // placement and Store.
    type = std::min<uint8_t>(rec.Byte(user::Type), kSmtpInterface);
    // The padding sets each field's length: AddLong and AddChecked take their width from
    // value.size(), so Organization becomes a 60-character field.
    org = Padded(rec.Text(user::Organization), 60);
    groups = rec.Dword(user::AllowedGroups);
    groupsText = GroupLettersText(groups);
    password = Padded(rec.Text(user::FixPassword), 20);
    uucpName = Padded(rec.Text(user::UucpName), 10);
    for (int i = 1; i <= user::kDomainAddresses; ++i) domains[i - 1] = Padded(rec.Text(user::DomainAddress(i)), 50);
    // Each pair ties a flag member to its record offset; Store writes the same five back with the
    // same pairing.
    for (auto [flag, offset] : {std::pair{&fixSpecial, user::FixSpecial}, {&createAreas, user::CreateAreas},
                                {&passive, user::Passive}, {&world, user::WorldRegistered},
                                {&subDomains, user::AllowSubDomains}})
      *flag = rec.Byte(offset);
    if (type == kFidoUser) ReadFido();
    // The comma operator reads both bytes, and only for UUCP users; for other types these members
    // stay 0.
    if (type == kUucpUser) compress = rec.Byte(user::uucp::Compress), batch = rec.Byte(user::uucp::AddBatchHeader);
    if (type == kBagSupplier) {
      returnSystem = Padded(rec.Text(user::bag::ReturnSystem), 10);
      searchPath = Padded(rec.Text(user::bag::SearchPath), 79);
    }
    if (type == kSmtpInterface) {
      smtpIn = Padded(rec.Text(user::smtp::SmtpInPath), 79);
      smtpOut = Padded(rec.Text(user::smtp::SmtpOutPath), 79);
    }
  }
  void ReadFido() {
    address = GetAddress(rec.Span(), user::fido::Address);
    addressText = Padded(FtnAddrToStr(address), 48);
    sysop = Padded(rec.Text(user::fido::SysopName), 50);
    pkt = Padded(rec.Text(user::fido::PktPassword), 8);
    compression = rec.Byte(user::fido::Compression);
    compressionText = CompressionText(compression);
    // Kept as text so the form can edit it; StoreFido parses it back and keeps the stored value if
    // the parse fails.
    maxPkt = Padded(std::to_string(rec.Long(user::fido::MaxPktLength)), 8);
    sendFormat = rec.Byte(user::fido::SendFormat);
    exportAka = rec.Byte(user::fido::ExportAka);
    exportAkaText = ExportAkaText();
    decode = rec.Byte(user::fido::DecodeFiles);
  }
  std::string ExportAkaText() const {
    // In the compact layout the field is narrower: on a 25-row screen the text is padded to 20
    // characters instead of 48.
    return Padded(exportAka == 0 ? "Automatic" : AkaText(exportAka), Compact() ? 20 : 48);
  }

  uint16_t nr;
  UserRecord rec;
  uint8_t type;
  std::string org, groupsText, password, uucpName, addressText, sysop, pkt, compressionText, maxPkt, exportAkaText;
  // Only a prompt shown in the field; subscriptions are changed through PickSubscriptions, and
  // Store never writes this text.
  std::string returnSystem, searchPath, smtpIn, smtpOut, subscribed = "<press enter to see list>";
  std::array<std::string, user::kDomainAddresses> domains;
  GroupSet groups;
  FtnAddress address;
  uint8_t fixSpecial, createAreas, passive, world, subDomains;
  uint8_t compression = 0, sendFormat = 0, exportAka = 0, decode = 0, compress = 0, batch = 0;
  // Field numbers set by DefineFields; they stay 0 for types without those fields, such as
  // subscribedField for SMTP interfaces.
  int subscribedField = 0, batchField = 0;
};


bool SmtpPathCheck(std::string& value) {
  // Always accepts the value. It only normalises the directory and pads it back to 79, so the
  // field keeps its width.
  value = Padded(DirectoryNormalise(Trim(value)), 79);
  return true;
}

FieldCheck DomainCheck(bool first) {
  return [first](std::string& value) {
    const std::string problem = DomainAddressProblem(value, first);
    if (problem.empty()) return true;
    // Only the leading-dot error on the first domain gets the second line pointing to the help.
    if (first && value.starts_with('.')) MessageShowTwo(problem, "Press Escape and F1 for more information.");
    else MessageShow(problem);
    return false;
  };
}

void PickGroups(UserBuffer& b, int field) {
  // Edits b.groups in place. The shown letters are then rebuilt and the field redrawn, so Store
  // writes the new set.
  GroupSetEdit(b.groups, "User is allowed in these groups", "<user is not allowed in any group>", 1302, 1303);
  b.groupsText = GroupLettersText(b.groups);
  FieldDraw(field);
}

void PickSubscriptions(UserBuffer& b) {
  // The dialog changes the chains on disk itself. Copying FirstSubscription into b.rec matters
  // because RunForm builds the record it writes from b.rec after the form ends; with the old head,
  // that write would undo the dialog's change.
  SubscriptionDialog(b.nr, b.groups);
  UserRecord now;
  UserRead(b.nr, now);
  b.rec.SetWord(user::FirstSubscription, now.Word(user::FirstSubscription));
}

void PickExportAka(UserBuffer& b, int field) {
  const auto chosen = AkaPick({40, 7, 30, ScreenRows() - 15, kListTopLeft, "Export AKA selection", 1063, true}, b.exportAka);
  // No choice, such as Esc in the pick list, leaves the AKA and its text as they were.
  if (!chosen) return;
  b.exportAka = *chosen;
  b.exportAkaText = b.ExportAkaText();
  FieldDraw(field);
}

void StepCompression(UserBuffer& b, int field) {
  // Steps to the next archiver, and the text is rebuilt so the capitalised choice moves along.
  b.compression = NextCompression(b.compression);
  b.compressionText = CompressionText(b.compression);
  FieldDraw(field);
}

void CompressChanged(const UserBuffer& b) {
  // The batch header field is enabled only while Compress is not "none", and it is redrawn to show
  // the new state.
  b.compress == 0 ? FieldDisable(b.batchField) : FieldEnable(b.batchField);
  FieldDraw(b.batchField);
}

// Lays the form out row by row from the row below the top frame; field numbers are counted
// as fields are added, for the form's start and the fields that switch on and off.
class Rows {
 public:
  // Starts one row below the top so the first label does not overwrite the frame.
  explicit Rows(int top) : row_(top + 1) {}
  // Writes the label (the long text fields' in the window colour) and returns the field's row.
  int Next(std::string_view label, bool windowColour = false) {
    if (windowColour) WriteAtColour(kLabelColumn, row_, role::kWindow, label);
    else WriteAt(kLabelColumn, row_, label);
    // Returns the row just labelled and moves on, so every call takes a new row.
    return row_++;
  }
  // The row of the field added last.
  int Last() const { return row_ - 1; }
  // The number the next field added gets.
  int Upcoming() const { return fields_ + 1; }
  // The help of the field just added, and its number.
  int Added(uint16_t topic) {
    FieldHelpSet(0, topic);
    // Fields are numbered from 1 in the order added, so the value returned is the number of the
    // field just added.
    return ++fields_;
  }

 private:
  int row_;
  int fields_ = 0;
};

void AddText(Rows& r, std::string_view label, std::string& value, int width, char mask, uint16_t topic) {
  FieldAddOne(kFieldColumn, r.Next(label), width, value, Mask(mask, size_t(width)));
  r.Added(topic);
}
void AddLong(Rows& r, std::string_view label, std::string& value, char mask, uint16_t topic, FieldCheck check = {}) {
  FieldAddLongOne(kFieldColumn, r.Next(label, true), int(value.size()), 54, value, Mask(mask, value.size()),
                  std::move(check));
  r.Added(topic);
}
void AddChecked(Rows& r, std::string_view label, std::string& value, FieldCheck check, uint16_t topic) {
  FieldAddCheckOne(kFieldColumn, r.Next(label), int(value.size()), value, Mask('$', value.size()), std::move(check));
  r.Added(topic);
}
int AddToggles(Rows& r, std::string_view label, uint8_t& value, std::string_view options, uint16_t topic,
               FieldProcedure change = {}) {
  FieldAddToggles(kFieldColumn, r.Next(label), value, options, 0, std::move(change));
  return r.Added(topic);
}
// The picker is given its own field number, to redraw it.
int AddList(Rows& r, std::string_view label, std::string& value, uint16_t topic, std::function<void(int)> pick) {
  // Read before the field is added, so it equals what Added returns afterwards; the lambda
  // captures it so the picker can redraw its own field.
  const int field = r.Upcoming();
  FieldAddList(kFieldColumn, r.Next(label), value, [pick, field] { pick(field); });
  return r.Added(topic);
}
// In the compact layout: a second field on the row above, after a vertical line, at column 63.
void AddRightHalf(Rows& r, std::string_view label, uint8_t& value, uint16_t topic) {
  const int row = r.Last();
  // Uses the row of the last field added, so the toggle shares that row and is not counted as a
  // row of its own.
  WriteAt(44, row, "\xB3 " + std::string(label));
  FieldAddToggles(63, row, value, "no|yes", 0);
  r.Added(topic);
}

void DefineFido(Rows& r, UserBuffer& b) {
  const bool compact = Compact();
  AddText(r, "AreaFix password", b.password, 20, '$', 1218);
  // In the compact layout, AreaFix special, Passive and Create new areas sit on the right of the
  // AreaFix password, PKT password and Export AKA rows, saving three rows. Each toggle must come
  // directly after the field whose row it shares.
  if (compact) AddRightHalf(r, "AreaFix special", b.fixSpecial, 1208);
  else AddToggles(r, "AreaFix special", b.fixSpecial, "no|yes", 1208);
  if (!compact) AddToggles(r, "Create new areas", b.createAreas, "no|yes", 1209);
  if (!compact) AddToggles(r, "Passive", b.passive, "no|yes", 1206);
  AddText(r, "PKT password", b.pkt, 8, '$', 1217);
  if (compact) AddRightHalf(r, "Passive", b.passive, 1206);
  AddList(r, "Export AKA", b.exportAkaText, 1063, [&b](int f) { PickExportAka(b, f); });
  if (compact) AddRightHalf(r, "Create new areas", b.createAreas, 1209);
  AddText(r, "Max. PKT length", b.maxPkt, 8, '%', 1221);
  AddList(r, "Compression", b.compressionText, 1219, [&b](int f) { StepCompression(b, f); });
  AddToggles(r, "Send format", b.sendFormat, "normal|hold|crash|direct", 1220);
  AddToggles(r, "Decode files", b.decode, "no|yes", 1230);
}

void DefineUucp(Rows& r, UserBuffer& b) {
  AddToggles(r, "Passive", b.passive, "no|yes", 1206);
  AddText(r, "NewsFix password", b.password, 20, '$', 1207);
  AddToggles(r, "NewsFix special", b.fixSpecial, "no|yes", 1208);
  AddToggles(r, "New Area-create", b.createAreas, "no|yes", 1209);
  AddToggles(r, "Compress", b.compress, "none|compress|gzip", 1210, [&b] { CompressChanged(b); });
  b.batchField = AddToggles(r, "Add batch header", b.batch, "no|yes", 1211);
}

// The rows every type has from "Organization" to the subscriptions.
void DefineCommon(Rows& r, UserBuffer& b) {
  AddLong(r, "Organization", b.org, '$', 1203);
  // SMTP interfaces get no group or subscription rows, so their subscribedField stays 0.
  if (b.type == kSmtpInterface) return;
  AddList(r, "Allowed groups", b.groupsText, 1204, [&b](int f) { PickGroups(b, f); });
  b.subscribedField = AddList(r, "Subscribed to", b.subscribed, 1205, [&b](int) { PickSubscriptions(b); });
}

void DefineFields(UserBuffer& b, int top) {
  FormClear();
  Rows r(top);
  if (b.type == kFidoUser) {
    // The check parses the text into b.address; StoreFido writes b.address, not the text.
    AddChecked(r, "Address", b.addressText, FieldCheckAddress("Address", &b.address), 1215);
    AddText(r, "SysOp", b.sysop, 50, '$', 1216);
  }
  DefineCommon(r, b);
  if (b.type == kFidoUser) DefineFido(r, b);
  if (b.type == kUucpUser) DefineUucp(r, b);
  if (b.type == kSmtpInterface) {
    AddToggles(r, "Passive", b.passive, "no|yes", 1206);
    AddLong(r, "SMTP-In path", b.smtpIn, '@', 1228, SmtpPathCheck);
    AddLong(r, "SMTP-Out path", b.smtpOut, '@', 1229, SmtpPathCheck);
  }
  if (b.type == kBagSupplier) {
    AddToggles(r, "New Area-create", b.createAreas, "no|yes", 1209);
    AddLong(r, "Search path", b.searchPath, '@', 1231);
  }
  AddText(r, "UUCP name", b.uucpName, 10, '$', 1212);
  // BAG suppliers end at Return system, with no world, sub-domain or domain rows, so those values
  // stay as read.
  if (b.type == kBagSupplier) return AddText(r, "Return system", b.returnSystem, 10, '$', 1225);
  // The compact Fido layout leaves out World registered, so its byte is stored back unchanged.
  if (b.type != kFidoUser || !Compact()) AddToggles(r, "World registered", b.world, "no|yes", 1213);
  AddToggles(r, "Allow sub-domains", b.subDomains, "no|yes", 1226);
  for (int i = 0; i < user::kDomainAddresses; ++i)
    AddChecked(r, i == 0 ? "Domain addresses" : "", b.domains[size_t(i)], DomainCheck(i == 0), 1214);
}

struct Placement {
  int row, height;
};

Placement FormPlacement(uint8_t type) {
  switch (type) {
    // The compact box starts higher and is shorter, to fit fewer than 26 screen rows; the other
    // sizes match the rows each type adds.
    case kFidoUser: return Compact() ? Placement{2, 22} : Placement{3, 26};
    case kUucpUser: return {3, 20};
    case kBagSupplier: return {5, 9};
    default: return {5, 15};
  }
}

// The double box the form sits in, with the type name on its top frame.
class FormBox {
 public:
  explicit FormBox(uint8_t type) : place_(FormPlacement(type)) {
    // The screen under the box is saved first, and the destructor restores it, so the box
    // disappears when RunForm returns.
    AreaSave(2, place_.row, 76, place_.height);
    BoxOpen(role::kFrameActive, frame::kDouble, 2, place_.row, 76, place_.height);
    // type was clamped by UserBuffer, so this index stays inside kTypeNames.
    WriteAtColour(4, place_.row, role::kFrameActive, "[" + std::string(kTypeNames[type]) + "]");
  }
  ~FormBox() { AreaRestore(); }
  int Top() const { return place_.row; }

 private:
  Placement place_;
};

// Writes into the record only what differs, so bytes of fields left alone stay as read.
void StoreText(UserRecord& rec, TextField f, const std::string& value) {
  if (value != rec.Text(f)) rec.SetText(f, value);
}
void StoreByte(UserRecord& rec, uint32_t offset, uint8_t value) {
  if (rec.Byte(offset) != value) rec.SetByte(offset, value);
}

void StoreFido(UserBuffer& b, UserRecord& rec) {
  // Compared by their text form, so an address that reads the same is not rewritten.
  if (FtnAddrToStr(GetAddress(rec.Span(), user::fido::Address)) != FtnAddrToStr(b.address))
    PutAddress(rec.Span(), user::fido::Address, b.address);
  StoreText(rec, user::fido::SysopName, Trim(b.sysop));
  StoreText(rec, user::fido::PktPassword, TrimRight(b.pkt));
  int64_t length = 0;
  // A length that cannot be read or falls outside 0 to INT32_MAX leaves the stored length
  // unchanged instead of failing the form.
  if (ReadNumber(b.maxPkt, 0, INT32_MAX, length) && rec.Long(user::fido::MaxPktLength) != length)
    rec.SetLong(user::fido::MaxPktLength, int32_t(length));
  StoreByte(rec, user::fido::Compression, b.compression);
  StoreByte(rec, user::fido::SendFormat, b.sendFormat);
  StoreByte(rec, user::fido::ExportAka, b.exportAka);
  StoreByte(rec, user::fido::DecodeFiles, b.decode);
}

// The clean-up after the form: the texts lose their blanks as they are stored.
void Store(UserBuffer& b, UserRecord& rec) {
  StoreText(rec, user::Organization, TrimRight(b.org));
  StoreText(rec, user::FixPassword, TrimRight(b.password));
  StoreText(rec, user::UucpName, TrimRight(b.uucpName));
  for (int i = 1; i <= user::kDomainAddresses; ++i)
    StoreText(rec, user::DomainAddress(i), TrimRight(b.domains[size_t(i - 1)]));
  // The group set is written only if it differs, the same rule StoreText and StoreByte follow.
  if (rec.Dword(user::AllowedGroups) != b.groups) rec.SetDword(user::AllowedGroups, b.groups);
  for (auto [value, offset] : {std::pair{b.fixSpecial, user::FixSpecial}, {b.createAreas, user::CreateAreas},
                               {b.passive, user::Passive}, {b.world, user::WorldRegistered},
                               {b.subDomains, user::AllowSubDomains}})
    StoreByte(rec, offset, value);
  // Only the current type's own fields are stored; the default case covers SMTP interfaces and any
  // clamped type.
  switch (b.type) {
    case kFidoUser: return StoreFido(b, rec);
    case kUucpUser:
      StoreByte(rec, user::uucp::Compress, b.compress);
      return StoreByte(rec, user::uucp::AddBatchHeader, b.batch);
    case kBagSupplier:
      StoreText(rec, user::bag::ReturnSystem, TrimRight(b.returnSystem));
      // Paths are trimmed on both sides, names and passwords only on the right.
      return StoreText(rec, user::bag::SearchPath, Trim(b.searchPath));
    default:
      StoreText(rec, user::smtp::SmtpInPath, Trim(b.smtpIn));
      return StoreText(rec, user::smtp::SmtpOutPath, Trim(b.smtpOut));
  }
}

int StartField(const UserBuffer& b) {
  if (b.type == kUucpUser || b.type == kBagSupplier) return b.subscribedField;
  // A Fido user whose address reads "0" starts at the Address field (field 1) so it gets filled
  // in; SMTP interfaces have no subscription field and always start at 1.
  if (b.type == kFidoUser && Trim(b.addressText) != "0") return b.subscribedField;
  return 1;
}

// Runs the form on user nr until Esc or F10 and writes what changed; the record before and after.
std::pair<UserRecord, UserRecord> RunForm(uint16_t nr) {
  UserBuffer b(nr);
  FormBox box(b.type);
  DefineFields(b, box.Top());
  // Sets the batch field's enabled state from the stored Compress value before the form is first
  // drawn.
  if (b.type == kUucpUser) CompressChanged(b);
  FormStartAt(StartField(b));
  FormDraw();
  FormRun();
  // Stores into a copy so b.rec stays the before image; the whole record is compared byte by byte,
  // and an unchanged record is never written.
  UserRecord rec = b.rec;
  Store(b, rec);
  if (!std::ranges::equal(rec.Span(), b.rec.Span())) UserWrite(nr, rec);
  return {b.rec, rec};
}

int ChooseType() {
  MenuCreate(27, 10, "New user's system type");
  MenuHelpSet(1201);
  for (const char* entry : {"Fido", "UUCP", "BAG supplier", "SMTP interface"}) MenuAdd(entry);
  MenuOpen();
  const int choice = MenuRun();
  MenuClose();
  // -1 on Esc, otherwise the type's index counted from 0 in menu order.
  return choice == kMenuEsc ? -1 : choice - kMenuFirst;
}

}  // namespace

std::string DomainAddressProblem(std::string_view value, bool first) {
  if (value.starts_with('@')) return "A domain name never starts with a @ sign.";
  if (first && value.starts_with('.')) return "The first domain must not start with a dot!";
  return {};
}

std::string CompressionText(uint8_t chosen) {
  // The value is first turned into its archiver, so the capitalised entry is the one
  // NextCompression steps from.
  chosen = ArchiverOf(chosen);
  std::string text;
  for (uint8_t v = 0; v < std::size(kCompressions); ++v)
    if (v != 8) text += (v == chosen ? std::string(kCompressions[v]) : LowerText(kCompressions[v])) + ' ';
  return FitRight(text, 35);
}

uint8_t NextCompression(uint8_t value) {
  const uint8_t archiver = ArchiverOf(value);
  // Counts 0 up to 7, then jumps from 7 to kArchiverPkt, and from kArchiverPkt back to 0: 6 gives
  // 7, 7 gives kArchiverPkt.
  return archiver == 7 ? kArchiverPkt : archiver == kArchiverPkt ? 0 : uint8_t(archiver + 1);
}

std::string UserListLine(const UserRecord& user) {
  switch (user.Byte(user::Type)) {
    case kFidoUser: {
      const std::string address = FtnAddrToStr(GetAddress(user.Span(), user::fido::Address));
      std::string sysop = TrimRight(user.Text(user::fido::SysopName));
      // Cut when the address and sysop together exceed 67 characters: a 14-character address and a
      // 60-character sysop total 74, so 50 characters of the sysop are kept plus "...".
      if (address.size() + sysop.size() > 67) sysop = sysop.substr(0, size_t(std::max<int>(0, 64 - int(address.size())))) + "...";
      return address + " (" + sysop + ") ";
    }
    case kSmtpInterface: return TrimRight(user.Text(user::UucpName)) + " (SMTP interface)";
    default: return TrimRight(user.Text(user::UucpName)) + " (" + TrimRight(user.Text(user::Organization)) + ") ";
  }
}

bool UserEdit(uint16_t nr) {
  const auto [before, after] = RunForm(nr);
  // Fido lines show only the address and sysop, so only those decide; for other types any changed
  // byte counts.
  if (before.Byte(user::Type) != kFidoUser) return !std::ranges::equal(before.Span(), after.Span());
  return before.Text(user::fido::SysopName) != after.Text(user::fido::SysopName) ||
         !std::ranges::equal(before.Span().subspan(user::fido::Address, FtnAddress::kSize),
                             after.Span().subspan(user::fido::Address, FtnAddress::kSize));
}

uint16_t UserCreate() {
  const int type = ChooseType();
  if (type < 0) return 0;
  // The record is appended before the form runs, so Esc in the form still leaves the user created
  // with the fresh record's values.
  UserRecord fresh = NewUserRecord(UserType(type), Config().record);
  const uint16_t nr = UserAppend(fresh);
  // kNilRecord means the append found no room; nothing was created and 0 tells the caller so.
  if (nr == kNilRecord) {
    MessageShow("The user base is full (" + std::to_string(kMaxRecords) + " users); no user was created");
    return 0;
  }
  // The before and after records are not needed; the caller lists the new user whatever the form
  // changed.
  RunForm(nr);
  return nr;
}

}  // namespace korv::confedit
