#pragma once

// What the application and its web-process extension say to each other. A view opened from a page shares
// its opener's web process and page scripts, so each window's top-frame script and page channel are kept
// apart by the page they belong to.
namespace kavetta::platform::gtk::page_messages {

// Initialisation data of each web process: (a{ts}ss), each page's id and its top-frame script, the
// top-frame script of the pop-ups that pages open, and what a page's command fails with when the
// application gave it no answer. A web process cannot tell which page opened a page, so it keeps one
// pop-up script; every window's is the same, since every pop-up's bridge object carries the same site.
inline constexpr char scripts_type[] = "(a{ts}ss)";
// To a page: its top-frame script and that of the pop-ups it opens, (ss).
inline constexpr char script_message[] = "kavetta.script";
// From a page: a command the page asks for, (ayds) — its name, as UTF-8 bytes with no terminator (a name
// may hold a NUL, which a GVariant text cannot), its one number argument (NaN when the page gave none or
// something else), and the address of the document that made the channel the call came through; the
// empty text when that document is no longer the one its frame shows.
inline constexpr char command_message[] = "kavetta.command";
inline constexpr char command_message_type[] = "(ayds)";
// From a page: a frame's window.print(), (s) — the calling frame's address; the empty text for the print
// of a document the frame has left.
inline constexpr char print_message[] = "kavetta.print";
// The answer to a command: (bay) — carried out, or refused with the text the page's call fails with, in
// bytes as the name is.
inline constexpr char command_reply[] = "kavetta.reply";
inline constexpr char command_reply_type[] = "(bay)";
// From a page, around each window.open call of any of its frames: the features string it passed, (s),
// before the call, and an empty message after it. WebKit reports a geometry for every new window, asked
// for or not; the features string alone tells what the page asked for.
inline constexpr char open_started_message[] = "kavetta.open";
inline constexpr char open_ended_message[] = "kavetta.opened";
// From a page, whenever the focus moves within the frame that has it: whether it is in an element that
// takes typing (a text field, a text area, editable content), (b). The shortcuts that browsers leave to
// pages go to the page first then.
inline constexpr char editing_message[] = "kavetta.editing";
// To a page, with (s) the address whose sending failed: send again the form its top frame sent last to that
// address, as it was sent (by the same button), with what its fields hold now. The reply is (b): whether
// the page still held that form and sent it.
inline constexpr char resend_message[] = "kavetta.resend";
// From a page: its top frame sends a form with one password field, (sasssb) — the address of the document
// that sends it, the addresses the form sends to (its action and its buttons' own), the user name and the
// password the form holds, and whether the user typed the password.
inline constexpr char sign_in_sent_message[] = "kavetta.sign-in";
inline constexpr char sign_in_sent_type[] = "(sasssb)";
// From a page: its top frame's document, once read, shows a form with a password field, (sas) — the
// document's address and the addresses the form sends to.
inline constexpr char sign_in_form_message[] = "kavetta.sign-in-form";
inline constexpr char sign_in_form_type[] = "(sas)";
// To a page, at the user's press: fill the user name and the password into the sign-in form of the top
// frame's document, (sss) — the serialized origin that the document, and every address the form sends to,
// must still be of, then the two values.
inline constexpr char fill_message[] = "kavetta.fill";
inline constexpr char fill_type[] = "(sss)";

} // namespace kavetta::platform::gtk::page_messages
