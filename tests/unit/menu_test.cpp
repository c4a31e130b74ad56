/*
 * Checks the application's menu from its description to its effect. What build_app_menu returns is
 * turned into lines of text and compared with a table, and its identifiers, keys, pointer inputs
 * and mnemonics are held against the commands. The event tests open fake windows, give one the
 * focus, pass an identifier to the handler and read back what the windows recorded. Focus,
 * failures and shown addresses are set before the event, since the handler acts on the state it
 * finds. The last tests filter entries through shown_entries for a desktop that lacks some
 * standard roles.
 */
#include "app/menu_events.h"
#include "menu/menu_builder.h"
#include "platform/menu.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "policy/texts.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::menu {
namespace {

using namespace std::string_view_literals;
using platform::MenuEntry;
using platform::StandardRole;

// These names appear in the expected tables, so a changed name here has to be changed there too.
// The switch has no default, which lets a compiler warn about a role that has no case; the line
// after it catches a value outside the enumeration.
std::string role_name(StandardRole role)
{
    switch (role) {
    case StandardRole::About: return "About";
    case StandardRole::Services: return "Services";
    case StandardRole::Hide: return "Hide";
    case StandardRole::HideOthers: return "Hide Others";
    case StandardRole::ShowAll: return "Show All";
    case StandardRole::Quit: return "Quit";
    case StandardRole::CloseWindow: return "Close Window";
    case StandardRole::Undo: return "Undo";
    case StandardRole::Redo: return "Redo";
    case StandardRole::Cut: return "Cut";
    case StandardRole::Copy: return "Copy";
    case StandardRole::Paste: return "Paste";
    case StandardRole::SelectAll: return "Select All";
    case StandardRole::ToggleFullScreen: return "Toggle Full Screen";
    case StandardRole::Minimize: return "Minimize";
    case StandardRole::Zoom: return "Zoom";
    }
    return "unknown role";
}

// Said of a shortcut that a page's element that takes typing gets first.
std::string priority_text(platform::KeyPriority priority)
{
    // Another priority adds nothing, so a table line without the suffix also asserts something:
    // "F5 reload" says that the page does not get F5 first while the user types.
    return priority == platform::KeyPriority::PageWhileTyping ? " | page first" : "";
}

// One line per entry, holding every field of its kind, so that a whole menu compares as a table.
std::string describe(const MenuEntry& entry)
{
    if (std::holds_alternative<platform::Separator>(entry))
        return "separator";
    if (const auto* standard = std::get_if<platform::StandardItem>(&entry))
        return "standard: " + role_name(standard->role) + priority_text(standard->priority);
    // With separators and standard items dealt with above, the entry has to be an application
    // item; std::get throws if the variant holds some other kind.
    const auto& item = std::get<platform::ApplicationItem>(entry);
    // Find becomes "item find | Find… | CmdOrCtrl+F | enabled | F | page first". A missing
    // shortcut is written out as "(no shortcut)", while a missing mnemonic leaves its column out.
    // The bar before the mnemonic is made a std::string because adding a char to a literal would
    // only move a pointer.
    return "item " + item.id + " | " + item.label + " | " + item.accelerator.value_or("(no shortcut)") + " | "
        + (item.enabled ? "enabled" : "disabled") + (item.mnemonic ? std::string(" | ") + *item.mnemonic : "")
        + priority_text(item.priority);
}

// Keeps the order and adds no line of its own, so an empty menu gives an empty list and a moved
// entry shows up as a difference.
std::vector<std::string> describe(const std::vector<MenuEntry>& entries)
{
    std::vector<std::string> lines;
    for (const auto& entry : entries)
        lines.push_back(describe(entry));
    return lines;
}

// One menu of the bar as the tests expect it, with its entries already in the form that describe
// gives them.
struct ExpectedSubmenu {
    std::string title;
    std::vector<std::string> entries;
    std::optional<char> mnemonic;
};

// The application's menu, top to bottom, as the product describes it: every specified entry in its place,
// with Find, Copy Page Address and the zoom items after them.
const std::vector<ExpectedSubmenu> expected_menu {
    { "Kavetta",
      { "standard: About", "item keyboard_shortcuts | Keyboard Shortcuts | CmdOrCtrl+? | enabled | K", "separator",
        "item forget_passwords | Forget Saved Passwords | (no shortcut) | enabled | F", "separator",
        "standard: Services", "separator", "standard: Hide", "standard: Hide Others", "standard: Show All", "separator",
        "standard: Quit" },
      'K' },
    // The print item's label ends in one ellipsis character (U+2026), not in three dots.
    { "File",
      { "item print | Print\xE2\x80\xA6 | CmdOrCtrl+P | enabled | P", "separator", "standard: Close Window" },
      'F' },
    { "Edit",
      { "standard: Undo", "standard: Redo", "separator", "standard: Cut", "standard: Copy", "standard: Paste",
        "standard: Select All", "separator", "item find | Find\xE2\x80\xA6 | CmdOrCtrl+F | enabled | F | page first",
        "separator", "item copy_page_address | Copy Page Address | (no shortcut) | enabled | d" },
      'E' },
    { "View",
      { "item reload | Reload | CmdOrCtrl+R | enabled | R", "item back | Back | CmdOrCtrl+[ | enabled | B | page first",
        "item forward | Forward | CmdOrCtrl+] | enabled | F | page first", "separator", "standard: Toggle Full Screen",
        "separator", "item zoom_in | Zoom In | CmdOrCtrl+Plus | enabled | I | page first",
        "item zoom_out | Zoom Out | CmdOrCtrl+- | enabled | O | page first",
        "item zoom_reset | Actual Size | CmdOrCtrl+0 | enabled | A | page first" },
      'V' },
    { "Window", { "standard: Minimize | page first", "standard: Zoom" }, 'W' },
};

TEST(AppMenu, HoldsExactlyTheFiveMenusWithEveryEntryInOrder)
{
    // The first menu takes its title from the fake's settings, so their product name has to be the
    // "Kavetta" of the table, whose mnemonic K follows from it.
    fake::FakePlatform platform;
    auto built = build_app_menu(platform.app.settings.product_name);
    ASSERT_TRUE(built) << built.error().description;

    // A fatal check, because the loop uses the table's size to index the menu that was built; with
    // a menu missing it would read past the end.
    ASSERT_EQ(built->submenus.size(), expected_menu.size());
    for (std::size_t i = 0; i < expected_menu.size(); ++i) {
        const auto& submenu = built->submenus[i];
        // Adds the menu's title to each failure inside the loop, which would otherwise not say
        // which of the menus differs.
        SCOPED_TRACE(expected_menu[i].title);
        EXPECT_EQ(submenu.title, expected_menu[i].title);
        EXPECT_EQ(submenu.mnemonic, expected_menu[i].mnemonic);
        EXPECT_TRUE(submenu.enabled);
        EXPECT_EQ(describe(submenu.entries), expected_menu[i].entries);
    }
}

// An item whose identifier the handler does not read back would do nothing when chosen.
TEST(AppMenu, EachApplicationItemNamesOneCommandAndEachCommandHasOneItem)
{
    fake::FakePlatform platform;
    auto built = build_app_menu(platform.app.settings.product_name);
    ASSERT_TRUE(built);
    // A list and not a set, so that two items with the same command make it longer than expected
    // and fail the comparison at the end.
    std::vector<platform::Command> commands;
    for (const auto& submenu : built->submenus) {
        for (const auto& entry : submenu.entries) {
            const auto* item = std::get_if<platform::ApplicationItem>(&entry);
            if (!item)
                continue;
            auto command = platform::command_for_id(item->id);
            // Fatal because the command is dereferenced next. The check after it goes the other
            // way, from command to identifier, so two spellings of one command cannot both pass.
            ASSERT_TRUE(command) << item->id;
            EXPECT_EQ(platform::command_id(*command), item->id);
            commands.push_back(*command);
        }
    }
    // The order is that of the menus from top to bottom. Commands that have only a key, such as
    // find_next and reload_bypassing_cache, are not in the list because no item carries them.
    EXPECT_EQ(commands,
              (std::vector { platform::Command::KeyboardShortcuts, platform::Command::ForgetPasswords,
                             platform::Command::Print, platform::Command::Find, platform::Command::CopyPageAddress,
                             platform::Command::Reload, platform::Command::Back, platform::Command::Forward,
                             platform::Command::ZoomIn, platform::Command::ZoomOut, platform::Command::ZoomReset }));
}

// The list of the keyboard shortcuts names every key: each further key's command has an item, or a title of
// its own beside an item that is in the menu.
TEST(AppMenu, EveryFurtherKeysCommandIsNamedForTheShortcutsList)
{
    auto built = build_app_menu("Kavetta");
    ASSERT_TRUE(built);
    // Filled from the items before the keys are looked at, since both loops below ask whether a
    // command has an item.
    std::set<platform::Command> items;
    for (const auto& submenu : built->submenus)
        for (const auto& entry : submenu.entries)
            if (const auto* item = std::get_if<platform::ApplicationItem>(&entry))
                items.insert(*platform::command_for_id(item->id));
    // Commands that no item names, each with the title that the shortcuts list shows for it.
    std::set<platform::Command> titled;
    for (const auto& key_only : built->key_only) {
        EXPECT_FALSE(key_only.title.empty());
        EXPECT_TRUE(items.contains(key_only.beside)) << platform::command_id(key_only.beside);
        // A command with an item may not have a title as well; the two sets stay separate, so each
        // command has one source for its name.
        EXPECT_FALSE(items.contains(key_only.command)) << platform::command_id(key_only.command);
        titled.insert(key_only.command);
    }
    // Several keys may share a command: both Ctrl+= and the numeric pad's plus raise zoom_in,
    // which is named by its item, while F3 raises find_next, which is named by its title.
    for (const auto& binding : built->keys)
        EXPECT_TRUE(items.contains(binding.command) || titled.contains(binding.command)) << binding.accelerator;
}

// A command, what the window reports about itself, and whether the command would have an effect
// there. The state is given whole, so no window or platform is needed.
struct CanActCase {
    std::string_view name;
    platform::Command command;
    platform::WindowCommandState state;
    bool can_act;

