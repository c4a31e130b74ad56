#pragma once

#include <string>
#include <string_view>

namespace kavetta {

// The program's own words in its windows, in one place. The loader page holds its own texts, in Arabic
// and English; these are the toolkit's parts around the page, in English like the menu.
struct ProgramTexts {
    // A notice above a page whose next page could not be opened: the host, then one of these.
    std::string_view cannot_be_reached;
    std::string_view took_too_long;
    // The host, this, then what is wrong with the certificate.
    std::string_view certificate_not_trusted;
    std::string_view unknown_authority;
    std::string_view expired;
    std::string_view not_yet_valid;
    std::string_view wrong_name;
    std::string_view revoked;
    std::string_view insecure;
    std::string_view certificate_unchecked;
    // A notice's whole sentence about the network's answer; "{}" stands for the host.
    std::string_view name_not_found;
    std::string_view proxy_failed;
    std::string_view proxy_sign_in_refused;
    std::string_view certificate_required;
    std::string_view sign_in_cancelled;
    std::string_view proxy_sign_in_cancelled;
    std::string_view try_again;
    std::string_view close;
    // The question of a server or a proxy server that asks for a sign-in; "{}" stands for its host.
    std::string_view sign_in_title;
    std::string_view site_asks_sign_in;
    std::string_view proxy_asks_sign_in;
    std::string_view sign_in_not_accepted;
    std::string_view user_name;
    std::string_view password;
    std::string_view keep_password;
    std::string_view sign_in;
    std::string_view certificate_title;
    std::string_view site_asks_certificate;
    std::string_view certificate_not_accepted;
    std::string_view certificate_file;
    std::string_view certificate_file_password;
    std::string_view use_certificate;
    std::string_view pin_title;
    std::string_view token_asks_pin;
    std::string_view pin_not_accepted;
    std::string_view pin;
    std::string_view unlock;
    // A download: its file name, this, then the amount received.
    std::string_view download_separator;
    std::string_view received_of;     // between the amount received and the whole size
    std::string_view download_failed; // after the file name
    std::string_view cancel;
    std::string_view clear; // closes every row of an ended download at once
    // After a failure's words, when the window that started the download has closed: "{}" is the host
    // of its page; the second where no host is known.
    std::string_view download_from_closed_window_of;
    std::string_view download_from_closed_window;
    // Over a page that has taken the whole screen: "{}" is its host, or the product's name for the
    // program's own pages; the second for a page whose origin is not known.
    std::string_view shown_full_screen;
    std::string_view page_shown_full_screen;
    // Over a window the user has put full screen, and the button of the bar at its top edge.
    std::string_view window_full_screen;
    std::string_view leave_full_screen;
    // A question above the pages of a web process that does not answer: "{}" is its pages' hosts, one,
    // or several listed with the separators below ("a, b and c"); then its two answers, waiting first.
    std::string_view is_not_responding;
    std::string_view are_not_responding;
    std::string_view list_separator;
    std::string_view list_last_separator;
    std::string_view wait;
    std::string_view end;
    // The overlay at the bottom of a page for the link under the pointer, whose address is {}: one a
    // click hands to the desktop's browser, or to another of the desktop's programs (mail, telephone).
    std::string_view link_opens_in_browser;
    std::string_view link_opens_in_other_program;
    // The link menu's item that copies the link's address, named as in GTK programs and browsers.
    std::string_view copy_link_address;
    // What the find bar's buttons do, for their tooltips and for assistive technology.
    std::string_view previous_match;
    std::string_view next_match;
    std::string_view close_find_bar;
    // Asked before the user's quit stops running downloads: the question and what quitting does, each
    // for one download and for more, where "{}" stands for their number; and the two answers.
    std::string_view quit_one_download;
    std::string_view quit_downloads;
    std::string_view quit_stops_one_download;
    std::string_view quit_stops_downloads;
    std::string_view keep_downloading;
    std::string_view quit;
};

inline constexpr ProgramTexts program_texts {
    .cannot_be_reached = " cannot be reached.",
    .took_too_long = " took too long to answer.",
    .certificate_not_trusted = " cannot be opened: its certificate is not trusted: ",
    .unknown_authority = "no authority this computer trusts vouches for it.",
    .expired = "it has expired.",
    .not_yet_valid = "it is not valid yet (is this computer's clock right?).",
    .wrong_name = "it was issued for another name.",
    .revoked = "it has been revoked.",
    .insecure = "it is made in a way too weak to trust.",
    .certificate_unchecked = "it could not be checked.",
    .name_not_found = "{} cannot be found: no name server of this network knows its name.",
    .proxy_failed = "{} cannot be reached: the proxy server of this network refused or failed to connect to it.",
    .proxy_sign_in_refused = "{} cannot be reached: the proxy server of this network did not accept the sign-in.",
    .certificate_required = "{} asks for a certificate that this computer does not have.",
    .sign_in_cancelled = "{} cannot be opened without signing in.",
    .proxy_sign_in_cancelled = "{} cannot be reached without signing in to the proxy server.",
    .try_again = "Try again",
    .close = "Close",
    .sign_in_title = "Sign In",
    .site_asks_sign_in = "{} asks you to sign in.",
    .proxy_asks_sign_in = "The proxy server {} asks you to sign in.",
    .sign_in_not_accepted = "The user name or the password was not accepted.",
    .user_name = "User name",
    .password = "Password",
    .keep_password = "Keep the password in this computer's keyring",
    .sign_in = "Sign In",
    .certificate_title = "Certificate",
    .site_asks_certificate = "{} asks for a certificate that proves who you are. Choose one of this computer's "
                             "certificates or a certificate file.",
    .certificate_not_accepted = "The certificate chosen was not accepted.",
    .certificate_file = "Certificate file",
    .certificate_file_password = "The file's password",
    .use_certificate = "Use Certificate",
    .pin_title = "PIN",
    .token_asks_pin = "The certificate for {} is on a token that asks for its PIN.",
    .pin_not_accepted = "The PIN was not accepted.",
    .pin = "PIN",
    .unlock = "Unlock",
    .download_separator = " — ",
    .received_of = " of ",
    .download_failed = " could not be downloaded.",
    .cancel = "Cancel",
    .clear = "Clear",
    .download_from_closed_window_of = " It came from a window of {} that has closed.",
    .download_from_closed_window = " It came from a window that has closed.",
    .shown_full_screen = "{} is shown full screen. Press Escape to leave full screen.",
    .page_shown_full_screen = "A page is shown full screen. Press Escape to leave full screen.",
    .window_full_screen = "Press F11 or Escape to leave full screen, or point at the top of the screen.",
    .leave_full_screen = "Leave Full Screen",
    .is_not_responding = "{} is not responding.",
    .are_not_responding = "{} are not responding.",
    .list_separator = ", ",
    .list_last_separator = " and ",
    .wait = "Wait",
    .end = "End",
    .link_opens_in_browser = "{} — opens in your web browser",
    .link_opens_in_other_program = "{} — opens in another program",
    .copy_link_address = "Copy Link Address",
    .previous_match = "Previous match",
    .next_match = "Next match",
    .close_find_bar = "Close the find bar",
    .quit_one_download = "Quit while a download is running?",
    .quit_downloads = "Quit while {} downloads are running?",
    .quit_stops_one_download = "Quitting stops the download and deletes what has arrived of it.",
    .quit_stops_downloads = "Quitting stops the downloads and deletes what has arrived of them.",
    .keep_downloading = "Keep Downloading",
    .quit = "Quit",
};

// The sentence with its placeholder "{}" filled in with the value; a sentence without one is left as it is.
inline std::string fill_in(std::string_view sentence, std::string_view value)
{
    std::string text(sentence);
    if (auto at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace kavetta
