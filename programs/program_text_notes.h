// A program edited as a whole text in the editor: replacing the program by a
// text with nothing changed when the text cannot be made (its parse errors,
// or a structure error of the steps it gives), and the user's own comments,
// blank lines and spacing kept in that text for as long as the program stays
// open, even across other edits of its steps. Texts are those of
// programs/program_text.h.
#pragma once

#include <string>
#include <vector>

#include "programs/program_text.h"

// Replaces the program's steps and stack setting by the source's (a text
// ProgramTextParse read). When the steps cannot be made or do not validate,
// the program is put back byte for byte (breakpoints too) and *error tells
// the line.
bool ProgramApplySource(Program* program, const ProgramSource& source, ProgramTextError* error);

class ProgramTextNotes {
 public:
  // The text just applied to the program (source is how it was read).
  void Remember(Program* program, const std::u16string& name, const std::string& text, const ProgramSource& source);
  void Forget();
  bool Empty() const { return lines_.empty(); }

  // The program's text now: the text remembered, where the program still has
  // the steps it gave, with its comments, blank lines and the user's way of
  // writing each step; steps changed since then in the form export writes.
  // Without a text remembered, ProgramToText's.
  std::string TextFor(Program* program, const std::u16string& name) const;

 private:
  std::vector<std::string> lines_;      // the text remembered, by line
  bool finalNewline_ = false;
  std::vector<int> stepLines_;          // each step's line in it (from 1)
  std::vector<std::string> canonical_;  // each step as export wrote it then
  std::vector<std::string> header_;     // the header export wrote then
};
