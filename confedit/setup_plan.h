// SETUP_LOAD's first half: a setup text checked against the set-up as it is, with the form's
// rules, and turned into the changes to make. Nothing is written here.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "confedit/setup_state.h"
#include "confedit/setup_text.h"

namespace korv::confedit {

struct SetupPlan {
  // One line per change: record, field, old and new value.
  std::vector<std::string> changes;

  ConfigRecord config;  // the configuration after the load
  std::vector<std::pair<int, GroupRecord>> groups;
  // Records in use that change, whole as they are to be; new records are appended in order and
  // take the numbers after the last record, as the editor's appends do.
  std::vector<std::pair<uint16_t, AreaRecord>> areas;
  std::vector<AreaRecord> newAreas;
  std::vector<uint16_t> deletedAreas;
  std::vector<std::pair<uint16_t, UserRecord>> users;
  std::vector<UserRecord> newUsers;
  std::vector<uint16_t> deletedUsers;
  std::vector<std::pair<uint16_t, uint16_t>> subscribe, unsubscribe;  // (area, user)

  struct NewList {
    ListRecord header;
    std::vector<ListRecord> members;  // in the text's order
  };
  std::vector<std::pair<uint16_t, ListRecord>> lists;  // list headers and members
  std::vector<NewList> newLists;
  std::vector<uint16_t> deletedLists;
  std::vector<std::pair<uint16_t, uint16_t>> removedMembers;  // (list, member)
  std::vector<std::pair<uint16_t, ListRecord>> addedMembers;  // (list, member), in the text's order
};

// The changes a setup text asks for; false with the first problem and the line it is on.
bool SetupMakePlan(const std::vector<SetupSection>& sections, const SetupState& state, SetupPlan& plan,
                   SetupProblem& problem);

}  // namespace korv::confedit
