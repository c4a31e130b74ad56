#pragma once

#include "content/assets.h"
#include "content/csp.h"
#include "platform/app_settings.h"
#include "platform/local_content.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavetta::content {

using platform::local_origin;
using platform::LocalResponse;

// The content security policy the program's own pages are served with: its text, and whether each page's
// script and style hashes are merged into it.
struct LocalPagePolicy {
    std::string_view text;
    PolicyMerging merging;
};

// The policy the build's settings give the program's own pages.
LocalPagePolicy local_page_policy(const platform::AppSettings& settings);

// Answers a request of the private scheme from the table; an HTML page is served with the policy. The web
// view's creation URL decides the "Access-Control-Allow-Origin" header; the request's method, headers and
// body play no part. Safe to call from any thread.
LocalResponse respond_to_local_request(const AssetTable& assets, const LocalPagePolicy& policy,
                                       std::string_view request_url, std::string_view webview_creation_url);

// The content type of a served file, chosen from the path that was asked for and, when its extension says
// nothing, from the body's signature.
std::string content_type_for(std::string_view requested_path, std::string_view body);

// The "Access-Control-Allow-Origin" value for a web view created with this URL: scheme "://" host and the
// port when the URL names one, or "null" for a data URL or a URL without a host.
std::string allowed_origin_of(std::string_view creation_url);

} // namespace kavetta::content
