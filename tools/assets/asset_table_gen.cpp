// Writes the C++ source of a compiled-in asset table: every file of a directory, compressed with Brotli,
// laid out under a perfect hash, together with the hash sources of the scripts and stylesheets that local
// pages may load. It runs on the build machine while the program is built.
//
// Usage: kavetta_asset_generator --dir DIR --output FILE.cpp [--substitute TOKEN=VALUE]...
//            [--script FILE]... [--style FILE]... [--page-script PAGE=FILE]... [--page-style PAGE=FILE]...
//            FILE...
// FILE and PAGE are paths relative to DIR with "/" as separator. Each TOKEN is replaced by its VALUE in
// every file before it is compressed and hashed, so the hashes are those of the bytes the table stores.

#include "content/asset_hash.h"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

enum class Kind {
    Script,
    Style,
};

struct PageHash {
    std::string page;
    Kind kind;
    std::string file;
};

struct Options {
    std::string dir;
    std::string output;
    std::vector<std::pair<std::string, std::string>> substitutions;
    std::vector<std::pair<Kind, std::string>> global_hashes;
    std::vector<PageHash> page_hashes;
    std::vector<std::string> files;
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "kavetta_asset_generator: " << message << "\n";
    std::exit(1);
}

std::pair<std::string, std::string> split_pair(std::string_view argument, std::string_view option)
{
    auto equals = argument.find('=');
    if (equals == std::string_view::npos || equals == 0)
        fail(std::string(option) + " expects NAME=VALUE, got \"" + std::string(argument) + "\"");
    return { std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1)) };
}

Options parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(std::string(argument) + " expects a value");
            return argv[++i];
        };
        if (argument == "--dir")
            options.dir = value();
        else if (argument == "--output")
            options.output = value();
        else if (argument == "--substitute")
            options.substitutions.push_back(split_pair(value(), argument));
        else if (argument == "--script")
            options.global_hashes.emplace_back(Kind::Script, value());
        else if (argument == "--style")
            options.global_hashes.emplace_back(Kind::Style, value());
        else if (argument == "--page-script" || argument == "--page-style") {
            auto [page, file] = split_pair(value(), argument);
            options.page_hashes.push_back({ page, argument == "--page-script" ? Kind::Script : Kind::Style, file });
        } else if (argument.starts_with("--"))
            fail("unknown option " + std::string(argument));
        else
            options.files.emplace_back(argument);
    }
    if (options.dir.empty() || options.output.empty())
        fail("--dir and --output are required");
    return options;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string compress(const std::string& bytes)
{
    std::size_t capacity = BrotliEncoderMaxCompressedSize(bytes.size());
    if (capacity == 0)
        capacity = bytes.size() + 1024;
    std::string compressed(capacity, '\0');
    std::size_t size = compressed.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_DEFAULT_MODE, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(compressed.data())))
        fail("Brotli compression failed");
    compressed.resize(size);
    return compressed;
}

// The policy form of a SHA-256 digest: "'sha256-" + standard, padded Base64 + "'".
std::string hash_source(const std::string& bytes)
{
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                    &g_checksum_free);
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
    guint8 digest[32];
    gsize digest_size = sizeof digest;
    g_checksum_get_digest(checksum.get(), digest, &digest_size);
    std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest, digest_size), &g_free);
    return "'sha256-" + std::string(base64.get()) + "'";
}

// A C++ string literal for any bytes. Octal escapes take at most three digits, so no escape can swallow
// the character after it, as a hexadecimal one would.
std::string cpp_literal(std::string_view text)
{
    std::string literal = "\"";
    for (unsigned char c : text) {
        if (g_ascii_isalnum(c) || std::string_view(" /._-+='").find(static_cast<char>(c)) != std::string_view::npos) {
            literal += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            literal += escape;
        }
    }
    return literal + "\"";
}

// The first seed, with the smallest slot count from the key count upwards, that gives each key a slot of its
// own. A few keys find one among the first seeds; the slot count grows only for tables far larger than ours.
std::pair<std::uint32_t, std::uint32_t> find_perfect_hash(const std::vector<std::string>& keys)
{
    constexpr std::uint32_t seeds_per_size = 1u << 16;
    for (std::uint32_t slot_count = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(keys.size()));;
         slot_count += std::max<std::uint32_t>(1, slot_count / 4)) {
        for (std::uint32_t seed = 0; seed < seeds_per_size; ++seed) {
            std::vector<bool> taken(slot_count, false);
            bool distinct = true;
            for (const std::string& key : keys) {
                std::uint32_t slot = kavetta::content::asset_slot(key, seed, slot_count);
                if (taken[slot]) {
                    distinct = false;
                    break;
                }
                taken[slot] = true;
            }
            if (distinct)
                return { seed, slot_count };
        }
    }
}

