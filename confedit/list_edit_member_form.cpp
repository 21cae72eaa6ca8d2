// The three member forms.
#include <functional>
#include <string>

#include "confedit/list_edit_members.h"
#include "confedit/screen_fields.h"
#include "core/ftnaddress.h"
#include "core/text.h"
#include "ui/fieldcheck.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/write.h"

namespace korv::confedit {

namespace {

// The toggle options in stored order with base 0: access byte 0 is full, 1 receive-only and 2
// post-only, the same values AccessMark turns into (rw), (ro) and (wo).
constexpr const char* kAccess = "full|receive-only|post-only";

// The member as its form edits it.
struct MemberBuffer {
  // Copies every field any of the three forms uses, whatever the member's kind. Each text is
  // padded to its field's width (48 for the address text, 50 for the others) because Rows::Text
  // takes the field length and mask from the buffer's size.
  explicit MemberBuffer(const ListRecord& rec)
      : address(GetAddress(rec.Span(), list::Address)),
        addressText(Padded(FtnAddrToStr(address), 48)),
        name(Padded(rec.Text(list::Name), 50)),
        email(Padded(rec.Text(list::EmailAddress), 50)),
        uucp(Padded(rec.Text(list::UucpAddress), 50)),
        access(rec.Byte(list::Access)) {}

  // What Store writes back: the address field's check is handed a pointer to it, while addressText
  // is only the text shown and typed.
  FtnAddress address;
  std::string addressText, name, email, uucp;
  uint8_t access;
};


// One field a row from the box's first inner row: the label, then the field.
class Rows {
 public:
  Rows(int labelColumn, int fieldColumn, int row) : label_(labelColumn), field_(fieldColumn), row_(row) {}
  // The field's width and mask both come from value.size(), so the buffer must already be padded
  // to the field's room before this call.
  void Text(std::string_view label, std::string& value, uint16_t topic, FieldCheck check = {}) {
    Label(label);
    if (check) FieldAddCheckOne(field_, row_, int(value.size()), value, Mask('$', value.size()), std::move(check));
    else FieldAddOne(field_, row_, int(value.size()), value, Mask('$', value.size()));
    Done(topic);
  }
  void Access(uint8_t& value) {
    Label("Access");
    FieldAddToggles(field_, row_, value, kAccess, 0);
    Done(4014);
  }

 private:
  void Label(std::string_view text) const { WriteAt(label_, row_, text); }
  // Each field takes one row, so the row advances once the field's help topic is set.
  void Done(uint16_t topic) {
    FieldHelpSet(0, topic);
    ++row_;
  }
  int label_, field_, row_;
};

struct Box {
  int column, width, height;
};

// Each box height is the field rows plus the two frame rows. Fido has 3 fields, giving 5; gateway
// has 4, giving 6; UUCP and any other kind have 2, giving 4.
Box BoxOf(uint8_t kind) {
  switch (kind) {
    case kFidoMember: return {10, 62, 5};
    case kGatewayMember: return {5, 69, 6};
    default: return {10, 62, 4};
  }
}

// Both layouts start at row 17, the first inner row of the box that MemberFormRun opens at row 16.
void DefineFields(uint8_t kind, MemberBuffer& b) {
  if (kind == kGatewayMember) {
    Rows r(7, 22, 17);
    r.Text("E-mail address", b.email, 4250);
    r.Text("Gateway user", b.name, 4251);
    r.Text("Gateway AKA", b.addressText, 4252, FieldCheckAddress("Gateway AKA", &b.address));
    return r.Access(b.access);
  }
  Rows r(12, 20, 17);
  if (kind == kFidoMember) {
    r.Text("Address", b.addressText, 4020, FieldCheckAddress("Address", &b.address));
    r.Text("Name", b.name, 4021);
  } else {
    r.Text("Address", b.uucp, 4030);
  }
  r.Access(b.access);
}

// A UUCP member stores only its address text. Fido and gateway members store the parsed address
// and the name, and only a gateway member adds the e-mail address. Every kind stores the access
// byte. Texts are trimmed so that the padding is not stored.
void Store(uint8_t kind, const MemberBuffer& b, ListRecord& rec) {
  if (kind == kUucpMember) rec.SetText(list::UucpAddress, Trim(b.uucp));
  else {
    PutAddress(rec.Span(), list::Address, b.address);
    rec.SetText(list::Name, Trim(b.name));
  }
  if (kind == kGatewayMember) rec.SetText(list::EmailAddress, Trim(b.email));
  rec.SetByte(list::Access, b.access);
}

}  // namespace

// The form edits copies in a MemberBuffer. The record takes them only after the screen area is
// restored and the form stack popped. Store runs however the form was left, because no key is
// checked.
void MemberFormRun(ListRecord& member) {
  const uint8_t kind = member.Byte(list::Kind);
  MemberBuffer b(member);
  const Box box = BoxOf(kind);
  FormPush();
  AreaSave(box.column, 16, box.width, box.height);
  BoxOpen(role::kFrameActive, frame::kDouble, box.column, 16, box.width, box.height);
  FormClear();
  DefineFields(kind, b);
  FormDraw();
  FormRun();
  AreaRestore();
  FormPop();
  Store(kind, b, member);
}

}  // namespace korv::confedit
