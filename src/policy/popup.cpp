#include "policy/popup.h"

#include "base/ascii.h"
#include "policy/hand_off.h"
#include "policy/navigation.h"

#include <algorithm>
#include <map>
#include <string>

namespace kavetta::policy {

namespace {

constexpr double smallest_window_side = 100;

bool is_ascii_whitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_feature_separator(char c)
{
    return is_ascii_whitespace(c) || c == '=' || c == ',';
}

// The features string as name-value pairs, tokenized the way the HTML standard's window.open does; a
// later pair of the same name wins.
std::map<std::string, std::string> tokenize_features(std::string_view features)
{
    static const std::map<std::string, std::string, std::less<>> synonyms {
        { "screenx", "left" },
        { "screeny", "top" },
        { "innerwidth", "width" },
        { "innerheight", "height" },
    };
    std::map<std::string, std::string> tokens;
    std::size_t position = 0;
    auto collect = [&](auto keep) {
        std::size_t start = position;
        while (position < features.size() && keep(features[position]))
            ++position;
        return features.substr(start, position - start);
    };
    while (position < features.size()) {
        collect(is_feature_separator);
        std::string name = base::ascii_lower(collect([](char c) { return !is_feature_separator(c); }));
        if (auto synonym = synonyms.find(name); synonym != synonyms.end())
            name = synonym->second;
        while (position < features.size() && features[position] != '=') {
            if (features[position] == ',' || !is_feature_separator(features[position]))
                break;
            ++position;
        }
        std::string value;
        if (position < features.size() && is_feature_separator(features[position])) {
            while (position < features.size() && is_feature_separator(features[position]) && features[position] != ',')
                ++position;
            value = base::ascii_lower(collect([](char c) { return !is_feature_separator(c); }));
        }
        if (!name.empty())
            tokens[name] = value;
    }
    return tokens;
}

// The HTML standard's rules for parsing integers: leading whitespace, a sign, digits, anything after them
// ignored; nothing when no digit comes.
std::optional<double> parse_integer(std::string_view text)
{
    std::size_t position = 0;
    while (position < text.size() && is_ascii_whitespace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+'))
        negative = text[position++] == '-';
    if (position >= text.size() || text[position] < '0' || text[position] > '9')
        return std::nullopt;
    double value = 0;
    // Past a million the value means "as large as possible" and no longer grows, so it cannot overflow.
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
        value = std::min(value * 10 + (text[position] - '0'), 1e6);
    return negative ? -value : value;
}

std::optional<double> feature(const std::map<std::string, std::string>& tokens, const std::string& name)
{
    auto token = tokens.find(name);
    return token == tokens.end() ? std::nullopt : parse_integer(token->second);
}

// A side of zero asks for nothing, as a side that is no number does; a negative one, the smallest window.
std::optional<double> window_side(const std::map<std::string, std::string>& tokens, const std::string& name)
{
    auto side = feature(tokens, name);
    if (!side || *side == 0)
        return std::nullopt;
    return std::max(*side, smallest_window_side);
}

} // namespace

bool opens_pop_up(const Sites& sites, const base::Url& target)
{
    return is_site_origin(sites, target) || target.scheme() == "blob" || target.scheme() == "about";
}

std::string pop_up_site_text(const Sites& sites)
{
    return sites.primary.href();
}

NewWindowDecision new_window_decision(const Sites& sites, const UserActions& presses,
                                      const platform::NewWindowRequest& request)
{
    using Kind = NewWindowDecision::Kind;
    // The web view hands over parsed targets; one that does not read as an absolute URL gets no window
    // and, being no address the system could open, is not handed off either.
    auto target = base::Url::parse(request.target);
    if (!target)
        return {};
    // A page that asks for more windows within one press, or for one without any, gets none.
    if (!presses.is_unspent(request.user_action))
        return {};
    if (opens_pop_up(sites, *target))
        return { .kind = Kind::Create, .spends_press = true, .site_text = pop_up_site_text(sites), .hand_off = {} };
    // A target the system cannot open either still takes the press, as the page has had its answer.
    if (!can_hand_off(*target))
        return { .kind = Kind::Refuse, .spends_press = true, .site_text = {}, .hand_off = {} };
    return { .kind = Kind::HandOff, .spends_press = true, .site_text = {}, .hand_off = std::move(target).value() };
}

RequestedGeometry parse_window_features(std::string_view features)
{
    auto tokens = tokenize_features(features);
    RequestedGeometry requested;
    requested.size = { window_side(tokens, "width"), window_side(tokens, "height") };
    auto left = feature(tokens, "left");
    auto top = feature(tokens, "top");
    if (left && top)
        requested.position = base::LogicalPosition { std::max(*left, 0.0), std::max(*top, 0.0) };
    return requested;
}

} // namespace kavetta::policy
