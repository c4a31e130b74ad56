// The private scheme's hot path: every local request is decompressed and given its headers afresh, and
// loader pages also get their policy header built, so these are the figures a page load pays per file.

#include "app/settings.h"
#include "content/assets.h"
#include "content/csp.h"
#include "content/responder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kavetta::content {
namespace {

// The main window's creation URL, which decides the "Access-Control-Allow-Origin" header.
constexpr const char* main_window_start = "app://localhost/index.html";

void respond(benchmark::State& state, const char* request_url)
{
    const content::AssetTable& assets = content::embedded_assets();
    for (auto _ : state) {
        content::LocalResponse response = content::respond_to_local_request(
            assets, content::local_page_policy(app::app_settings), request_url, main_window_start);
        benchmark::DoNotOptimize(response);
    }
}

BENCHMARK_CAPTURE(respond, base_url, "app://localhost/");
BENCHMARK_CAPTURE(respond, loader_page, "app://localhost/index.html");
BENCHMARK_CAPTURE(respond, loader_script, "app://localhost/loader.js");
BENCHMARK_CAPTURE(respond, loader_stylesheet, "app://localhost/loader.css");
// A path that is not stored falls back to the loader page, with its policy, after three failed lookups.
BENCHMARK_CAPTURE(respond, miss, "app://localhost/missing/page.css?x=1#y");

void build_loader_policy(benchmark::State& state)
{
    std::vector<content::HashSource> hashes = content::embedded_assets().hashes_for("/index.html");
    content::PolicyMerging merging {
        app::app_settings.merge_script_hashes ? content::HashMerge::Merge : content::HashMerge::KeepPolicy,
        app::app_settings.merge_style_hashes ? content::HashMerge::Merge : content::HashMerge::KeepPolicy
    };
    for (auto _ : state) {
        std::string policy = content::build_policy(app::app_settings.local_content_policy, hashes, merging);
        benchmark::DoNotOptimize(policy);
    }
}

BENCHMARK(build_loader_policy);

} // namespace
} // namespace kavetta::content
