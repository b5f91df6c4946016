// The application's sounds on the desktop: installs the player that maps the
// three sound kinds onto the host's sounds (the click from memory, the theme's
// error and warning sounds).
#pragma once

void InstallDesktopSound();
