// Checks the five databases without changing them: whole records, subscription chains that
// agree from both sides, mailing list member chains.
#pragma once

namespace korv::util {

void DatabaseCheck();

}  // namespace korv::util
