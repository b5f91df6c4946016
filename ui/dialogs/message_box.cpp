#include "ui/dialogs/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "resources/bitmaps.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_layout.h"
#include "ui/widgets/widget.h"

namespace {

constexpr int32_t kMargin = 10;
constexpr int32_t kIconSize = 24;
constexpr int32_t kIconGap = 10;
constexpr int32_t kButtonWidth = 56;
constexpr int32_t kButtonHeight = 23;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kButtonPadding = 8;  // each side of a named button's text
constexpr uint16_t kFirstNamedButton = kMessageBoxFirstNamed;
constexpr int32_t kTextToButtons = 14;
// Room the label keeps beyond the widest line, so that it never wraps a line
// again by a pixel of its own.
constexpr int32_t kTextSlack = 8;

// Created once and shared by all measuring here. The line breaks are right only while this matches
// the font the label is drawn in.
const HostFont* TextFont() {
  // The dialogs' 8-point face, as the static controls draw it.
  static HostFont* font = HostCreateFont(u"Arial", 11, 400, false, false);
  return font;
}

int32_t Width(std::u16string_view text) {
  return HostTextWidth(TextFont(), text.data(), text.size());
}

// Breaks the text into lines no wider than width: at spaces where it can, in
// a word too long for a line wherever it must. Line breaks of the text stay.
std::vector<std::u16string> Wrap(std::u16string_view text, int32_t width) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The test includes the end of the text, so an empty text gives one empty line, and a text
  // ending in a line break gives an empty last line.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view paragraph = text.substr(start, end - start);
    std::u16string line;
    size_t at = 0;
    while (at < paragraph.size()) {
      const size_t spaceEnd = paragraph.find_first_not_of(u' ', at);
      if (spaceEnd == std::u16string_view::npos) break;
      size_t wordEnd = paragraph.find(u' ', spaceEnd);
      if (wordEnd == std::u16string_view::npos) wordEnd = paragraph.size();
      const std::u16string_view spaces = paragraph.substr(at, spaceEnd - at);
      std::u16string_view word = paragraph.substr(spaceEnd, wordEnd - spaceEnd);
      // The run of spaces before a word is kept inside a line but dropped when the word starts
      // one, so wrapped lines and paragraphs are not indented.
      std::u16string candidate = line.empty() ? std::u16string(word) : line + std::u16string(spaces) + std::u16string(word);
      if (Width(candidate) <= width) {
        line = candidate;
      } else {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than a line is cut where it must be.
        while (Width(word) > width && word.size() > 1) {
          size_t fit = 1;
          while (fit < word.size() && Width(word.substr(0, fit + 1)) <= width) ++fit;
          lines.emplace_back(word.substr(0, fit));
          word.remove_prefix(fit);
        }
        line = std::u16string(word);
      }
      at = wordEnd;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Zero means no icon; MessageBoxShow then starts the text at 12 instead of 44 pixels.
uint16_t IconFor(uint32_t style) {
  switch (style & kAlertStyleIcon) {
    case 0x10: return kBitmapIconStop;
    case 0x20: return kBitmapIconQuestion;
    case 0x30: return kBitmapIconWarning;
    case 0x40: return kBitmapIconInformation;
    default: return 0;
  }
}

// The buttons of a box: their texts left to right and the end codes they
// give. Escape and the frame's close send Cancel (2), which the box turns
// into its last button's code.
struct MessagePane : Widget {
  int32_t escapeCode;
};

uint32_t MessagePaneHandle(Widget* w, const WidgetEvent& event, uintptr_t*) {
  auto* pane = static_cast<MessagePane*>(w);
  if (event.type != kEvButtonClicked && event.type != kEvMenuCommand) return 0;
  if (event.word == 2) {
    DialogEnd(event.window, pane->escapeCode);
    return 1;
  }
  if (event.word >= kFirstNamedButton) {
    DialogEnd(event.window, static_cast<int32_t>(event.word));
    return 1;
  }
  return 0;
}

struct BoxButton {
  std::u16string_view text;
  uint16_t id;
};

// Lays the box out and runs it: the end code, kDialogFailed when it could
// not be shown.
int32_t RunBox(HostWindow owner, std::u16string_view caption, std::u16string_view text, uint32_t style,
               const std::vector<BoxButton>& buttons) {
  HostStart();
  const uint16_t icon = IconFor(style);
  const int32_t textX = icon ? kMargin + kIconSize + kIconGap : kMargin + 2;
  int32_t buttonWidth = kButtonWidth;
  for (const BoxButton& b : buttons) buttonWidth = std::max(buttonWidth, Width(b.text) + 2 * kButtonPadding);
  const int32_t count = static_cast<int32_t>(buttons.size());
  const int32_t buttonsWidth = count * buttonWidth + (count - 1) * kButtonGap;

  const std::vector<std::u16string> lines = Wrap(text, kMessageBoxMaxWidth - textX - kMargin - kTextSlack);
  int32_t textWidth = 0;
  std::u16string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    textWidth = std::max(textWidth, Width(lines[i]));
    if (i) joined += u'\n';
    joined += lines[i];
  }
  // As the label lays the lines out: they stand further apart than the
  // font's cell, and its face may break a line again; a box sized by cells
  // cut the end of a long message.
  int32_t textHeight = HostTextLinesHeight(TextFont(), joined.data(), joined.size(), textWidth + kTextSlack);
  // A text taller than the box may grow scrolls inside it, so the buttons
  // always show.
  const int32_t aroundText = kMargin + 2 + kTextToButtons + kButtonHeight + kMargin;
  const int32_t room = DialogMaxClientHeight(owner) - aroundText;
  const bool scrolls = textHeight > room;
  if (scrolls) textHeight = std::max(room, kIconSize);

  DialogLayout layout;
  layout.caption = caption.empty() ? std::u16string(u"Numbrel Pro") : std::u16string(caption);
  layout.centred = true;
  layout.centredOnOwner = true;
  layout.width = scrolls ? kMessageBoxMaxWidth
                         : std::clamp(std::max(textX + textWidth + kTextSlack + kMargin, buttonsWidth + 2 * kMargin),
                                      kMessageBoxMinWidth, kMessageBoxMaxWidth);
  int32_t top = kMargin + 2;
  int32_t textY = top;
  int32_t contentBottom = top + textHeight;
  if (icon) {
    // A short message sits level with the middle of the icon.
    if (textHeight < kIconSize) textY = top + (kIconSize - textHeight) / 2;
    contentBottom = std::max(top + kIconSize, textY + textHeight);
    layout.controls.push_back({u"STATIC", u"", kDialogUnnamed, {kMargin, top, kMargin + kIconSize, top + kIconSize},
                               kStyleChild | kStyleVisible | kStaticIcon, icon, kDialogFontText});
  }
  if (scrolls)
    // The text field wraps the lines itself, beside its scroll bar.
    layout.controls.push_back({u"EDIT", std::u16string(text), kMessageBoxTextId,
                               {textX, textY, layout.width - kMargin, textY + textHeight + 2},
                               kStyleChild | kStyleVisible | kStyleVScroll | kEditMultiLine | kEditReadOnly, 0,
                               kDialogFontText});
  else
    layout.controls.push_back({u"STATIC", joined, kMessageBoxTextId,
                               {textX, textY, textX + textWidth + kTextSlack, textY + textHeight + 2},
                               kStyleChild | kStyleVisible | kStaticLeft, 0, kDialogFontText});
  const int32_t buttonsY = contentBottom + kTextToButtons;
  int32_t buttonX = (layout.width - buttonsWidth) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    layout.controls.push_back({u"BUTTON", std::u16string(buttons[i].text), buttons[i].id,
                               {buttonX, buttonsY, buttonX + buttonWidth, buttonsY + kButtonHeight},
                               kStyleChild | kStyleVisible | kStyleTabStop | (i == 0 ? kButtonDefault : kButtonPush),
                               0, kDialogFontText});
    buttonX += buttonWidth + kButtonGap;
  }
  layout.height = buttonsY + kButtonHeight + kMargin;

