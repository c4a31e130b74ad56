#pragma once

#include "platform/gtk/gref_ptr.h"

#include <gio/gio.h>
#include <string>
#include <vector>

namespace kavetta::platform::gtk {

// A certificate the desktop offers through its PKCS#11 modules: a smart card's, a token's.
struct DesktopCertificate {
    std::string label; // the certificate's label and its token's
    std::string uri;   // its PKCS#11 address
};

std::vector<DesktopCertificate> desktop_certificates();
// The certificate at the PKCS#11 address, with the key beside it on its token.
GRefPtr<GTlsCertificate> load_desktop_certificate(const std::string& uri, GError** error);

} // namespace kavetta::platform::gtk
