#pragma once

#include "platform/app_settings.h"
#include "platform/keyring.h"
#include "platform/launcher.h"
#include "platform/shell.h"
#include "platform/user_dirs.h"
#include "policy/password_offers.h"
#include "policy/sign_in.h"
#include "policy/sites.h"
#include "policy/user_actions.h"

#include <cstdint>

namespace kavetta::app {

// The application handle that every handler receives: everything the logic needs that is not its own.
struct App {
    const platform::AppSettings& settings;
    const policy::Sites& sites;
    platform::Shell& shell;
    platform::Launcher& launcher;
    platform::FileViewer& file_viewer;
    platform::UserDirs dirs;
    // The presses spent on new windows and hand-offs, shared by every window.
    policy::UserActions user_actions {};
    // The presses spent on downloads of pages that are neither the site's nor the application's.
    policy::UserActions download_presses {};
    // The number of the next pop-up page window, "page-N"; numbers are never reused within a run.
    std::uint64_t next_page_number = 1;
    // The certificates the user chose in this run, shared by every window.
    policy::CertificateChoices certificate_choices {};
    // The desktop's keyring, where the sign-ins the user keeps go; none where the program has none.
    platform::Keyring* keyring = nullptr;
    // The sign-ins offered to keep in this run, by every window.
    policy::PasswordOffersMade password_offers_made {};
    // Whether a window's print dialog is open. The dialog runs the main loop until it closes, and another
    // window's dialog opened meanwhile would run inside it and hold it open, answered, until that one
    // closed: one is open at a time in the program.
    bool print_dialog_open = false;
};

} // namespace kavetta::app