  MessagePane pane;
  initWidget(&pane, &kWidgetOps, nullptr, 0, 0, nullptr);
  static const WidgetOps ops = [] {
    WidgetOps o = kWidgetOps;
    o.handleEvent = MessagePaneHandle;
    return o;
  }();
  pane.ops = &ops;
  pane.escapeCode = buttons.back().id;
  return DialogRunLayout(layout, owner, &pane);
}

}  // namespace

int MessageBoxShow(HostWindow owner, std::u16string_view caption, std::u16string_view text, uint32_t style,
                   const std::u16string_view* names) {
  const bool hasCancel = (style & kAlertStyleButtons) == kAlertStyleOkCancel;
  std::vector<BoxButton> buttons{{names ? names[0] : u"OK", 1}};
  if (hasCancel) buttons.push_back({names ? names[1] : u"Cancel", 2});
  const int32_t code = RunBox(owner, caption, text, style, buttons);
  if (code == kDialogFailed) return 0;
  return code == 1 ? 1 : 2;
}

int MessageBoxChoose(HostWindow owner, std::u16string_view caption, std::u16string_view text, uint32_t style,
                     const std::u16string_view* texts, size_t count) {
  if (!texts || count == 0) return MessageBoxShow(owner, caption, text, style);
  std::vector<BoxButton> buttons;
  for (size_t i = 0; i < std::min<size_t>(count, 3); ++i)
    buttons.push_back({texts[i], static_cast<uint16_t>(kFirstNamedButton + i)});
  const int32_t code = RunBox(owner, caption, text, style, buttons);
  if (code < kFirstNamedButton) return 0;  // failed, or the quit message came
  return code - kFirstNamedButton + 1;
}

int DesktopAlertPresent(void*, const AlertMessage& message) {
  // An alert's own names for OK and Cancel keep those buttons' ids.
  if (message.namesOkCancel && message.buttonCount == 2)
    return MessageBoxShow(static_cast<HostWindow>(message.owner), message.title, message.text, message.style,
                          message.buttons);
  return MessageBoxChoose(static_cast<HostWindow>(message.owner), message.title, message.text, message.style,
                          message.buttons, message.buttonCount);
}

void InstallDesktopAlerts() { AlertSetPresenter(DesktopAlertPresent, nullptr); }
