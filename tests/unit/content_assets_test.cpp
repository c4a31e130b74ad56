/*
 * Exercises the path from a stored, Brotli-compressed file to the response a local page request
 * gets. Small tables built by hand cover lookup, damaged data, fallback to the loader page, repair
 * of text and the order of hashes, and the last test looks at the table embedded in the program.
 * Lookup and reading are separate steps throughout: find tells whether a key is stored, read
 * whether its data also decompresses.
 */
#include "app/settings.h"
#include "content/asset_hash.h"
#include "content/assets.h"
#include "content/responder.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kavetta::content {
namespace {

using namespace std::string_view_literals;

// Brotli streams made by the asset generator: "<p>ok</p>", and 2000 times "a" (which decompresses to far
// more than its own size, so the output buffer has to grow several times).
constexpr std::array<std::uint8_t, 13> ok_page = { 11, 4, 128, 60, 112, 62, 111, 107, 60, 47, 112, 62, 3 };
constexpr std::array<std::uint8_t, 11> many_a = { 27, 207, 7, 248, 37, 194, 194, 177, 64, 32, 113 };
// "<p>", the bytes FF C0 (not UTF-8), "</p>".
constexpr std::array<std::uint8_t, 13> not_utf8_page = { 11, 4, 128, 60, 112, 62, 255, 192, 60, 47, 112, 62, 3 };
constexpr std::array<std::uint8_t, 8> not_brotli = { 0xff, 0xff, 0xff, 0xff, 0x00, 0x01, 0x02, 0x03 };

// A table laid out by hand the way the generator lays one out: a seed under which every key has its own slot.
struct HandTable {
    std::vector<AssetEntry> slots;
    AssetTable table;

    // Tries seeds from 0 upwards until no two entries share one of the 16 slots, then builds the
    // table with that seed, so that lookups hash a key to the slot it was put in. The loop has no
    // other way out: more than 16 entries, or the same key twice, would keep it running for ever.
    explicit HandTable(std::vector<AssetEntry> entries, std::span<const HashSource> global_hashes = {})
    {
        constexpr std::uint32_t slot_count = 16;
        for (std::uint32_t seed = 0;; ++seed) {
            // Clears what the previous seed left behind; otherwise old entries would count as
            // collisions.
            slots.assign(slot_count, AssetEntry {});
            bool distinct = true;
            for (const AssetEntry& entry : entries) {
                AssetEntry& slot = slots[asset_slot(entry.key, seed, slot_count)];
                // An empty key marks a free slot, so the check must come before the entry is
                // written, and entries need keys that are not empty. One collision keeps distinct
                // false for the rest of this seed.
                distinct = distinct && slot.key.empty();
                slot = entry;
            }
            if (distinct) {
                table = AssetTable { seed, slots, global_hashes };
                return;
            }
        }
    }
};

TEST(ContentAssets, FindsAndReadsTheKeyAsWritten)
{
    HandTable hand({ { "/ok.html", ok_page, {} } });
    ASSERT_NE(hand.table.find("/ok.html"), nullptr);
    EXPECT_EQ(hand.table.read("/ok.html"), "<p>ok</p>");
}

struct AbsentKeyCase {
    std::string_view name;
    std::string_view key;

    friend void PrintTo(const AbsentKeyCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.key)); }
};

// The keys here are near misses of the stored one, and both find and read must turn them down.
class ContentAssetsAbsentKey : public testing::TestWithParam<AbsentKeyCase> { };

// The table holds "/ok.html" alone.
TEST_P(ContentAssetsAbsentKey, LookupIsExactAndCaseSensitive)
{
    HandTable hand({ { "/ok.html", ok_page, {} } });
    EXPECT_EQ(hand.table.find(GetParam().key), nullptr);
    EXPECT_FALSE(hand.table.read(GetParam().key).has_value());
}

// The key with a trailing zero byte has nine characters thanks to the sv suffix; without it the
// key would equal the stored one. The empty key matters because free slots have empty keys too:
// landing on one must not count as a find.
INSTANTIATE_TEST_SUITE_P(Cases, ContentAssetsAbsentKey,
                         testing::Values(AbsentKeyCase { "in_capitals", "/OK.html"sv },
                                         AbsentKeyCase { "without_the_slash", "ok.html"sv },
                                         AbsentKeyCase { "with_a_trailing_slash", "/ok.html/"sv },
                                         AbsentKeyCase { "a_prefix", "/ok.htm"sv },
                                         AbsentKeyCase { "with_a_trailing_nul", "/ok.html\0"sv },
                                         AbsentKeyCase { "empty", ""sv }, AbsentKeyCase { "the_root", "/"sv }),
                         fake::CaseName {});

struct CorruptEntryCase {
    std::string_view name;
    std::string_view key;

    friend void PrintTo(const CorruptEntryCase& c, std::ostream* os) { *os << c.key; }
};

class ContentAssetsCorruptEntry : public testing::TestWithParam<CorruptEntryCase> { };

