// The checks of a setup text that look at more than one record: subscriptions to the areas the
// set-up will have, the Usenet names of the areas, and the message bases the areas claim.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "confedit/setup_plan.h"

namespace korv::confedit {

// An area the text names, and the line of its section.
struct AreaLine {
  uint16_t nr;
  int line;
};
// A user the text names, its Areas entry (null when left out: no subscriptions).
struct UserAreas {
  uint16_t user;
  const SetupEntry* entry;
  int line;
  std::string who;
};

class SetupChecks {
 public:
  SetupChecks(const SetupState& s, SetupPlan& p, SetupProblem& problem);
  // The subscriptions each user is to have, areas offered as the subscription dialog offers
  // them (not netmail, in one of the user's allowed groups); adds them to the plan.
  bool Subscriptions(const std::vector<UserAreas>& users);
  // An area's new Usenet name is no other area's.
  bool UsenetNames(const std::vector<AreaLine>& areas);
  // The base of an area whose path, base type or area type changes (or a new area's) passes the
  // refusals of the area form, with the configuration and the areas as they are to be.
  bool Bases(const std::vector<AreaLine>& areas);

 private:
  bool Fail(int line, std::string text);
  // The area as it is to be; null when it is deleted or never was.
  const AreaRecord* Area(uint16_t nr) const;
  const UserRecord& User(uint16_t nr) const;
  bool Subscribe(const UserAreas& u, const std::vector<uint16_t>& wanted);

  const SetupState& s_;
  SetupPlan& p_;
  SetupProblem& problem_;
  std::vector<const AreaRecord*> areas_;  // by number, as they are to be
  std::vector<const UserRecord*> users_;
};

}  // namespace korv::confedit
