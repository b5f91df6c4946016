/*
 * Lays an edit box, an error list and two buttons over the editor's form and turns the typed text
 * back into the program. Opening hides the form's visible controls and fills the box from the
 * notes; closing destroys the pane's windows and shows those controls again. Applying parses the
 * text, checks the name and only then changes the program; a failure at one of these steps lists
 * the errors and leaves the pane open. Button events become EditorCommand calls, and the shortcut
 * keys post the buttons' command messages. The functions share one state, g.
 */
#include "ui/editor/editor_text_pane.h"

#include <algorithm>
#include <vector>

#include "host/controls.h"
#include "host/message_loop.h"
#include "host/sys/utf8.h"
#include "platform/db_store.h"
#include "platform/sound.h"
#include "programs/program.h"
#include "programs/program_text.h"
#include "programs/program_text_notes.h"
#include "ui/draw/fonts.h"
#include "ui/editor/editor_form.h"
#include "ui/editor/editor_leaving.h"
#include "ui/widgets/geometry.h"

namespace {

constexpr uint8_t kPaneFont = 6;
constexpr int32_t kButtonHeight = 18;  // device pixels
constexpr int32_t kButtonWidth = 60;
constexpr int32_t kErrorsHeight = 42;
constexpr int32_t kGap = 2;
// Stands before the shown name in the stored one, so it is put in front before comparing with
// ProgramInfo's name or asking DbFind.
constexpr char16_t kNamePrefix[] = u"nbrQ";

// There is one pane at a time. The four windows are null while it is closed; notes outlives a
// close, so the next opening can show the applied text again.
struct TextPane {
  bool shown = false;
  HostWindow text = nullptr, errors = nullptr, apply = nullptr, cancel = nullptr;
  HostWindowProc textProc = nullptr;
  std::vector<HostWindow> covered;  // the form's controls hidden under the pane
  std::u16string errorsShown;
  ProgramTextNotes notes;
  Pane* form = nullptr;
};
TextPane g;

void Press(uint16_t id) {
  if (!g.form) return;
  HostWindow button = id == kEditorTextApply ? g.apply : g.cancel;
  // Posted rather than sent: the command closes the pane and destroys the text window, which must
  // not happen while that window's own TextKeys is still running.
  HostPostMessage(g.form->window, kMsgCommand, id, reinterpret_cast<uintptr_t>(button));
}

// In the text: Escape cancels, Ctrl+Enter applies, as the buttons do.
uintptr_t TextKeys(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgKeyDown && word == kKeyEscape) {
    Press(kEditorTextCancel);
    return 0;
  }
  // For key messages lparam carries the modifiers. Returning 0 without calling textProc keeps the
  // Enter out of the text.
  if (type == kMsgKeyDown && word == kKeyReturn && (lparam & kModControl)) {
    Press(kEditorTextApply);
    return 0;
  }
  return g.textProc ? g.textProc(window, type, word, lparam) : HostDefaultProc(window, type, word, lparam);
}

// Stacks from the bottom up: buttons, errors, then the text in what is left. A client area of 160
// by 240 puts the buttons at y 220 (x 36 and 98) and the errors at 176, and gives the text a
// height of 174. When the form is too low for that, the text shrinks to height 0 rather than a
// negative one.
void Place(Pane* form) {
  HostRect client{};
  if (!form || !HostClientRect(form->window, &client)) return;
  const int32_t width = client.right, height = client.bottom;
  const int32_t buttonsTop = height - kButtonHeight - kGap;
  const int32_t errorsTop = buttonsTop - kErrorsHeight - kGap;
  HostMoveWindow(g.text, 0, 0, width, std::max(0, errorsTop - kGap), true);
  HostMoveWindow(g.errors, 0, errorsTop, width, kErrorsHeight, true);
  HostMoveWindow(g.apply, width - 2 * (kButtonWidth + kGap), buttonsTop, kButtonWidth, kButtonHeight, true);
  HostMoveWindow(g.cancel, width - kButtonWidth - kGap, buttonsTop, kButtonWidth, kButtonHeight, true);
}

// The 10 by 10 size is only a placeholder; Place sets the real bounds once all four windows exist.
HostWindow Make(const char16_t* cls, const char16_t* caption, uint32_t style, uint16_t id, HostWindow parent) {
  HostWindow w = HostCreateWindow(cls, caption, kStyleChild | kStyleVisible | kStyleTabStop | style, 0, 0, 10, 10,
                                  parent, id, nullptr);
  if (w) HostSendMessage(w, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(fontPlatformHandle(kPaneFont)));
  return w;
}

void ShowErrors(const std::vector<ProgramTextError>& errors, size_t omitted) {
  std::u16string list;
  std::vector<int32_t> lines;
  for (const ProgramTextError& e : errors) {
    if (!list.empty()) list += u"\n";
    list += u"Line " + Utf8ToUtf16(std::to_string(e.line)) + u": " + Utf8ToUtf16(e.message);
    // An error without a line above 0 is still listed but marks nothing in the text.
    if (e.line > 0) lines.push_back(e.line);
  }
  if (omitted) list += u"\n" + Utf8ToUtf16(std::to_string(omitted)) + u" more";
  g.errorsShown = list;
  HostSetText(g.errors, list.c_str());
  HostEditMarkLines(g.text, lines);
  // The keys back in the text, at the first line marked.
  HostSetFocus(g.text);
  if (!errors.empty()) SoundPlay(kSoundExclamation);
}

