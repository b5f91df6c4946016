// Answers the desktop's modal message boxes in tests, without the test itself
// including Qt. While an answerer lives, the first box that shows is answered
// with the button of the given text (or closed when it has none, so a wrong
// box never blocks) and what it said is kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct MessageBoxSeen {
  bool shown = false;
  std::u16string text;    // the message
  std::u16string detail;  // the informative text under it
  std::vector<std::u16string> buttons;
};

class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(std::u16string button);
  ~MessageBoxAnswerer();
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
  const MessageBoxSeen& seen() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// Runs what is due on the desktop's event loop now.
void ProcessDesktopEvents();
