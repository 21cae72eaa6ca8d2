// Compiles the help texts, kept as a readable UTF-8 source, into the help file the viewer
// reads (ui/helpfile.h). The source:
//
//   ; a comment
//   .topic 65432 index        starts a topic: its number and an optional name for links
//   .link M menus             a cross-reference: a key and the topic's number or name
//   any other line            a line of the topic; a leading "\" is dropped, so "\.x" and
//                             "\;x" start with "." and ";"
//
// A key is one ASCII character (either case works) or a key name: F2-F12, Enter, Tab, PgUp,
// PgDn, Home, End, Ins, Del, Left, Right, Up, Down, Backspace. Blank lines at the end of a
// topic are dropped. Every topic must fit an 80 x 25 screen, and the index topic must exist.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct HelpCompileResult {
  std::string file;                 // the help file's bytes, when errors is empty
  std::vector<std::string> errors;  // "name:line: what"
};

HelpCompileResult HelpCompile(std::string_view source, std::string_view sourceName);

}  // namespace korv