// A new name in the header, checked as Details checks it: the text's line
// says what is wrong.
bool NameAccepted(Program* program, const ProgramSource& source, std::vector<ProgramTextError>* errors) {
  const std::u16string& name = source.name;
  if (name == EditorShownName()) return true;
  const ProgramInfoResult info = ProgramInfo(program);
  // Going back to the stored name while another rename is pending is no clash; without this test
  // DbFind below would find the program itself and refuse it.
  if (kNamePrefix + name == info.name) return true;
  if (const std::u16string problem = EditorNameProblem(name); !problem.empty()) {
    errors->push_back({source.nameLine, Utf16ToUtf8(problem)});
    return false;
  }
  if (DbFind(info.folder, kNamePrefix + name) != 0) {
    errors->push_back({source.nameLine, "a program named '" + Utf16ToUtf8(name) + "' already exists"});
    return false;
  }
  return true;
}

void Rename(Program* program, const std::u16string& name) {
  if (name == EditorShownName()) return;
  EditorSetPendingName(kNamePrefix + name == ProgramInfo(program).name ? u"" : name);
}

}  // namespace

bool EditorTextShown() { return g.shown; }

void EditorTextOpen(Pane* form, Program* program, const std::u16string& name) {
  if (g.shown || !form || !program) return;
  g.form = form;
  g.covered.clear();
  // Runs before the pane's own windows are made, so they are not among the covered ones. Controls
  // already hidden are left out and so stay hidden when the pane closes.
  HostForEachChild(
      form->window,
      [](HostWindow child, void*) {
        if (HostIsVisible(child)) g.covered.push_back(child);
      },
      nullptr);
  // Hidden in a second pass, after the walk over the children has ended.
  for (HostWindow w : g.covered) HostShowWindow(w, false);
  g.text = Make(u"EDIT", u"", kStyleBorder | kStyleVScroll | kEditMultiLine, kEditorText, form->window);
  g.errors = Make(u"EDIT", u"", kStyleBorder | kEditMultiLine | kEditReadOnly, kEditorTextErrors, form->window);
  g.apply = Make(u"BUTTON", u"Apply", kButtonDefault, kEditorTextApply, form->window);
  g.cancel = Make(u"BUTTON", u"Cancel", kButtonPush, kEditorTextCancel, form->window);
  g.shown = true;
  // The earlier procedure is kept because TextKeys passes on to it every message it does not take.
  if (g.text) g.textProc = HostSetWindowProc(g.text, TextKeys);
  Place(form);
  const std::u16string text = Utf8ToUtf16(g.notes.TextFor(program, name));
  HostSetText(g.text, text.c_str());
  g.errorsShown.clear();
  HostSetFocus(g.text);
}

void EditorTextClose(Pane* form) {
  if (!g.shown) return;
  // Cleared first, so that events arriving while the windows are destroyed are no longer taken by
  // EditorTextEvent.
  g.shown = false;
  for (HostWindow* w : {&g.text, &g.errors, &g.apply, &g.cancel}) {
    if (*w) HostDestroyWindow(*w);
    *w = nullptr;
  }
  // Only now, since the text window still gets messages through TextKeys while it is being
  // destroyed.
  g.textProc = nullptr;
  // A covered control may have been destroyed in the meantime, so each handle is checked before it
  // is shown.
  for (HostWindow w : g.covered)
    if (HostIsWindow(w)) HostShowWindow(w, true);
  g.covered.clear();
  g.errorsShown.clear();
  g.form = nullptr;
  (void)form;
}

bool EditorTextApply(Pane* form, Program* program) {
  if (!g.shown || !program) return false;
  // Asks for the length first and adds one unit for the terminator; the resize below cuts the
  // string to what was really copied.
  const size_t length = 1 + HostGetText(g.text, nullptr, 0);
  std::u16string wide(length, u'\0');
  wide.resize(HostGetText(g.text, wide.data(), length));
  const std::string text = Utf16ToUtf8(wide);
  ProgramSource source;
  std::vector<ProgramTextError> errors;
  size_t omitted = 0;
  // The name is checked only once the text has parsed, as source is not complete before. Both add
  // to the same errors, and the program is still unchanged here.
  if (!ProgramTextParse(text, &source, &errors, &omitted) || !NameAccepted(program, source, &errors)) {
    ShowErrors(errors, omitted);
    return false;
  }
  ProgramTextError error;
  if (!ProgramApplySource(program, source, &error)) {
    ShowErrors({error}, 0);
    return false;
  }
  Rename(program, source.name);
  g.notes.Remember(program, source.name, text, source);
  EditorTextClose(form);
  return true;
}

bool EditorTextEvent(Pane*, Program*, const WidgetEvent& event) {
  if (!g.shown) return false;
  const uint16_t id = static_cast<uint16_t>(event.word);
  // Goes through the editor's OK command instead of calling EditorTextApply here, so button and
  // bar take the same path.
  if (event.type == kEvButtonClicked && id == kEditorTextApply) {
    EditorCommand(kCmdEditorOk);
    return true;
  }
  if (event.type == kEvButtonClicked && id == kEditorTextCancel) {
    EditorCommand(kCmdEditorTextCancel);
    return true;
  }
  // The pane's ids run without a gap from 5340 to 5343, so a range test claims its remaining edit
  // and click events; new ids must stay inside it.
  return (event.type == kEvEditChanged || event.type == kEvButtonClicked) && id >= kEditorText &&
         id <= kEditorTextCancel;
}

void EditorTextResized(Pane* form) {
  if (g.shown) Place(form);
}

void EditorTextForget() {
  g.notes.Forget();
  if (!g.shown || (g.form && HostIsWindow(g.form->window))) return;
  // The form went with the pane on it: its windows went with it.
  g.shown = false;
  g.text = g.errors = g.apply = g.cancel = nullptr;
  g.textProc = nullptr;
  g.covered.clear();
  g.form = nullptr;
}

std::u16string EditorTextErrorsShown() { return g.errorsShown; }
