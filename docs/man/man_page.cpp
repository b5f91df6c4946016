// Turns a manual page written in a small plain-text markup into roff for
// man(1), so each page has one readable source. The markup:
//
//   % TITLE SECTION          first line: the page's title and section
//   # HEADING                a section (.SH); ## a subsection (.SS)
//   : term                   a tagged paragraph: the term, then its text on
//                            the following lines
//   ```                      lines up to the closing ``` are shown as they are
//   **bold**, *italic*, `code` (bold) inside text; a blank line ends a paragraph
//
// Usage: numbrel-man-page SOURCE OUTPUT VERSION
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Characters roff would read as commands or escapes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A line roff would take for a request.
std::string Guarded(std::string line) {
  if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line.insert(0, "\\&");
  return line;
}

// Inline markup: **bold**, `code` (bold) and *italic*.
std::string Inline(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    struct Mark {
      const char* open;
      const char* font;
    } const marks[] = {{"**", "\\fB"}, {"`", "\\fB"}, {"*", "\\fI"}};
    bool marked = false;
    for (const Mark& m : marks) {
      const std::string open = m.open;
      if (text.compare(i, open.size(), open) != 0) continue;
      const size_t end = text.find(open, i + open.size());
      if (end == std::string::npos || end == i + open.size()) continue;
      out += m.font + Escape(text.substr(i + open.size(), end - i - open.size())) + "\\fR";
      i = end + open.size();
      marked = true;
      break;
    }
    if (marked) continue;
    out += Escape(std::string(1, text[i]));
    ++i;
  }
  return Guarded(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: numbrel-man-page SOURCE OUTPUT VERSION\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::ostringstream out;
  std::string line;
  int number = 0;
  bool verbatim = false, paragraph = false, started = false;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line.rfind("% ", 0) != 0) {
        std::cerr << argv[1] << ":1: the first line must be '% TITLE SECTION'\n";
        return 1;
      }
      std::istringstream header(line.substr(2));
      std::string title, section;
      header >> title >> section;
      out << ".TH " << title << ' ' << section << " \"\" \"Numbrel Pro " << argv[3] << "\" \"User Commands\"\n";
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      out << (verbatim ? ".fi\n.RE\n" : ".PP\n.RS 4\n.nf\n");
      verbatim = !verbatim;
      paragraph = false;
      continue;
    }
    if (verbatim) {
      out << Guarded(Escape(line)) << '\n';
      continue;
    }
    if (line.empty()) {
      paragraph = false;
      continue;
    }
    if (line.rfind("## ", 0) == 0) {
      out << ".SS " << Escape(line.substr(3)) << '\n';
      started = true;
      paragraph = true;
    } else if (line.rfind("# ", 0) == 0) {
      out << ".SH " << Escape(line.substr(2)) << '\n';
      started = true;
      paragraph = true;
    } else if (line.rfind(": ", 0) == 0) {
      out << ".TP\n" << Inline(line.substr(2)) << '\n';
      paragraph = true;
    } else {
      if (!started) {
        std::cerr << argv[1] << ":" << number << ": text before the first heading\n";
        return 1;
      }
      if (!paragraph) out << ".PP\n";
      out << Inline(line) << '\n';
      paragraph = true;
    }
  }
  if (verbatim) {
    std::cerr << argv[1] << ": a ``` block is not closed\n";
    return 1;
  }
  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file.flush()) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
