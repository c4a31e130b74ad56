#pragma once

#include "base/translation.h"

#include <string>
#include <string_view>

namespace kavetta::policy {

// A text of the table below: the English source of a translation (base/translation.h), marked with N_()
// where it is written. It is in the user's language wherever it becomes a string, so a text of the table
// cannot be shown untranslated.
class Text {
public:
    constexpr Text(const char* source) : m_source(source) { }
    const char* translated() const { return g_dgettext(GETTEXT_PACKAGE, m_source); }
    operator std::string() const { return translated(); }

private:
    const char* m_source;
};

// A text whose words follow a number: the English forms for one and for more, marked with NP_() where
// they are written, and in the translation as many forms as its language has.
class CountedText {
public:
    constexpr CountedText(const char* one, const char* more) : m_one(one), m_more(more) { }
    // The form for `count`, with the count written in where the form has a place for it ("%u").
    std::string for_count(unsigned count) const
    {
        return base::format_text(g_dngettext(GETTEXT_PACKAGE, m_one, m_more, count), count);
    }

private:
    const char* m_one;
    const char* m_more;
};

// The translated sentence with its one placeholder "%s" filled in with the value.
inline std::string fill_in(const Text& sentence, std::string_view value)
{
    return base::format_text(sentence.translated(), std::string(value).c_str());
}

// The program's own words in its windows, in one place. The loader page holds its own texts, in Arabic
// and English; these are the toolkit's parts around the page. A sentence with placeholders is filled with
// fill_in, or with format_text(program_texts.….translated(), …) for several, so that a translation can
// order its words.
struct ProgramTexts {
    // A notice above a page whose next page could not be opened, about its host.
    Text cannot_be_reached;
    Text took_too_long;
    // The host, then what is wrong with the certificate: one of the reasons below.
    Text certificate_not_trusted;
    Text unknown_authority;
    Text expired;
    Text not_yet_valid;
    Text wrong_name;
    Text revoked;
    Text insecure;
    Text certificate_unchecked;
    // A notice's whole sentence about the network's answer, about the host.
    Text name_not_found;
    Text proxy_failed;
    Text proxy_sign_in_refused;
    Text certificate_required;
    Text sign_in_cancelled;
    Text proxy_sign_in_cancelled;
    Text try_again;
    Text close;
    // The question of a server or a proxy server that asks for a sign-in, about its host.
    Text sign_in_title;
    Text site_asks_sign_in;
    Text proxy_asks_sign_in;
    Text other_site_asks_sign_in;
    Text sign_in_not_accepted;
    Text user_name;
    Text password;
    Text keep_password;
    Text sign_in;
    Text certificate_title;
    Text site_asks_certificate;
    Text certificate_not_accepted;
    // The list of the desktop's certificates, and its choice that stands for a certificate file.
    Text certificate_list;
    Text certificate_file_choice;
    Text certificate_file;
    Text certificate_file_password;
    Text certificate_not_a_file;
    Text use_certificate;
    Text pin_title;
    Text token_asks_pin;
    Text pin_not_accepted;
    Text pin;
    Text unlock;
    // A download: its file name and the amount received, and then the whole size when it is known.
    Text download_received;
    Text download_received_of;
    Text download_failed;
    Text cancel;
    // A question above the pages of a web process that does not answer, about its pages' hosts: one, or
    // several listed with the separators below ("a, b and c"); then its two answers, waiting first.
    Text is_not_responding;
    Text are_not_responding;
    Text list_separator;
    Text list_last_separator;
    Text wait;
    Text end;
    // Asked before the user's quit stops running downloads: the question and what quitting does, in the
    // form for their number; and the two answers.
    CountedText quit_downloads;
    CountedText quit_stops_downloads;
    Text keep_downloading;
    Text quit;
    // After a notice's message when the failed load sent a form, and what Try again asks before the page
    // sends it again; the last when the page can no longer send it.
    Text form_not_sent;
    Text resend_question;
    Text resend_detail;
    Text send_again;
    Text form_cannot_be_resent;
    Text clear; // closes every row of an ended download at once
    // A download's failure when the window that started it has closed: the file's name, then the host of
    // that window's page; the second where no host is known.
    Text download_failed_in_closed_window_of;
    Text download_failed_in_closed_window;
    // An ended download's row: the saved file's name; the offers of a saved file; and why a download
    // failed, after its message.
    Text download_done;
    Text open;
    Text show_in_folder;
    Text connection_lost;
    Text disk_full;
    Text file_not_saved;
    Text server_refused;
    // Over a page that has taken the whole screen: about its host, or the product's name for the
    // program's own pages; the second for a page whose origin is not known.
    Text shown_full_screen;
    Text page_shown_full_screen;
    // Over a window the user has put full screen, and the button of the bar at its top edge.
    Text window_full_screen;
    Text leave_full_screen;
    // The overlay at the bottom of a page for the link under the pointer, about its address: one a click
    // hands to the desktop's browser, or to another of the desktop's programs (mail, telephone).
    Text link_opens_in_browser;
    Text link_opens_in_other_program;
    // The link menu's item that copies the link's address, named as in GTK programs and browsers, and the
    // one that hands the link to the desktop's browser.
    Text copy_link_address;
    Text open_link_in_browser;
    // What the find bar's buttons do, for their tooltips and for assistive technology.
    Text previous_match;
    Text next_match;
    Text close_find_bar;
    // The menu's standard items, named as GTK programs name them: the first two about the product's name.
    Text about_product;
    Text quit_product;
    Text close_window;
    Text undo;
    Text redo;
    Text cut;
    Text copy;
    Text paste;
    Text select_all;
    Text toggle_full_screen;
    Text minimize;
    Text zoom_window;
    // The notice after a sign-in of a site page succeeded, about the user name and the site's host, and its
    // two answers; and the notice on a site's sign-in form when the keyring keeps a sign-in for it, about
    // the kept user name and the host, and its button.
    Text keep_password_of;
    Text keep_password_button;
    Text not_now;
    Text password_kept_for;
    Text fill_in;
    // Said for a while after the menu's Forget Saved Passwords: done, or the keyring could not be reached.
    Text passwords_forgotten;
    Text passwords_not_forgotten;
    // Said for a while after Keep Password, when the keyring kept nothing.
    Text password_not_kept;
};

inline constexpr ProgramTexts program_texts {
    /* Translators: a notice above the page; %s is the name of the site's computer, such as
       intranet.example.org. */
    .cannot_be_reached = N_("%s cannot be reached."),
    /* Translators: a notice above the page; %s is the name of the site's computer. */
    .took_too_long = N_("%s took too long to answer."),
    /* Translators: a notice above the page; the first %s is the name of the site's computer, the second
       one of the reasons that follow ("it has expired."). */
    .certificate_not_trusted = N_("%s cannot be opened: its certificate is not trusted: %s"),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate. */
    .unknown_authority = N_("no authority this computer trusts vouches for it."),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate. */
    .expired = N_("it has expired."),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate. */
    .not_yet_valid = N_("it is not valid yet (is this computer's clock right?)."),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate. */
    .wrong_name = N_("it was issued for another name."),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate. */
    .revoked = N_("it has been revoked."),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate, made with
       cryptography too weak to trust. */
    .insecure = N_("it is made in a way too weak to trust."),
    /* Translators: why a site's certificate is not trusted; "it" is the certificate. */
    .certificate_unchecked = N_("it could not be checked."),
    /* Translators: a notice above the page; %s is the name of the site's computer. */
    .name_not_found = N_("%s cannot be found: no name server of this network knows its name."),
    /* Translators: a notice above the page; %s is the name of the site's computer. */
    .proxy_failed = N_("%s cannot be reached: the proxy server of this network refused or failed to connect to it."),
    /* Translators: a notice above the page; %s is the name of the site's computer. */
    .proxy_sign_in_refused = N_("%s cannot be reached: the proxy server of this network did not accept the sign-in."),
    /* Translators: a notice above the page; %s is the name of the site's computer, which asks for a client
       certificate. */
    .certificate_required = N_("%s asks for a certificate that this computer does not have."),
    /* Translators: a notice above the page after the user cancelled the sign-in; %s is the name of the
       site's computer. */
    .sign_in_cancelled = N_("%s cannot be opened without signing in."),
    /* Translators: a notice above the page after the user cancelled the proxy's sign-in; %s is the name of
       the site's computer. */
    .proxy_sign_in_cancelled = N_("%s cannot be reached without signing in to the proxy server."),
    /* Translators: a button of the notice that loads the page again. */
    .try_again = N_("Try again"),
    /* Translators: a button that closes the notice or a finished download's row. */
    .close = N_("Close"),
    /* Translators: the title of the dialog that asks for a user name and a password. */
    .sign_in_title = N_("Sign In"),
    /* Translators: %s is the name of the site's computer. */
    .site_asks_sign_in = N_("%s asks you to sign in."),
    /* Translators: %s is the name of the proxy server's computer. */
    .proxy_asks_sign_in = N_("The proxy server %s asks you to sign in."),
    /* Translators: %s is the name of the computer of a site other than the staff site (a page of its in a
       pop-up, or framed in a site page), which asks for a user name and a password. */
    .other_site_asks_sign_in = N_("%s asks you to sign in. It is not the staff site: do not give it your staff "
                                  "password."),
    .sign_in_not_accepted = N_("The user name or the password was not accepted."),
    .user_name = N_("User name"),
    .password = N_("Password"),
    .keep_password = N_("Keep the password in this computer's keyring"),
    /* Translators: the button of the sign-in dialog that signs in. */
    .sign_in = N_("Sign In"),
    /* Translators: the title of the dialog that asks which client certificate to give a site. */
    .certificate_title = N_("Certificate"),
    /* Translators: %s is the name of the site's computer. */
    .site_asks_certificate = N_("%s asks for a certificate that proves who you are. Choose one of this computer's "
                                "certificates or a certificate file."),
    .certificate_not_accepted = N_("The certificate chosen was not accepted."),
    /* Translators: the label of the list of the certificates of the computer's smart cards and tokens. */
    .certificate_list = N_("Certificate"),
    /* Translators: the choice in the list of certificates that uses a certificate file instead. */
    .certificate_file_choice = N_("A certificate file"),
    .certificate_file = N_("Certificate file"),
    /* Translators: the password of the certificate file chosen. */
    .certificate_file_password = N_("The file's password"),
    /* Translators: said in the certificate dialog when the path typed names a folder, a device or a file far
       too large to hold a certificate. */
    .certificate_not_a_file = N_("The path given is not a certificate file."),
    .use_certificate = N_("Use Certificate"),
    /* Translators: the title of the dialog that asks for the PIN of a smart card or security token. */
    .pin_title = N_("PIN"),
    /* Translators: %s is the name of the site's computer; the token is a smart card or a security key. */
    .token_asks_pin = N_("The certificate for %s is on a token that asks for its PIN."),
    .pin_not_accepted = N_("The PIN was not accepted."),
    /* Translators: the label of the PIN's field. */
    .pin = N_("PIN"),
    /* Translators: the button that unlocks the token with the PIN. */
    .unlock = N_("Unlock"),
    /* Translators: a download's row; the first %s is the file's name, the second the amount received so
       far, such as "1.2 MB". */
    .download_received = N_("%s — %s"),
    /* Translators: a download's row; the file's name, the amount received so far ("1.2 MB") and the
       file's whole size ("3.4 MB"). */
    .download_received_of = N_("%s — %s of %s"),
    /* Translators: a download's row; %s is the file's name. */
    .download_failed = N_("%s could not be downloaded."),
    /* Translators: a button of a download's row that stops the download. */
    .cancel = N_("Cancel"),
    /* Translators: a question above the page of a web process that does not answer; %s is the name of the
       site's computer. */
    .is_not_responding = N_("%s is not responding."),
    /* Translators: as above, for several pages; %s is their computers' names, listed as "a, b and c". */
    .are_not_responding = N_("%s are not responding."),
    /* Translators: between the names of a list, "a, b and c", but before the last. */
    .list_separator = N_(", "),
    /* Translators: before the last name of a list, "a, b and c". */
    .list_last_separator = N_(" and "),
    /* Translators: the answer to the question about a page that does not respond: wait for it. */
    .wait = N_("Wait"),
    /* Translators: the answer to the question about a page that does not respond: end its process, which
       reloads the page. */
    .end = N_("End"),
    /* Translators: the question asked when the user quits while downloads run; %u is their number. */
    .quit_downloads = { NP_("Quit while a download is running?", "Quit while %u downloads are running?") },
    /* Translators: the explanation under the question asked when the user quits while downloads run. */
    .quit_stops_downloads = { NP_("Quitting stops the download and deletes what has arrived of it.",
                                  "Quitting stops the downloads and deletes what has arrived of them.") },
    /* Translators: the answer to the quit question that goes on with the downloads; the default. */
    .keep_downloading = N_("Keep Downloading"),
    /* Translators: the answer to the quit question that quits and stops the downloads. */
    .quit = N_("Quit"),
    /* Translators: a second sentence of the notice above the page, after the one that says why the next
       page could not be opened. */
    .form_not_sent = N_("The form was not sent."),
    /* Translators: asked when the user presses Try again on a notice about a form that was not sent. */
    .resend_question = N_("Send the form again?"),
    /* Translators: under the question whether to send a form again. */
    .resend_detail = N_("The page sends what is typed in it now. If the site did receive the form the first "
                        "time, sending it again may repeat what it does, such as saving a record."),
    /* Translators: the answer to the question whether to send a form again that sends it. */
    .send_again = N_("Send Again"),
    /* Translators: a notice above the page when its form could not be sent again. */
    .form_cannot_be_resent = N_("The form could not be sent again: the page no longer holds it. What was "
                                "typed is still on the page."),
    /* Translators: a button below the download rows that takes away the rows of every ended download. */
    .clear = N_("Clear"),
    /* Translators: a download's row, in the main window; the first %s is the file's name, the second the
       name of the site's computer whose page, in a window now closed, started the download. */
    .download_failed_in_closed_window_of = N_(
        "%s could not be downloaded. It came from a window of %s that has closed."),
    /* Translators: a download's row, in the main window; %s is the file's name. */
    .download_failed_in_closed_window = N_("%s could not be downloaded. It came from a window that has closed."),
    /* Translators: a download's row once the file is saved; %s is the file's name. */
    .download_done = N_("%s has been downloaded."),
    /* Translators: a button of a saved download's row that opens the file with the desktop's program. */
    .open = N_("Open"),
    /* Translators: a button of a saved download's row that shows the file in the file manager. */
    .show_in_folder = N_("Show in Folder"),
    /* Translators: why a download failed, after "… could not be downloaded.". */
    .connection_lost = N_("The connection was lost."),
    /* Translators: why a download failed, after "… could not be downloaded."; the disk the file goes to. */
    .disk_full = N_("The disk is full."),
    /* Translators: why a download failed, after "… could not be downloaded.". */
    .file_not_saved = N_("The file could not be saved."),
    /* Translators: why a download failed, after "… could not be downloaded."; "it" is the download. */
    .server_refused = N_("The server refused it."),
    /* Translators: shown for a few seconds over a page that has taken the whole screen; %s is the name of
       the site's computer, or the program's name for its own pages. */
    .shown_full_screen = N_("%s is shown full screen. Press Escape to leave full screen."),
    /* Translators: shown for a few seconds over a page that has taken the whole screen. */
    .page_shown_full_screen = N_("A page is shown full screen. Press Escape to leave full screen."),
    /* Translators: shown for a few seconds over a window the user has put full screen; F11 and Escape are
       the keys' names. */
    .window_full_screen = N_("Press F11 or Escape to leave full screen, or point at the top of the screen."),
    /* Translators: the button of the bar that slides in at the top of a full-screen window. */
    .leave_full_screen = N_("Leave Full Screen"),
    /* Translators: at the bottom of the page while the pointer is over a link; %s is the link's address. */
    .link_opens_in_browser = N_("%s — opens in your web browser"),
    /* Translators: at the bottom of the page while the pointer is over a mail or telephone link; %s is the
       link's address. */
    .link_opens_in_other_program = N_("%s — opens in another program"),
    /* Translators: an item of a link's context menu. */
    .copy_link_address = N_("Copy Link Address"),
    /* Translators: an item of a link's context menu that opens the link in the desktop's web browser. */
    .open_link_in_browser = N_("Open Link in Browser"),
    /* Translators: the tooltip of the find bar's button that shows the match before the current one. */
    .previous_match = N_("Previous match"),
    /* Translators: the tooltip of the find bar's button that shows the match after the current one. */
    .next_match = N_("Next match"),
    /* Translators: the tooltip of the find bar's close button. */
    .close_find_bar = N_("Close the find bar"),
    /* Translators: the menu item that opens the About dialog; %s is the program's name. */
    .about_product = N_("About %s"),
    /* Translators: the menu item that ends the program; %s is the program's name. */
    .quit_product = N_("Quit %s"),
    /* Translators: the File menu's item that closes the window it is chosen in. */
    .close_window = N_("Close Window"),
    .undo = N_("Undo"),
    .redo = N_("Redo"),
    .cut = N_("Cut"),
    .copy = N_("Copy"),
    .paste = N_("Paste"),
    .select_all = N_("Select All"),
    .toggle_full_screen = N_("Toggle Full Screen"),
    .minimize = N_("Minimize"),
    /* Translators: the Window menu's item that maximises the window, or gives it back its size. */
    .zoom_window = N_("Zoom"),
    /* Translators: a notice above the page after the user signed in to the site; the first %s is the user
       name, the second the name of the site's computer. */
    .keep_password_of = N_("Keep the password of %s for %s in this computer's keyring?"),
    /* Translators: a button of the notice that offers to keep a password. */
    .keep_password_button = N_("Keep Password"),
    /* Translators: a button of the notice that offers to keep a password; the offer is not made again. */
    .not_now = N_("Not Now"),
    /* Translators: a notice above the site's sign-in page; the first %s is the user name, the second the name
       of the site's computer. */
    .password_kept_for = N_("The password of %s for %s is kept in this computer's keyring."),
    /* Translators: a button of the notice that fills the kept user name and password into the sign-in form. */
    .fill_in = N_("Fill In"),
    /* Translators: shown for a few seconds after the menu's Forget Saved Passwords. */
    .passwords_forgotten = N_("The saved passwords are forgotten."),
    /* Translators: shown for a few seconds after the menu's Forget Saved Passwords, when the desktop's
       keyring is missing, locked or does not answer. */
    .passwords_not_forgotten = N_("The keyring could not be reached: no saved password was forgotten."),
    /* Translators: shown for a few seconds after the notice's Keep Password, when the desktop's keyring is
       missing, locked or does not answer. */
    .password_not_kept = N_("The keyring could not be reached: the password was not kept."),
};

// The program's words that stay English, as po/untranslated.txt says why: the descriptions of failures
// that reach standard error or nobody, and the answers a page's script gets from the program, part of
// the pages' interface.
struct EnglishTexts {
    // The toolkit could not open the display at start-up; the display was gone when asked for its
    // monitors.
    std::string_view cannot_open_display;
    std::string_view no_display;
    // A window was asked where it is before it was on screen.
    std::string_view window_not_on_screen;
    // What a page's print fails with while the window's print dialog is open.
    std::string_view print_dialog_open;
    // A window's print request while another window's print dialog is open.
    std::string_view print_dialog_open_elsewhere;
    // What a page's command fails with when the program gave it no answer (its window went first).
    std::string_view application_did_not_answer;
};

inline constexpr EnglishTexts english_texts {
    .cannot_open_display = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)",
    .no_display = "no display",
    .window_not_on_screen = "the window is not on screen",
    .print_dialog_open = "a print dialog is already open in this window",
    .print_dialog_open_elsewhere = "a print dialog is already open in another window",
    .application_did_not_answer = "the application did not answer",
};

} // namespace kavetta::policy
