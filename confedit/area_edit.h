// The area definitions editor: the groups question, then the list of the areas in them.
#pragma once

namespace korv::confedit {

void AreaEditorRun();

}  // namespace korv::confedit
