// Choosing from the current menu: the arrow keys, Enter, Esc, and type-ahead search.
#include <string>

#include "ui/colours.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/menu_state.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace {

using menu::Menu;

constexpr char kWildcard = '\xFF';

// The entry's text from after its leading blank, compared in capitals; the wildcard matches
// any character.
bool Matches(const std::string& entry, const std::string& prefix) {
  if (entry.size() < prefix.size() + 1) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (prefix[i] != kWildcard && UpperChar(entry[i + 1]) != prefix[i]) return false;
  return true;
}

bool Find(Menu& m, const std::string& prefix) {
  for (size_t i = 0; i < m.entries.size(); ++i) {
    if (Matches(m.entries[i], prefix)) {
      m.current = static_cast<int>(i) + 1;
      return true;
    }
  }
  return false;
}

// Without a match the typed letters may stand apart: "EP" tries "E?P", "E??P", ... until
// the prefix is as wide as the menu; then the last letter goes again and the bell rings.
void Search(Menu& m, std::string& prefix) {
  const std::string typed = prefix;
  while (!Find(m, prefix)) {
    if (static_cast<int>(prefix.size()) >= m.width - 2) {
      prefix = typed.substr(0, typed.size() - 1);
      ScreenBell();
      return;
    }
    char last = prefix.back();
    prefix.back() = kWildcard;
    prefix.push_back(last);
  }
}

void Paint(const Menu& m, int entry, uint8_t role) {
  if (entry >= 1) Recolour(m.column + 1, m.row + 2 + entry, m.width - 2, role);
}

// One key; returns the result when the key ends the run, else 0.
int Handle(Menu& m, std::string& prefix, uint8_t code, uint8_t character) {
  int last = static_cast<int>(m.entries.size());
  switch (code) {
    case key::kUp:
    case key::kDown: {
      int to = m.current + (code == key::kUp ? -1 : 1);
      if (to >= 1 && to <= last) m.current = to, prefix.clear();
      return 0;
    }
    case key::kHome: case key::kPgUp: case key::kCtrlPgUp:
      m.current = 1, prefix.clear();
      return 0;
    case key::kEnd: case key::kPgDn: case key::kCtrlPgDn:
      m.current = last, prefix.clear();
      return 0;
    case key::kEsc: return kMenuEsc;
    case key::kEnter: return last > 0 ? 129 + m.current : 0;
    case key::kF1:
      if (m.topic != 0) HelpShow(m.topic);
      return 0;
    case key::kBackspace:
      if (prefix.empty()) return 0;
      prefix.pop_back();
      if (!prefix.empty()) Search(m, prefix);
      return 0;
  }
  if (code == 0 && character >= 32 && character <= 126 && static_cast<int>(prefix.size()) < ScreenColumns()) {
    prefix.push_back(UpperChar(static_cast<char>(character)));
    Search(m, prefix);
  }
  return 0;
}

}  // namespace

int MenuRun() {
  Menu* current = menu::Current();
  if (!current || !current->open) return kMenuEsc;
  Menu& m = *current;
  KeyHelpSave();
  KeyHelpShow(KeyHelpStandard().menu);
  menu::DrawFrame(m, true);
  menu::DrawEntries(m);
  std::string prefix;
  int result = 0;
  for (int drawn = 0; result == 0;) {
    if (drawn != m.current) {
      Paint(m, drawn, role::kItem);
      Paint(m, m.current, role::kMenuBar);
      drawn = m.current;
    }
    if (!prefix.empty()) {
      CursorGoto(m.column + static_cast<int>(prefix.size()) + 1, m.row + 2 + m.current);
      CursorShow();
    }
    uint8_t code = KeyRead();
    CursorHide();
    result = Handle(m, prefix, code, KeyCurrentChar());
  }
  Paint(m, m.current, role::kMenuChosen);
  menu::DrawFrame(m, false);
  KeyHelpRestore();
  return result;
}

}  // namespace korv
