// Files carried in mail bodies: MIME base64 parts, uuencoded and xxencoded blocks, decoded into
// the decode directory while the body is written. Off until SetDecodeDirectory switches it on.
#pragma once
#include <string>
#include <string_view>

#include "runtime/msgtext_lines.h"

namespace korv {

// Decoding off, no directory (program start).
void DecodeReset();
// directory: where decoded files go; names are made 8.3 and never replace a file there.
void SetDecodeDirectory(bool enable, std::string_view directory);

// Takes the line at cursor into line and moves the cursor on. When that line starts a block, the
// block's lines are taken too; true when a file was completed: line is then the report line.
// On any error the cursor is put back after the first line, which stays a plain line.
bool DecodeMIME(const LineList& body, size_t& cursor, std::string& line);

}  // namespace korv