    friend void PrintTo(const CanActCase& c, std::ostream* os)
    {
        *os << platform::command_id(c.command) << " with back " << c.state.can_go_back << ", forward "
            << c.state.can_go_forward << ", zoom " << c.state.zoom;
    }
};

class MenuCommandCanAct : public testing::TestWithParam<CanActCase> { };

TEST_P(MenuCommandCanAct, OnlyWhereItWouldChangeSomething)
{
    EXPECT_EQ(platform::can_act(GetParam().command, GetParam().state), GetParam().can_act);
}

// A window with no history in either direction and at actual size, where Back, Forward and Actual
// Size have nothing to do.
constexpr platform::WindowCommandState first_page { .can_go_back = false, .can_go_forward = false, .zoom = 1 };

// The levels run from 0.3 to 3. A level within a rounding error of a limit counts as the limit, so
// 0.30001 cannot be zoomed out, whereas 2.9 is a real step short of 3 and can be zoomed in.
// Likewise 1.0000001 counts as actual size and 1.1 does not. Reload, Print, Find and Keyboard
// Shortcuts can act even in the state that disables the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuCommandCanAct,
    testing::Values(CanActCase { "back_without_an_earlier_page", platform::Command::Back, first_page, false },
                    CanActCase { "back_with_one",
                                 platform::Command::Back,
                                 { .can_go_back = true, .can_go_forward = false, .zoom = 1 },
                                 true },
                    CanActCase { "forward_without_a_later_page",
                                 platform::Command::Forward,
                                 { .can_go_back = true, .can_go_forward = false, .zoom = 1 },
                                 false },
                    CanActCase { "forward_with_one",
                                 platform::Command::Forward,
                                 { .can_go_back = false, .can_go_forward = true, .zoom = 1 },
                                 true },
                    CanActCase { "zoom_out_at_the_smallest_level",
                                 platform::Command::ZoomOut,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 0.3 },
                                 false },
                    // The web view reads a level back with a rounding error.
                    CanActCase { "zoom_out_just_above_the_smallest_level",
                                 platform::Command::ZoomOut,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 0.30001 },
                                 false },
                    CanActCase { "zoom_out_below_the_range",
                                 platform::Command::ZoomOut,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 0.25 },
                                 true },
                    CanActCase { "zoom_out_at_actual_size", platform::Command::ZoomOut, first_page, true },
                    CanActCase { "zoom_in_at_the_largest_level",
                                 platform::Command::ZoomIn,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 3 },
                                 false },
                    CanActCase { "zoom_in_between_steps",
                                 platform::Command::ZoomIn,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 2.9 },
                                 true },
                    CanActCase { "actual_size_at_actual_size", platform::Command::ZoomReset, first_page, false },
                    CanActCase { "actual_size_at_a_rounding_error_of_it",
                                 platform::Command::ZoomReset,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 1.0000001 },
                                 false },
                    CanActCase { "actual_size_zoomed_in",
                                 platform::Command::ZoomReset,
                                 { .can_go_back = false, .can_go_forward = false, .zoom = 1.1 },
                                 true },
                    CanActCase { "reload_on_the_first_page", platform::Command::Reload, first_page, true },
                    CanActCase { "print_on_the_first_page", platform::Command::Print, first_page, true },
                    CanActCase { "find_on_the_first_page", platform::Command::Find, first_page, true },
                    CanActCase { "keyboard_shortcuts", platform::Command::KeyboardShortcuts, first_page, true }),
    fake::CaseName {});

