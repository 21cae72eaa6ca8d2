// F6 and F7: tagging or untagging every item whose text contains a typed argument.
#include <string>

#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/form.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keys.h"
#include "ui/picklist_state.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv::picklist {

namespace {

constexpr int kArgumentLength = 254;

// The argument typed into a small box; false when the box was left without Enter.
bool AskArgument(bool tag, std::string& argument) {
  FormPush();
  FormClear();
  AreaSave(30, 10, 20, 5);
  BoxOpen(role::kFrameActive, frame::kDouble, 30, 10, 20, 5);
  WriteAt(32, 11, tag ? "Tag argument?" : "Untag argument?");
  std::string typed(kArgumentLength, ' ');
  FieldDefineLongOne(1, 32, 13, kArgumentLength, 16, 1, 1, typed, std::string(kArgumentLength, '$'));
  FieldEditCurrent({});
  bool accepted = KeyCurrentCode() == key::kEnter;
  FormPop();
  AreaRestore();
  argument = UpperText(TrimRight(typed));
  return accepted;
}

}  // namespace

// An empty argument is in every text.
void TagByArgument(List& l, bool tag) {
  std::string argument;
  if (!AskArgument(tag, argument)) return;
  for (Item& item : l.items) {
    if (IsInfo(item.key) || item.tagged == tag) continue;
    if (!argument.empty() && UpperText(item.text).find(argument) == std::string::npos) continue;
    item.tagged = tag;
    l.tagged += tag ? 1 : -1;
  }
}

}  // namespace korv::picklist
