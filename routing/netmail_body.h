// Lines put at the top of the current message's body.
#pragma once
#include <initializer_list>
#include <string>

namespace korv {

// Each text becomes a line (with its carriage return), in the order given, before the body.
void BodyPrepend(std::initializer_list<std::string> texts);

}  // namespace korv
