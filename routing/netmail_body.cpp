/*
 * Builds the new lines in a fresh list, adds their size to the message's text size, then appends
 * the old body behind them.
 */
#include "routing/netmail_body.h"

#include <utility>

#include "runtime/msgtext.h"

namespace korv {

void BodyPrepend(std::initializer_list<std::string> texts) {
  CurrentMessage& m = Msg();
  LineList lines;
  for (const std::string& text : texts) lines.AddText(text);
  m.textSize += lines.Total();
  lines.Append(m.body);
  m.body = std::move(lines);
}

}  // namespace korv