// Every command's identifier reads back as that command, so no key or item raises an event that does
// nothing.
TEST(AppMenu, EveryCommandIdentifierReadsBackAsItsCommand)
{
    // The lookup gives an optional, so an identifier that is not recognised fails the comparison
    // just as one that leads to a different command does.
    for (platform::Command command : platform::all_commands)
        EXPECT_EQ(platform::command_for_id(platform::command_id(command)), command) << platform::command_id(command);
}

// The keys besides the items' own, as browsers on Linux have them.
TEST(AppMenu, FurtherKeysAndPointerInputsRaiseTheBrowsersCommands)
{
    fake::FakePlatform platform;
    auto built = build_app_menu(platform.app.settings.product_name);
    ASSERT_TRUE(built);
    // Each binding becomes its accelerator, the command's identifier and, where it applies, the
    // page's priority, as in "F3 find_next | page first". Key, command and priority are thus
    // checked in one comparison.
    std::vector<std::string> keys;
    for (const auto& binding : built->keys)
        keys.push_back(binding.accelerator + " " + std::string(platform::command_id(binding.command))
                       + priority_text(binding.priority));
    EXPECT_EQ(keys,
              (std::vector<std::string> {
                  "CmdOrCtrl+= zoom_in | page first", "CmdOrCtrl+numadd zoom_in | page first",
                  "CmdOrCtrl+numsub zoom_out | page first", "CmdOrCtrl+num0 zoom_reset | page first",
                  "Alt+Left back | page first", "Alt+Right forward | page first", "F5 reload",
                  "CmdOrCtrl+Shift+R reload_bypassing_cache", "Shift+F5 reload_bypassing_cache",
                  "F3 find_next | page first", "CmdOrCtrl+G find_next | page first",
                  "Shift+F3 find_previous | page first", "CmdOrCtrl+Shift+G find_previous | page first" }));
    // Pairs compare member by member, so the whole list can be checked at once, its order and
    // length included.
    std::vector<std::pair<platform::PointerInput, platform::Command>> pointer;
    for (const auto& binding : built->pointer)
        pointer.emplace_back(binding.input, binding.command);
    EXPECT_EQ(pointer,
              (std::vector<std::pair<platform::PointerInput, platform::Command>> {
                  { platform::PointerInput::BackButton, platform::Command::Back },
                  { platform::PointerInput::ForwardButton, platform::Command::Forward },
                  { platform::PointerInput::ControlScrollUp, platform::Command::ZoomIn },
                  { platform::PointerInput::ControlScrollDown, platform::Command::ZoomOut } }));
}

