#include "platform/gtk/secret_keyring.h"

#include <algorithm>
#include <libsecret/secret.h>
#include <memory>
#include <utility>

namespace kavetta::platform::gtk {

namespace {

// How long a keyring may take to answer before the program goes on without it: a service that owns its
// name but never answers must not leave an offer waiting for the rest of the run.
constexpr guint answer_within_seconds = 5;

constexpr char origin_attribute[] = "origin";
constexpr char user_attribute[] = "user";

// One call to the keyring: its cancellation at the time limit, and the schema it uses, which outlives
// the keyring object if the program ends first.
template<typename Done>
struct Call {
    Call(SecretSchema* schema, Done done) : schema(secret_schema_ref(schema)), done(std::move(done))
    {
        // The call lives until libsecret answers it, which a cancelled call still is.
        timeout = g_timeout_add_seconds(answer_within_seconds, G_SOURCE_FUNC(+[](gpointer data) {
                                            auto* call = static_cast<Call*>(data);
                                            call->timeout = 0;
                                            g_cancellable_cancel(call->cancellable);
                                            return G_SOURCE_REMOVE;
                                        }),
                                        this);
    }
    ~Call()
    {
        if (timeout)
            g_source_remove(timeout);
        if (service)
            g_object_unref(service);
        g_object_unref(cancellable);
        secret_schema_unref(schema);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    SecretSchema* schema;
    Done done;
    GCancellable* cancellable = g_cancellable_new();
    guint timeout = 0;
    // The service, once it has been found.
    SecretService* service = nullptr;
};

using FindDone = std::function<void(std::optional<std::vector<platform::SavedSignIn>>)>;
using BoolCall = Call<std::function<void(bool)>>;
// A lookup: the service, then its default collection, then the origin's items in it.
struct FindCall : Call<FindDone> {
    FindCall(SecretSchema* schema, FindDone done, std::string origin)
        : Call(schema, std::move(done))
        , origin(std::move(origin))
    {
    }
    std::string origin;
};

// The sign-ins of the items found, the latest first; a locked item has no secret loaded and is left out.
std::vector<platform::SavedSignIn> sign_ins(GList* items)
{
    std::vector<std::pair<guint64, platform::SavedSignIn>> found;
    for (GList* entry = items; entry; entry = entry->next) {
        auto* item = SECRET_ITEM(entry->data);
        g_autoptr(SecretValue) secret = secret_item_get_secret(item);
        g_autoptr(GHashTable) attributes = secret_item_get_attributes(item);
        const char* user = static_cast<const char*>(g_hash_table_lookup(attributes, user_attribute));
        const char* password = secret ? secret_value_get_text(secret) : nullptr;
        if (user && password)
            found.emplace_back(secret_item_get_modified(item), platform::SavedSignIn { user, password });
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<platform::SavedSignIn> latest_first;
    for (auto& [modified, sign_in] : found)
        latest_first.push_back(std::move(sign_in));
    return latest_first;
}

void on_searched(GObject* service, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<FindCall> call(static_cast<FindCall*>(data));
    g_autoptr(GError) error = nullptr;
    GList* items = secret_service_search_finish(SECRET_SERVICE(service), result, &error);
    if (error) {
        call->done(std::nullopt);
        return;
    }
    auto found = sign_ins(items);
    g_list_free_full(items, g_object_unref);
    call->done(std::move(found));
}

void on_default_collection(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<FindCall> call(static_cast<FindCall*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(SecretCollection) collection = secret_collection_for_alias_finish(result, &error);
    // No keyring to keep sign-ins in, or one the user has not opened: nothing is offered.
    if (!collection || secret_collection_get_locked(collection)) {
        call->done(std::nullopt);
        return;
    }
    g_autoptr(GHashTable) attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>(origin_attribute), const_cast<char*>(call->origin.c_str()));
    SecretService* service = call->service;
    SecretSchema* schema = call->schema;
    GCancellable* cancellable = call->cancellable;
    secret_service_search(service, schema, attributes,
                          static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), cancellable,
                          on_searched, call.release());
}

void on_service(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<FindCall> call(static_cast<FindCall*>(data));
    g_autoptr(GError) error = nullptr;
    call->service = secret_service_get_finish(result, &error);
    if (!call->service) {
        call->done(std::nullopt);
        return;
    }
    SecretService* service = call->service;
    GCancellable* cancellable = call->cancellable;
    secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable,
                                on_default_collection, call.release());
}

} // namespace

struct SecretKeyring::Schema {
    explicit Schema(const std::string& app_id)
        : schema(secret_schema_new(app_id.c_str(), SECRET_SCHEMA_NONE, origin_attribute, SECRET_SCHEMA_ATTRIBUTE_STRING,
                                   user_attribute, SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))
    {
    }
    ~Schema() { secret_schema_unref(schema); }
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    SecretSchema* schema;
};

SecretKeyring::SecretKeyring(const std::string& app_id) : m_schema(std::make_unique<Schema>(app_id))
{
}

SecretKeyring::~SecretKeyring() = default;

void SecretKeyring::find(const std::string& origin, FindDone done)
{
    auto call = std::make_unique<FindCall>(m_schema->schema, std::move(done), origin);
    GCancellable* cancellable = call->cancellable;
    secret_service_get(SECRET_SERVICE_NONE, cancellable, on_service, call.release());
}

void SecretKeyring::keep(const std::string& origin, const platform::SavedSignIn& sign_in,
                         std::function<void(bool)> done)
{
    auto call = std::make_unique<BoolCall>(m_schema->schema, std::move(done));
    // The item's name in the desktop's keyring manager: the site and the user, which need no translation.
    const std::string label = origin + " (" + sign_in.user + ")";
    GCancellable* cancellable = call->cancellable;
    secret_password_store(
        m_schema->schema, SECRET_COLLECTION_DEFAULT, label.c_str(), sign_in.password.c_str(), cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<BoolCall> call(static_cast<BoolCall*>(data));
            g_autoptr(GError) error = nullptr;
            call->done(secret_password_store_finish(result, &error));
        },
        call.release(), origin_attribute, origin.c_str(), user_attribute, sign_in.user.c_str(), nullptr);
}

void SecretKeyring::forget_all(std::function<void(bool)> done)
{
    auto call = std::make_unique<BoolCall>(m_schema->schema, std::move(done));
    // No attribute but the schema's name, which libsecret matches on: every item of the program's, and
    // none of another's.
    g_autoptr(GHashTable) attributes = g_hash_table_new(g_str_hash, g_str_equal);
    GCancellable* cancellable = call->cancellable;
    secret_password_clearv(
        m_schema->schema, attributes, cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<BoolCall> call(static_cast<BoolCall*>(data));
            g_autoptr(GError) error = nullptr;
            call->done(secret_password_clear_finish(result, &error) || !error);
        },
        call.release());
}

} // namespace kavetta::platform::gtk
