#include "platform/gtk/desktop_certificates.h"

#include <gnutls/gnutls.h>
#include <gnutls/pkcs11.h>

namespace kavetta::platform::gtk {

namespace {

std::string object_info(gnutls_pkcs11_obj_t object, gnutls_pkcs11_obj_info_t info)
{
    char text[256];
    size_t size = sizeof text;
    if (gnutls_pkcs11_obj_get_info(object, info, text, &size) < 0)
        return {};
    return std::string(text, strnlen(text, sizeof text));
}

} // namespace

std::vector<DesktopCertificate> desktop_certificates()
{
    // GnuTLS loads the PKCS#11 modules p11-kit is configured with (the desktop's smart cards and tokens)
    // on first use. Certificates are public objects, so no token is asked for its PIN to list them;
    // the system's trust store, which p11-kit offers as a module too, holds authorities, not the user's.
    gnutls_pkcs11_obj_t* objects = nullptr;
    unsigned count = 0;
    if (gnutls_pkcs11_obj_list_import_url4(&objects, &count, "pkcs11:", GNUTLS_PKCS11_OBJ_FLAG_CRT) < 0)
        return {};
    std::vector<DesktopCertificate> found;
    for (unsigned i = 0; i < count; ++i) {
        char* address = nullptr;
        if (gnutls_pkcs11_obj_export_url(objects[i], GNUTLS_PKCS11_URL_GENERIC, &address) == 0 && address) {
            std::string uri(address);
            gnutls_free(address);
            const std::string model = object_info(objects[i], GNUTLS_PKCS11_OBJ_TOKEN_MODEL);
            if (model != "p11-kit-trust") {
                std::string label = object_info(objects[i], GNUTLS_PKCS11_OBJ_LABEL);
                const std::string token = object_info(objects[i], GNUTLS_PKCS11_OBJ_TOKEN_LABEL);
                if (!token.empty())
                    label.append(" (").append(token).append(")");
                found.push_back({ .label = std::move(label), .uri = std::move(uri) });
            }
        }
        gnutls_pkcs11_obj_deinit(objects[i]);
    }
    gnutls_free(objects);
    return found;
}

GRefPtr<GTlsCertificate> load_desktop_certificate(const std::string& uri, GError** error)
{
    // The key beside a certificate on a token is its private object of the same identity.
    std::string key = uri;
    if (auto type = key.find("type=cert"); type != std::string::npos)
        key.replace(type, 9, "type=private");
    return GRefPtr<GTlsCertificate>(g_tls_certificate_new_from_pkcs11_uris(uri.c_str(), key.c_str(), error));
}

} // namespace kavetta::platform::gtk