// No two items of one menu, and no two titles of the bar, share a mnemonic letter, and each letter is in
// its label; the standard roles' letters are the backend's.
TEST(AppMenu, MnemonicsAreInTheirLabelsAndUniqueWithinAMenu)
{
    fake::FakePlatform platform;
    auto built = build_app_menu(platform.app.settings.product_name);
    ASSERT_TRUE(built);
    // Shared by all the menus, unlike the set of letters inside the loop, which starts empty for
    // each one: F may mark both the File menu and an item in another menu.
    std::set<char> titles;
    for (const auto& submenu : built->submenus) {
        ASSERT_TRUE(submenu.mnemonic) << submenu.title;
        // The search is case-sensitive, so a mnemonic has to be written as it stands in the label:
        // Copy Page Address uses the small d found in "Address".
        EXPECT_NE(submenu.title.find(*submenu.mnemonic), std::string::npos) << submenu.title;
        // insert reports false in second when the letter is already there, so taking a letter and
        // checking that it is free are one step.
        EXPECT_TRUE(titles.insert(*submenu.mnemonic).second) << submenu.title;
        std::set<char> letters;
        for (const auto& entry : submenu.entries) {
            const auto* item = std::get_if<platform::ApplicationItem>(&entry);
            // Separators and standard items give a null pointer here. An application item may lack
            // a mnemonic, but a title of the bar may not, as the fatal check above demands.
            if (!item || !item->mnemonic)
                continue;
            EXPECT_NE(item->label.find(*item->mnemonic), std::string::npos) << item->label;
            EXPECT_TRUE(letters.insert(*item->mnemonic).second) << item->label;
        }
    }
}

// The product name is the only input; the expected title and mnemonic are worked out from it in
// the test, so a new case needs no further values.
struct ProductNameCase {
    std::string_view name;
    std::string_view product_name;

    friend void PrintTo(const ProductNameCase& c, std::ostream* os) { *os << testing::PrintToString(c.product_name); }
};

class AppMenuProductName : public testing::TestWithParam<ProductNameCase> { };

// The name has to come through unchanged: the ampersand of "Staff & Co" is neither doubled nor
// dropped, and the bytes beyond ASCII stay as they are.
TEST_P(AppMenuProductName, ApplicationMenuIsTitledWithTheProductNameAsItIs)
{
    const std::string_view name = GetParam().product_name;
    auto built = build_app_menu(name);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->submenus.at(0).title, name);
    // Only a first letter a key can type marks the title.
    const bool letter = !name.empty() && g_ascii_isalpha(name.front());
    // "Staff & Co" gives S and "Kavetta" gives K. An empty name gives no mnemonic, and the
    // emptiness test comes first so that front is not called on an empty view.
    EXPECT_EQ(built->submenus.at(0).mnemonic, letter ? std::optional(name.front()) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppMenuProductName,
                         testing::Values(ProductNameCase { "one_word", "Kavetta"sv },
                                         ProductNameCase { "with_an_ampersand", "Staff & Co"sv },
                                         ProductNameCase { "beyond_ascii", "K\xC3\xA4vetta_1"sv },
                                         ProductNameCase { "empty", ""sv }),
                         fake::CaseName {});

// Opens a window and returns the shell's own fake for it, so a test can prepare it and read it
// later. The reference is to an object the shell holds and is of use only while the shell lives.
// Callers keep the first reference while they open a second window.
fake::FakeWindow& open_window(fake::FakeShell& shell, std::string label)
{
    platform::WindowOptions options;
    // Copied and not moved, because the label is needed again for the lookup after the options
    // have been moved away.
    options.label = label;
    // A non-fatal check, since the fatal kind returns without a value and cannot stand in a
    // function that returns a reference.
    EXPECT_TRUE(shell.create_window(std::move(options)));
    return *shell.find_fake_window(label);
}

// Menu events over a main window and a pop-up page window.
enum class Focus { None, Main, Popup };

// One identifier sent while a chosen window has the focus, with what both windows should have
// recorded afterwards. Listing the calls of both shows that the right window acted and that the
// other was left alone.
struct MenuEventCase {
    std::string_view name;
    Focus focus;
    std::string_view id;
    std::vector<std::string> failing_on_main; // requests or queries of the main window that fail
    // Requests only: a query such as is_focused does not appear here, though it can be made to
    // fail. A request that fails is still recorded.
    std::vector<std::string> main_calls;
    // Empty in each case, as is the pop-up's list: commands reach a window through its own calls
    // and not through script run in the page.
    std::vector<std::string> main_scripts;
    std::vector<std::string> popup_calls;
    std::vector<std::string> popup_scripts;

    friend void PrintTo(const MenuEventCase& c, std::ostream* os)
    {
        // Indexed by the value of Focus, so the names must keep the order None, Main, Popup.
        static constexpr std::string_view focus_names[] { "no window", "the main window", "the pop-up" };
        *os << testing::PrintToString(c.id) << " with " << focus_names[static_cast<int>(c.focus)] << " focused";
        if (!c.failing_on_main.empty())
            *os << " and failing on the main window: " << testing::PrintToString(c.failing_on_main);
    }
};

