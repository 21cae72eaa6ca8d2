// The group descriptions editor: the 26 groups, each with a description, a default origin AKA
// and a read-only flag. Groups are never added or removed.
#pragma once
#include <string>

namespace korv::confedit {

void GroupEditorRun();

// The group's line in the list: letter, description, default origin AKA, read-only mark.
std::string GroupEditLine(int group);

}  // namespace korv::confedit
