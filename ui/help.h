// The help viewer: shows one topic of the help file in a window sized to its text and follows
// the topic's cross-references; F1 goes to the index topic, Esc there back to the topic.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// The name is kept whole, as stored (DOS or host form).
void HelpFileSet(std::string_view name);

// Shows the topic until Esc. A missing name, file or topic and a damaged file are reported in
// a message box. The colour role and the cursor are as before afterwards.
void HelpShow(uint16_t topic);

}  // namespace korv