class MenuEvent : public testing::TestWithParam<MenuEventCase> { };

// Both windows are open in each case, whichever has the focus. An identifier goes through the
// handler exactly as a chosen item would send it, and then both windows' records are compared in
// full.
TEST_P(MenuEvent, ActsOnTheFocusedWindowOnly)
{
    const auto& test = GetParam();
    fake::FakePlatform platform;
    auto& main = open_window(platform.shell, "main");
    auto& popup = open_window(platform.shell, "page-1");
    main.focused = test.focus == Focus::Main;
    popup.focused = test.focus == Focus::Popup;
    // Has to come before the event. With "is_focused" among the failures, the main window cannot
    // report its focus even though the flag above is set.
    main.fail_calls().insert(test.failing_on_main.begin(), test.failing_on_main.end());

    app::handle_menu_event(platform.app, test.id);

    EXPECT_EQ(main.calls(), test.main_calls);
    EXPECT_EQ(main.scripts, test.main_scripts);
    EXPECT_EQ(popup.calls(), test.popup_calls);
    EXPECT_EQ(popup.scripts, test.popup_scripts);
    // No case in this table may change a level. The one that sends zoom_in makes reading the level
    // fail, and must then leave it unset.
    EXPECT_FALSE(main.zoom_level);
    EXPECT_FALSE(popup.zoom_level);
}

// Stands for "nothing recorded" in the tables, here and in the one for reloads.
const std::vector<std::string> none;

// The handler looks for one focused window and sends the command there, or nowhere. When the main
// window's query fails and the pop-up has the focus, the pop-up reloads; when the main window
// itself has the focus, nothing does. In "embedded_nul" the sv suffix keeps the zero byte and the
// x, so the identifier is six characters long and must not be taken for "back".
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEvent,
    testing::Values(
        MenuEventCase { "main_back", Focus::Main, "back", {}, { "go_back" }, none, none, none },
        MenuEventCase { "main_forward", Focus::Main, "forward", {}, { "go_forward" }, none, none, none },
        MenuEventCase { "main_reload", Focus::Main, "reload", {}, { "reload" }, none, none, none },
        MenuEventCase { "main_print", Focus::Main, "print", {}, { "print" }, none, none, none },
        MenuEventCase { "popup_back", Focus::Popup, "back", {}, none, none, { "go_back" }, none },
        MenuEventCase { "popup_forward", Focus::Popup, "forward", {}, none, none, { "go_forward" }, none },
        MenuEventCase { "popup_print", Focus::Popup, "print", {}, none, none, { "print" }, none },
        MenuEventCase { "none_focused_print", Focus::None, "print", {}, none, none, none, none },
        MenuEventCase { "none_focused_back", Focus::None, "back", {}, none, none, none, none },
        // A window whose focus query fails counts as unfocused, even when it is in fact the focused one.
        MenuEventCase {
            "failed_query_is_skipped", Focus::Popup, "reload", { "is_focused" }, none, none, { "reload" }, none },
        MenuEventCase { "failed_query_counts_as_no", Focus::Main, "reload", { "is_focused" }, none, none, none, none },
        // A failing action is dropped without touching another window.
        MenuEventCase { "failed_print_is_dropped", Focus::Main, "print", { "print" }, { "print" }, none, none, none },
        MenuEventCase {
            "failed_step_back_is_dropped", Focus::Main, "back", { "go_back" }, { "go_back" }, none, none, none },
        // Identifiers match byte for byte and as a whole.
        MenuEventCase { "empty", Focus::Main, "", {}, none, none, none, none },
        MenuEventCase { "other_case", Focus::Main, "Print", {}, none, none, none, none },
        MenuEventCase { "trailing_space", Focus::Main, "reload ", {}, none, none, none, none },
        MenuEventCase { "prefix", Focus::Main, "bac", {}, none, none, none, none },
        MenuEventCase { "embedded_nul", Focus::Main, "back\0x"sv, {}, none, none, none, none },
        MenuEventCase { "script_text", Focus::Main, "history.back()", {}, none, none, none, none },
        MenuEventCase { "standard_item_event", Focus::Main, "about", {}, none, none, none, none },
        MenuEventCase { "zoom_is_not_a_menu_command", Focus::Main, "zoom", {}, none, none, none, none },
        MenuEventCase { "main_reload_bypassing_cache",
                        Focus::Main,
                        "reload_bypassing_cache",
                        {},
                        { "reload_bypassing_cache" },
                        none,
                        none,
                        none },
        MenuEventCase { "popup_find", Focus::Popup, "find", {}, none, none, { "find" }, none },
        MenuEventCase { "main_find_next", Focus::Main, "find_next", {}, { "find" }, none, none, none },
        MenuEventCase { "none_focused_find", Focus::None, "find", {}, none, none, none, none },
        MenuEventCase { "popup_keyboard_shortcuts",
                        Focus::Popup,
                        "keyboard_shortcuts",
                        {},
                        none,
                        none,
                        { "show_keyboard_shortcuts" },
                        none },
        // A window whose level cannot be read is not zoomed to a level the user did not ask for.
        MenuEventCase { "unreadable_zoom_is_left", Focus::Main, "zoom_in", { "zoom" }, none, none, none, none }),
    fake::CaseName {});

