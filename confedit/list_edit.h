// The mailing list editor: the list of the mailing lists, their forms and their members.
#pragma once

namespace korv::confedit {

void MailingListEditorRun();

}  // namespace korv::confedit
