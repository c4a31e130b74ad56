#include "app/command_line.h"

#include "base/translation.h"

namespace kavetta::app {

std::optional<CommandLineAnswer> answer_command_line(const platform::AppSettings& settings,
                                                     std::span<const std::string_view> arguments)
{
    const std::string name(settings.product_name);
    for (std::string_view argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--version")
            return CommandLineAnswer { name + " " + platform::version_text(settings.version) + "\n" };
        if (argument == "--help") {
            const std::string executable(settings.executable_name);
            const std::string primary(settings.primary_site);
            const std::string alternate(settings.alternate_site);
            /* Translators: the first line of --help; %s is the program's file name. The options stay as
               they are. */
            std::string text = base::format_text(_("Usage: %s [--help | --version]\n"), executable.c_str());
            /* Translators: %s is the program's name. */
            text += base::format_text(_("%s shows the staff website in a window of its own.\n"),
                                      g_dgettext(GETTEXT_PACKAGE, name.c_str()));
            /* Translators: the two addresses of the staff website the program opens. */
            text += base::format_text(_("Site: %s (alternate: %s)\n"), primary.c_str(), alternate.c_str());
            text += _(
                "Every setting is fixed when the program is built. Started again while it runs, it brings the\n"
                "running copy's window to the front; other arguments are handed to that copy, which ignores them.\n");
            text += "\n";
            /* Translators: keep the option's name and the spaces before the explanation, which line the
               two options' explanations up. */
            text += _("  --help     print this help and exit\n");
            /* Translators: keep the option's name and the spaces before the explanation. */
            text += _("  --version  print the version and exit\n");
            return CommandLineAnswer { std::move(text) };
        }
    }
    return std::nullopt;
}

} // namespace kavetta::app