// What Copy Page Address puts on the clipboard for the page the focused window shows.
struct CopyPageAddressCase {
    std::string_view name;
    std::string shown_address;
    // No value means that the clipboard was not touched, which differs from copying an empty text.
    std::optional<std::string> copied;

    friend void PrintTo(const CopyPageAddressCase& c, std::ostream* os)
    {
        *os << "showing " << testing::PrintToString(c.shown_address);
    }
};

// Three rounds over one window: no keyring, a keyring that answers, and a keyring that is absent.
// The keyring replies only when answer is called, so the test can look at the window between the
// request and its result.
TEST(MenuEventForgetPasswords, ForgetsTheKeptSignInsAndTheFocusedWindowSaysHowItWent)
{
    fake::FakePlatform platform;
    fake::FakeKeyring keyring;
    keyring.kept["https://at.kavetta.com"] = { { "ana", "secret" } };
    auto& main = open_window(platform.shell, "main");
    main.focused = true;

    // Without a keyring nothing was forgotten, and the window says so.
    app::handle_menu_event(platform.app, "forget_passwords");
    ASSERT_TRUE(main.passing_notice);
    EXPECT_EQ(main.passing_notice->message, std::string(policy::program_texts.passwords_not_forgotten));
    // Cleared so that the check after the next event can tell a new notice from this one.
    main.passing_notice.reset();
    platform.app.keyring = &keyring;
    app::handle_menu_event(platform.app, "forget_passwords");
    // The outcome is not known yet, so a notice at this point would claim a success that might not
    // come.
    EXPECT_FALSE(main.passing_notice) << "told before the keyring answered";
    keyring.answer();
    EXPECT_TRUE(keyring.kept.empty());
    ASSERT_TRUE(main.passing_notice);
    EXPECT_EQ(main.passing_notice->message, std::string(policy::program_texts.passwords_forgotten));

    // The notice of the round before is still there this time, so it is the message and not its
    // mere presence that shows the new outcome. An absent keyring gets the same text as having
    // none.
    keyring.absent = true;
    app::handle_menu_event(platform.app, "forget_passwords");
    keyring.answer();
    ASSERT_TRUE(main.passing_notice);
    EXPECT_EQ(main.passing_notice->message, std::string(policy::program_texts.passwords_not_forgotten));
}

class MenuEventCopyPageAddress : public testing::TestWithParam<CopyPageAddressCase> { };

