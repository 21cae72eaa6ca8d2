// An empty system for the area imports and exports: configuration with three AKAs, the five
// databases, helpers to add links, and the areas as a table of fields to compare.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "confedit/area_io.h"
#include "core/log.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/ftnaka.h"
#include "tests/support/aka.h"
#include "tests/support/tempdir.h"

namespace korv::test {

// What an import showed, in order.
struct RecordingView : confedit::ImportView {
  void Line(std::string_view text, bool highlight) override { lines.push_back((highlight ? "!" : "") + std::string(text)); }
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void Status(std::string_view text) override { status.emplace_back(text); }
  bool Cancelled() override { return false; }
  std::vector<std::string> lines, messages, status;
};

// The SEEN-BY AKAs of an area as "1,2".
inline std::string SeenBy(const AreaRecord& a) {
  std::string s;
  for (int k = 1; k <= kAkaSetAkas; ++k)
    if (AkaSetTest(a.SeenByAkas(), k)) s += (s.empty() ? "" : ",") + std::to_string(k);
  return s;
}

class AreaSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenSystem(dir); }
  void TearDown() override {
    DbCloseAll();
    LogClose();
  }

  static void OpenSystem(const TempDir& where) {
    DbCloseAll();
    LogSetFileName(where / "KORVANE.LOG");  // never into the directory the tests run in
    Configuration& c = Config();
    c = Configuration{};
    ConfigSetDefaults(c.record);
    c.fileName = where / "KRVCFG.TDB";
    c.systemPath = where.path();
    c.record.SetText(cfg::SystemPath, where.path());
    SetAka(1, "2:280/100");
    SetAka(2, "2:280/200");
    SetAka(3, "1:100/1.7");
    ASSERT_TRUE(DbOpenAll(DbUser::Editor, where.path()));
  }
  static uint16_t AddFido(const std::string& address) {
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    return UserAppend(u);
  }
  static uint16_t AddUucp(const std::string& name) {
    UserRecord u = NewUserRecord(kUucpUser, Config().record);
    u.SetText(user::UucpName, name);
    return UserAppend(u);
  }

  // Subscribers of an area in chain order: Fido addresses, UUCP names.
  static std::string Links(const AreaRecord& a) {
    std::string s;
    ChainIterator it(a);
    for (uint16_t nr; it.Next(nr);) {
      UserRecord u;
      UserRead(nr, u);
      s += " " + (u.Byte(user::Type) == kFidoUser ? FtnAddrToStr(GetAddress(u.Span(), user::fido::Address))
                                                   : u.Text(user::UucpName));
    }
    return s;
  }
  // One line per area: the fields the imports set.
  static std::string AreaTable() {
    std::string t;
    for (uint32_t n = 1; n <= AreaCount(); ++n) {
      AreaRecord a;
      AreaRead(n, a);
      t += a.Text(area::FidoName) + "|" + a.Text(area::UsenetName) + "|type " + std::to_string(a.Byte(area::AreaType)) +
           "|base " + std::to_string(a.Byte(area::FidoBaseType)) + "|" + a.Text(area::FidoPath) + "|" +
           TrimGroups(a.Dword(area::Groups)) + "|m" + std::to_string(a.Word(area::FidoLimit)) + " d" +
           std::to_string(a.Word(area::FidoAge)) + "|aka " + std::to_string(a.Byte(area::OriginAka)) + " sb " +
           SeenBy(a) + "|" + Links(a) + "\n";
    }
    return t;
  }
  static std::string TrimGroups(GroupSet g) {
    std::string s;
    for (int k = 0; k < kGroupCount; ++k)
      if (g >> k & 1u) s += char('A' + k);
    return s;
  }

  TempDir dir;
};

}  // namespace korv::test