std::string kind_name(Kind kind)
{
    return kind == Kind::Script ? "HashKind::Script" : "HashKind::Style";
}

} // namespace

int main(int argc, char** argv)
{
    Options options = parse_options(argc, argv);

    std::map<std::string, std::string> contents; // relative path -> final bytes
    std::set<std::string> tokens_seen;
    for (const std::string& file : options.files) {
        std::string bytes = read_file(options.dir + "/" + file);
        for (const auto& [token, value] : options.substitutions) {
            for (auto at = bytes.find(token); at != std::string::npos; at = bytes.find(token, at + value.size())) {
                bytes.replace(at, token.size(), value);
                tokens_seen.insert(token);
            }
        }
        contents.emplace(file, std::move(bytes));
    }
    // A token that appears nowhere is a mistake in the build (a renamed placeholder), and ignoring it would
    // ship a page without the value it was meant to carry.
    for (const auto& [token, value] : options.substitutions) {
        if (!tokens_seen.contains(token))
            fail("the token " + token + " appears in no file of " + options.dir);
    }
    auto final_bytes = [&](const std::string& file) -> const std::string& {
        auto found = contents.find(file);
        if (found == contents.end())
            fail(file + " is not one of the files of the table");
        return found->second;
    };

    std::vector<std::string> keys;
    for (const auto& [file, bytes] : contents)
        keys.push_back("/" + file);
    auto [seed, slot_count] = find_perfect_hash(keys);

    std::ostringstream out;
    out << "// Generated by kavetta_asset_generator from " << options.dir << "; do not edit.\n"
        << "#include \"content/assets.h\"\n\n"
        << "namespace kavetta::content {\n\nnamespace {\n\n";

    std::vector<std::string> slots(slot_count, "AssetEntry { {}, {}, {} }");
    std::size_t index = 0;
    for (const auto& [file, bytes] : contents) {
        std::string compressed = compress(bytes);
        out << "constexpr std::uint8_t asset_" << index << "[] = {";
        for (std::size_t i = 0; i < compressed.size(); ++i)
            out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(static_cast<unsigned char>(compressed[i]))
                << ",";
        out << "\n};\n";

        std::string page_hashes = "{}";
        std::vector<std::string> sources;
        for (const PageHash& hash : options.page_hashes) {
            if (hash.page == file)
                sources.push_back("HashSource { " + kind_name(hash.kind) + ", "
                                  + cpp_literal(hash_source(final_bytes(hash.file))) + " }");
        }
        if (!sources.empty()) {
            out << "constexpr HashSource page_hashes_" << index << "[] = {\n";
            for (const std::string& source : sources)
                out << "    " << source << ",\n";
            out << "};\n";
            page_hashes = "page_hashes_" + std::to_string(index);
        }
        out << "\n";

        std::string key = "/" + file;
        slots[kavetta::content::asset_slot(key, seed, slot_count)] = "AssetEntry { " + cpp_literal(key) + ", asset_"
            + std::to_string(index) + ", " + page_hashes + " }";
        ++index;
    }
    for (const PageHash& hash : options.page_hashes)
        final_bytes(hash.page);

    std::string global_hashes = "{}";
    if (!options.global_hashes.empty()) {
        out << "constexpr HashSource global_hashes[] = {\n";
        for (const auto& [kind, file] : options.global_hashes)
            out << "    HashSource { " << kind_name(kind) << ", " << cpp_literal(hash_source(final_bytes(file)))
                << " },\n";
        out << "};\n\n";
        global_hashes = "global_hashes";
    }

    out << "constexpr AssetEntry slots[] = {\n";
    for (const std::string& slot : slots)
        out << "    " << slot << ",\n";
    out << "};\n\n"
        << "constexpr AssetTable table { " << seed << "u, slots, " << global_hashes << " };\n\n"
        << "} // namespace\n\n"
        << "const AssetTable& embedded_assets()\n{\n    return table;\n}\n\n"
        << "} // namespace kavetta::content\n";

    std::ofstream file(options.output, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush())
        fail("cannot write " + options.output);
    return 0;
}