// The address comes from the focused window, here a pop-up, and goes to that window's clipboard.
// An https page is copied whichever host it is on, with its query and fragment.
TEST_P(MenuEventCopyPageAddress, CopiesTheAddressOfASitesPageOnly)
{
    const auto& test = GetParam();
    fake::FakePlatform platform;
    auto& main = open_window(platform.shell, "main");
    auto& popup = open_window(platform.shell, "page-1");
    // A different address that could also be copied, so taking it from the window without the
    // focus would show in the result.
    main.shown_address = "https://main.example/other";
    popup.shown_address = test.shown_address;
    popup.focused = true;

    app::handle_menu_event(platform.app, "copy_page_address");

    EXPECT_EQ(popup.clipboard, test.copied);
    EXPECT_FALSE(main.clipboard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEventCopyPageAddress,
    testing::Values(CopyPageAddressCase { "site_page_with_query_and_fragment", "https://at.kavetta.com/admin/?q=1#row",
                                          "https://at.kavetta.com/admin/?q=1#row" },
                    CopyPageAddressCase { "other_https_page_of_a_pop_up", "https://other.example/x",
                                          "https://other.example/x" },
                    // The program's own pages exist for this program alone: an address nobody else could open.
                    CopyPageAddressCase { "loader_page", "app://localhost/index.html", std::nullopt },
                    CopyPageAddressCase { "empty_window", "", std::nullopt }),
    fake::CaseName {});

// In the record of calls the steps look alike, since find and find_next both appear as "find"; the
// separate list of steps tells them apart.
TEST(MenuEventFind, TellsTheWindowWhichStep)
{
    fake::FakePlatform platform;
    auto& main = open_window(platform.shell, "main");
    main.focused = true;
    for (std::string_view id : { "find"sv, "find_next"sv, "find_previous"sv })
        app::handle_menu_event(platform.app, id);
    // One window gets all three events in turn, so the list also shows that each event adds
    // exactly one step.
    EXPECT_EQ(main.find_steps,
              (std::vector { platform::FindStep::Start, platform::FindStep::Next, platform::FindStep::Previous }));
}

// Used by two tests: one sends the identifier to the focused window, the other gives it to a
// window directly.
struct ZoomCommandCase {
    std::string_view name;
    std::optional<double> level; // the window's level before; none for one never zoomed
    std::string_view id;
    // The level expected afterwards; for a command that does not zoom it repeats the level before.
    double zoomed;

    friend void PrintTo(const ZoomCommandCase& c, std::ostream* os)
    {
        *os << c.id << " from " << (c.level ? std::to_string(*c.level) : "the actual size");
    }
};

class MenuZoom : public testing::TestWithParam<ZoomCommandCase> { };

// The pop-up has the focus and a level of its own, while the main window has none. A level worked
// out from the wrong window, or set on it, fails one of the two checks.
TEST_P(MenuZoom, SetsTheFocusedWindowsLevelFromItsOwn)
{
    fake::FakePlatform platform;
    auto& main = open_window(platform.shell, "main");
    auto& popup = open_window(platform.shell, "page-1");
    popup.focused = true;
    popup.zoom_level = GetParam().level;
    app::handle_menu_event(platform.app, GetParam().id);
    // Compared exactly, without a tolerance, so the handler has to set precisely the level listed,
    // such as 1.33. A level that was never set fails too.
    EXPECT_EQ(popup.zoom_level, GetParam().zoomed);
    EXPECT_FALSE(main.zoom_level);
}

// A window that was never zoomed counts as level 1, so zooming in gives 1.1 and out gives 0.9.
// From 1.25 the next level up is 1.33, so the steps are not of equal size. At 3 zooming in leaves
// the level at 3.
INSTANTIATE_TEST_SUITE_P(Cases, MenuZoom,
                         testing::Values(ZoomCommandCase { "in_from_actual_size", std::nullopt, "zoom_in", 1.1 },
                                         ZoomCommandCase { "out_from_actual_size", std::nullopt, "zoom_out", 0.9 },
                                         ZoomCommandCase { "in_from_a_page_level", 1.25, "zoom_in", 1.33 },
                                         ZoomCommandCase { "reset", 2.4, "zoom_reset", 1.0 },
                                         ZoomCommandCase { "in_at_the_top_stays", 3.0, "zoom_in", 3.0 }),
                         fake::CaseName {});

// The focus is put on the main window on purpose, so a command that looked for the focused window
// would reach the wrong one.
class WindowCommand : public testing::TestWithParam<ZoomCommandCase> { };

// The pointer's commands act on the window they were given over, which need not have the focus.
TEST_P(WindowCommand, ActsOnTheGivenWindowAndNotTheFocusedOne)
{
    fake::FakePlatform platform;
    auto& main = open_window(platform.shell, "main");
    auto& popup = open_window(platform.shell, "page-1");
    main.focused = true;
    popup.zoom_level = GetParam().level;
    app::handle_window_command(popup, GetParam().id);
    EXPECT_EQ(popup.zoom_level, GetParam().zoomed);
    // Needed for the "back" case, whose level is the same before and after: without this check it
    // would pass even if the command did nothing.
    EXPECT_FALSE(popup.calls().empty());
    EXPECT_TRUE(main.calls().empty());
}

// Zooming out from 1.5 lands on 1.33, the level that zooming in from 1.25 also reaches, so both
// directions use the same steps.
INSTANTIATE_TEST_SUITE_P(Cases, WindowCommand,
                         testing::Values(ZoomCommandCase { "zoom_in", std::nullopt, "zoom_in", 1.1 },
                                         ZoomCommandCase { "zoom_out", 1.5, "zoom_out", 1.33 },
                                         ZoomCommandCase { "back", 1.0, "back", 1.0 }),
                         fake::CaseName {});

// With no window open there is none to ask for its focus. The events must pass without one, and
// the handler must not open a window to act on.
TEST(MenuEventWithoutWindows, DoesNothing)
{
    fake::FakePlatform platform;
    for (std::string_view id : { "print"sv, "reload"sv, "back"sv, "forward"sv })
        app::handle_menu_event(platform.app, id);
    EXPECT_TRUE(platform.shell.windows().empty());
}

// More than one window that could be chosen wrongly: the search has to pass those without the
// focus, and one that cannot answer, to reach page-2.
TEST(MenuEventAmongWindows, FindsTheFocusedOne)
{
    fake::FakePlatform platform;
    for (std::string label : { "main", "page-1", "page-2", "page-3" })
        open_window(platform.shell, label);
    // A failed query must count only against the window that gave it; if it ended the search,
    // page-2 might not be found.
    platform.shell.find_fake_window("page-1")->fail_calls().insert("is_focused");
    platform.shell.find_fake_window("page-2")->focused = true;

    app::handle_menu_event(platform.app, "reload");

    for (std::string label : { "main", "page-1", "page-3" })
        EXPECT_TRUE(platform.shell.find_fake_window(label)->calls().empty()) << label;
    EXPECT_EQ(platform.shell.find_fake_window("page-2")->calls(), std::vector<std::string> { "reload" });
}

// Reload in a window showing (the address): what the window is asked to do.
struct ReloadCase {
    std::string_view name;
    std::string_view shown;
    // Either "reload", which repeats the page as it is, or "load", which sends the window to a new
    // address.
    std::vector<std::string> calls;
    // The addresses given to "load"; empty when the window was only reloaded.
    std::vector<std::string> loaded;

    friend void PrintTo(const ReloadCase& c, std::ostream* os) { *os << "reload on " << c.shown; }
};

class MenuReload : public testing::TestWithParam<ReloadCase> { };

// Reload depends on the address shown. A local address ending in the fragment "#retry" is replaced
// by a fresh load of the loader page without that fragment, and other addresses get a plain
// reload.
TEST_P(MenuReload, TriesAgainFromTheLoadersRetryBlock)
{
    const auto& test = GetParam();
    fake::FakePlatform platform;
    auto& main = open_window(platform.shell, "main");
    main.focused = true;
    main.shown_address = test.shown;

    app::handle_menu_event(platform.app, "reload");

    EXPECT_EQ(main.calls(), test.calls);
    EXPECT_EQ(main.loaded, test.loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuReload,
    testing::Values(
        // The loader that gave up shows its retry block again on a reload and tries nothing.
        ReloadCase { "loader_with_its_retry_block",
                     "app://localhost/index.html#retry",
                     { "load" },
                     { "app://localhost/index.html" } },
        ReloadCase { "loader_at_the_root_with_its_retry_block",
                     "app://localhost/#retry",
                     { "load" },
                     { "app://localhost/index.html" } },
        ReloadCase { "loader_with_a_query_and_its_retry_block",
                     "app://localhost/index.html?from=menu#retry",
                     { "load" },
                     { "app://localhost/index.html" } },
        // Every address of the program's that names no file of its own is served the loader page.
        ReloadCase { "missing_local_page_with_the_retry_block",
                     "app://localhost/missing#retry",
                     { "load" },
                     { "app://localhost/index.html" } },
        ReloadCase { "loader_trying", "app://localhost/index.html", { "reload" }, none },
        ReloadCase { "loader_with_another_fragment", "app://localhost/index.html#stuck", { "reload" }, none },
        ReloadCase { "site_page_with_the_same_fragment", "https://staff.example/#retry", { "reload" }, none },
        ReloadCase { "nothing_shown_yet", "", { "reload" }, none }),
    fake::CaseName {});

// The standard roles a desktop without an application-wide menu cannot offer.
bool available_on_gtk(StandardRole role)
{
    // Given to shown_entries as the test for standard roles. The four roles refused here all stand
    // in the first menu, so the other menus pass through the filter unchanged.
    return role != StandardRole::Services && role != StandardRole::Hide && role != StandardRole::HideOthers
        && role != StandardRole::ShowAll;
}

// The first menu goes from twelve entries to six: four roles are refused, and the three separators
// that then stand together after Forget Saved Passwords shrink to one.
TEST(ShownEntries, ApplicationMenuWithoutTheMissingRolesKeepsOneSeparator)
{
    fake::FakePlatform platform;
    auto built = build_app_menu(platform.app.settings.product_name);
    ASSERT_TRUE(built);
    EXPECT_EQ(describe(platform::shown_entries(built->submenus.at(0).entries, available_on_gtk)),
              (std::vector<std::string> {
                  "standard: About", "item keyboard_shortcuts | Keyboard Shortcuts | CmdOrCtrl+? | enabled | K",
                  "separator", "item forget_passwords | Forget Saved Passwords | (no shortcut) | enabled | F",
                  "separator", "standard: Quit" }));
    // Starts at 1 because the first menu has just been checked. These menus hold no refused role,
    // so each has to come out exactly as it went in, with its separators.
    for (std::size_t i = 1; i < built->submenus.size(); ++i)
        EXPECT_EQ(describe(platform::shown_entries(built->submenus[i].entries, available_on_gtk)),
                  describe(built->submenus[i].entries))
            << built->submenus[i].title;
}

// Entries before the filter, and the described lines that should be left after it.
struct ShownCase {
    std::string_view name;
    std::vector<MenuEntry> entries;
    std::vector<std::string> shown;

    friend void PrintTo(const ShownCase& c, std::ostream* os) { *os << testing::PrintToString(describe(c.entries)); }
};

class ShownEntries : public testing::TestWithParam<ShownCase> { };

// Separators are judged by what remains and not by the original list: one stays only if a shown
// item stands on each side, and a run of them counts as one.
TEST_P(ShownEntries, SeparatorsOnlyStandBetweenShownItems)
{
    EXPECT_EQ(describe(platform::shown_entries(GetParam().entries, available_on_gtk)), GetParam().shown);
}

const MenuEntry separator = platform::Separator {};
const MenuEntry about = platform::StandardItem { StandardRole::About };
// The one entry here that available_on_gtk refuses; the cases use it to leave a gap next to a
// separator.
const MenuEntry hide = platform::StandardItem { StandardRole::Hide };
const MenuEntry quit = platform::StandardItem { StandardRole::Quit };
// Disabled and without shortcut or mnemonic. The filter has to keep it all the same, since it asks
// only about standard roles and does not hide disabled items.
const MenuEntry reload = platform::ApplicationItem { "reload", "Reload", false, std::nullopt, std::nullopt };

// In "group_left_empty" the refused Hide leaves two separators side by side, and one of them stays
// between About and Quit. In "missing_before_separator" the same loss puts the separator at the
// top, where it is dropped. A list of nothing but separators, or of refused roles around one, ends
// up empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownEntries,
    testing::Values(ShownCase { "empty", {}, {} }, ShownCase { "only_separators", { separator, separator }, {} },
                    ShownCase { "only_missing_roles", { hide, separator, hide }, {} },
                    ShownCase { "leading_and_trailing", { separator, about, separator }, { "standard: About" } },
                    ShownCase { "doubled",
                                { about, separator, separator, quit },
                                { "standard: About", "separator", "standard: Quit" } },
                    ShownCase { "group_left_empty",
                                { about, separator, hide, separator, quit },
                                { "standard: About", "separator", "standard: Quit" } },
                    ShownCase { "missing_before_separator", { hide, separator, about }, { "standard: About" } },
                    ShownCase { "application_items_stay",
                                { reload, separator, hide },
                                { "item reload | Reload | (no shortcut) | disabled" } }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::menu
