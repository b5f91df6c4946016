// The help: HTML pages bundled with the program, opened in the desktop's
// browser. The build copies them into the folder "help" beside the executable;
// an installed program finds them in share/doc/numbrel-pro of its prefix.
#pragma once

#include <string>

// Opens a help page from a help-viewer command line "file:<page>#<anchor>",
// such as "file:Numbrel Pro help.htm#Main_Contents"; the anchor is optional
// and becomes the URL's fragment. <page> must be the plain file name of an
// .htm or .html page in the help folder: nothing outside it is opened, and no
// shell is involved. False when the command line is not of that form, the
// page is missing, or the desktop cannot open it.
bool HostStartHelp(const char16_t* commandLine);

// HostStartHelp for the user: when the page cannot be shown (it is missing,
// or no browser could be started) a message box over the active window says
// so and names the page's file, with a button that copies its path. Returns
// whether the page was opened; a command line HostStartHelp refuses shows
// nothing.
bool HostShowHelp(const char16_t* commandLine);

// The folder the pages are looked for in, for an executable in that folder:
// "help" beside it when there is one (a build tree), else
// ../share/doc/numbrel-pro from it (an installed program, bin/ of its prefix).
std::string HostHelpFolderBeside(const std::string& executableFolder);

// Tests: the folder pages are looked for in ("" for "help" beside the
// executable), and what opens the page's URL (null for the desktop's browser);
// the launcher gets the URL encoded and says whether it opened it.
void HostHelpSetFolderForTesting(const std::string& folder);
using HostHelpLauncher = bool (*)(const std::string& url);
void HostHelpSetLauncherForTesting(HostHelpLauncher launcher);
