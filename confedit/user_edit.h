// The user definitions editor: the list of the configured users, and from it their forms.
#pragma once

namespace korv::confedit {

void UserEditorRun();

}  // namespace korv::confedit
