#pragma once

// What the application and its web-process extension say to each other. A view opened from a page shares
// its opener's web process and page scripts, so each window's top-frame script and page channel are kept
// apart by the page they belong to.
namespace kavetta::platform::gtk::page_messages {

// Initialisation data of each web process: a{ts}, each page's id and its top-frame script.
inline constexpr char scripts_type[] = "a{ts}";
// To a page: its top-frame script, (s).
inline constexpr char script_message[] = "kavetta.script";
// From a page: a command the page asks for, (sd) — its name and its one number argument, NaN when the
// page gave none or something else.
inline constexpr char command_message[] = "kavetta.command";
// The answer to a command: (bs) — carried out, or refused with the text the page's call fails with.
inline constexpr char command_reply[] = "kavetta.reply";
// From a page, around each window.open call of any of its frames: the features string it passed, (s),
// before the call, and an empty message after it. WebKit reports a geometry for every new window, asked
// for or not; the features string alone tells what the page asked for.
inline constexpr char open_started_message[] = "kavetta.open";
inline constexpr char open_ended_message[] = "kavetta.opened";

} // namespace kavetta::platform::gtk::page_messages