// The key is found, so the entry exists, yet reading gives nothing. Callers can therefore treat
// damaged data just like a file that is not there.
TEST_P(ContentAssetsCorruptEntry, CorruptOrTruncatedDataCountsAsMissing)
{
    // The truncated page keeps 10 of its 13 bytes, so its stream starts well and then breaks off.
    // The empty entry has a key but no data at all.
    HandTable hand({
        { "/garbage.css", not_brotli, {} },
        { "/truncated.html", std::span(ok_page).first(ok_page.size() - 3), {} },
        { "/empty.js", {}, {} },
    });
    EXPECT_NE(hand.table.find(GetParam().key), nullptr);
    EXPECT_FALSE(hand.table.read(GetParam().key).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentAssetsCorruptEntry,
                         testing::Values(CorruptEntryCase { "not_brotli", "/garbage.css" },
                                         CorruptEntryCase { "truncated", "/truncated.html" },
                                         CorruptEntryCase { "empty", "/empty.js" }),
                         fake::CaseName {});

// Both "/a.css" and "/a.css.html" are stored but damaged, so the request ends at "/index.html".
// The body is then the loader page, while the content type still follows the path asked for, hence
// text/css with status 200.
TEST(ContentAssets, ACorruptEntryFallsThroughToTheLoaderPage)
{
    HandTable hand({ { "/index.html", ok_page, {} }, { "/a.css", not_brotli, {} }, { "/a.css.html", not_brotli, {} } });
    LocalResponse response = respond_to_local_request(hand.table, local_page_policy(app::app_settings),
                                                      "app://localhost/a.css", "app://localhost/index.html");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, "text/css");
    EXPECT_EQ(response.body, "<p>ok</p>");
    EXPECT_EQ(response.headers.back().first, "Content-Security-Policy");

    // With the loader page damaged as well there is nothing left to fall back on, and the answer
    // is a 500 that names the file without its slash.
    HandTable broken_loader({ { "/index.html", not_brotli, {} } });
    response = respond_to_local_request(broken_loader.table, local_page_policy(app::app_settings), "app://localhost/",
                                        "app://localhost/index.html");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "asset not found: index.html");
}

TEST(ContentAssets, HtmlThatIsNotUtf8IsServedRepaired)
{
    HandTable hand({ { "/index.html", not_utf8_page, {} }, { "/raw.png", not_utf8_page, {} } });
    // The bytes FF and C0 are each replaced by one U+FFFD.
    EXPECT_EQ(respond_to_local_request(hand.table, local_page_policy(app::app_settings), "app://localhost/", "").body,
              "<p>\uFFFD\uFFFD</p>");
    // Only HTML pages are treated as text; other files go out byte for byte.
    EXPECT_EQ(
        respond_to_local_request(hand.table, local_page_policy(app::app_settings), "app://localhost/raw.png", "").body,
        "<p>\xff\xc0</p>");
}

// The 11 bytes of many_a must come out as 2000 characters. The second half adds one byte behind a
// complete stream: the page itself is intact, but the whole input is refused rather than the rest
// being ignored.
TEST(ContentAssets, DecompressionGrowsItsBufferAndRefusesTrailingBytes)
{
    EXPECT_EQ(brotli_decompress(many_a), std::string(2000, 'a'));

    std::vector<std::uint8_t> with_tail(ok_page.begin(), ok_page.end());
    with_tail.push_back(0);
    EXPECT_FALSE(brotli_decompress(with_tail).has_value());
}

// The global hashes apply to every key, even one that is not stored, and a page's own follow them.
// So "/ok.html" gets g1, g2, p1 and the other two keys get g1, g2.
TEST(ContentAssets, GlobalHashesComeBeforeThePagesOwn)
{
    constexpr std::array global = { HashSource { HashKind::Script, "'sha256-g1'" },
                                    HashSource { HashKind::Style, "'sha256-g2'" } };
    constexpr std::array own = { HashSource { HashKind::Script, "'sha256-p1'" } };
    HandTable hand({ { "/ok.html", ok_page, own }, { "/other.html", ok_page, {} } }, global);

    // Keeps only the source texts, which is enough to compare the order.
    auto sources = [](const std::vector<HashSource>& hashes) {
        std::vector<std::string_view> result;
        for (const HashSource& hash : hashes)
            result.push_back(hash.source);
        return result;
    };
    EXPECT_EQ(sources(hand.table.hashes_for("/ok.html")),
              (std::vector<std::string_view> { "'sha256-g1'", "'sha256-g2'", "'sha256-p1'" }));
    EXPECT_EQ(sources(hand.table.hashes_for("/other.html")),
              (std::vector<std::string_view> { "'sha256-g1'", "'sha256-g2'" }));
    EXPECT_EQ(sources(hand.table.hashes_for("/not-stored.html")),
              (std::vector<std::string_view> { "'sha256-g1'", "'sha256-g2'" }));
}

// Goes through the real table with its own seed. Comparing the key of the entry found shows that
// the slot belongs to this file, and reading it shows that the embedded data decompresses. The
// loader files carry no page hashes.
TEST(ContentAssets, EveryLoaderFileHasItsOwnSlot)
{
    const AssetTable& table = embedded_assets();
    for (std::string_view key : { "/index.html", "/loader.css", "/loader.js" }) {
        SCOPED_TRACE(std::string(key));
        const AssetEntry* entry = table.find(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, key);
        EXPECT_TRUE(entry->page_hashes.empty());
        EXPECT_TRUE(table.read(key).has_value());
    }
}

} // namespace
} // namespace kavetta::content
