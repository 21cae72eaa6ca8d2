// Sending a netmail back to its sender with the reason.
#pragma once
#include <string_view>

namespace korv {

// Turns the current netmail into a bounce from `sender` to its sender, with the template
// BNCFIDO.TXT (or the built-in text) and the original text, and routes the bounce.
void BounceNetmail(std::string_view sender, std::string_view reason);

}  // namespace korv
