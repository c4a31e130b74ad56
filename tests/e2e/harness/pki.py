"""A certificate authority made for one run, and a server certificate for every test host."""

import os
import subprocess

_CA_CONFIG = """[req]
distinguished_name = dn
prompt = no
x509_extensions = ca_ext
[dn]
CN = Kavetta E2E Test CA
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
"""

_SERVER_CONFIG = """[req]
distinguished_name = dn
prompt = no
[dn]
CN = {common_name}
"""

_SERVER_EXTENSIONS = """basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
authorityKeyIdentifier = keyid
subjectAltName = {names}
"""

_EC_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def _openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


class TestPki:
    """Files of the test CA and the server certificate signed by it, made in `directory`."""

    def __init__(self, directory, host_names):
        os.makedirs(directory, exist_ok=True)
        self.ca_cert = os.path.join(directory, "ca.crt")
        self.server_cert = os.path.join(directory, "server.crt")
        self.server_key = os.path.join(directory, "server.key")
        ca_key = os.path.join(directory, "ca.key")
        ca_config = os.path.join(directory, "ca.cnf")
        server_config = os.path.join(directory, "server.cnf")
        server_extensions = os.path.join(directory, "server.ext")
        server_request = os.path.join(directory, "server.csr")

        with open(ca_config, "w") as config:
            config.write(_CA_CONFIG)
        with open(server_config, "w") as config:
            config.write(_SERVER_CONFIG.format(common_name=host_names[0]))
        names = ", ".join([f"DNS:{name}" for name in host_names] + ["DNS:localhost", "IP:127.0.0.1"])
        with open(server_extensions, "w") as extensions:
            extensions.write(_SERVER_EXTENSIONS.format(names=names))

        _openssl("req", "-x509", *_EC_KEY, "-keyout", ca_key, "-out", self.ca_cert, "-days", "3",
                 "-config", ca_config)
        _openssl("req", "-new", *_EC_KEY, "-keyout", self.server_key, "-out", server_request,
                 "-config", server_config)
        _openssl("x509", "-req", "-in", server_request, "-CA", self.ca_cert, "-CAkey", ca_key,
                 "-set_serial", "0x" + os.urandom(8).hex(), "-days", "2", "-extfile", server_extensions,
                 "-out", self.server_cert)


def self_signed_certificate(directory, host_names):
    """(certificate, key) files of a certificate for the hosts that no authority signed: what a
    misconfigured server, or a proxy that intercepts TLS, shows."""
    os.makedirs(directory, exist_ok=True)
    cert = os.path.join(directory, "self-signed.crt")
    key = os.path.join(directory, "self-signed.key")
    config = os.path.join(directory, "self-signed.cnf")
    names = ", ".join(f"DNS:{name}" for name in host_names)
    with open(config, "w") as handle:
        handle.write(f"[req]\ndistinguished_name = dn\nprompt = no\nx509_extensions = ext\n"
                     f"[dn]\nCN = {host_names[0]}\n[ext]\n"
                     + _SERVER_EXTENSIONS.replace("authorityKeyIdentifier = keyid\n", "").format(names=names))
    _openssl("req", "-x509", *_EC_KEY, "-keyout", key, "-out", cert, "-days", "2", "-config", config)
    return cert, key


def client_certificate(directory, name, password):
    """(CA certificate, PKCS#12 file, certificate, key) of a certificate for the user `name`, signed by a CA
    of its own and kept in a PKCS#12 file with `password`: what a company issues to its staff."""
    os.makedirs(directory, exist_ok=True)
    ca_cert, ca_key = os.path.join(directory, "client-ca.crt"), os.path.join(directory, "client-ca.key")
    ca_config = os.path.join(directory, "client-ca.cnf")
    with open(ca_config, "w") as config:
        config.write(_CA_CONFIG.replace("Kavetta E2E Test CA", "Kavetta E2E Staff CA"))
    _openssl("req", "-x509", *_EC_KEY, "-keyout", ca_key, "-out", ca_cert, "-days", "3", "-config", ca_config)
    key, request, cert = (os.path.join(directory, f"client.{suffix}") for suffix in ("key", "csr", "crt"))
    extensions = os.path.join(directory, "client.ext")
    with open(extensions, "w") as handle:
        handle.write("basicConstraints = critical, CA:FALSE\nkeyUsage = critical, digitalSignature\n"
                     "extendedKeyUsage = clientAuth\n")
    _openssl("req", "-new", *_EC_KEY, "-keyout", key, "-out", request, "-subj", f"/CN={name}")
    _openssl("x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-set_serial", "0x" + os.urandom(8).hex(),
             "-days", "2", "-extfile", extensions, "-out", cert)
    bundle = os.path.join(directory, "staff.p12")
    _openssl("pkcs12", "-export", "-in", cert, "-inkey", key, "-out", bundle, "-passout", f"pass:{password}")
    return ca_cert, bundle, cert, key


def token_with_certificate(directory, cert, key, label, pin):
    """A software token (SoftHSM) labelled `label` that holds the certificate and its key, the key behind
    `pin`: what a smart card offers the desktop through p11-kit. Returns the SOFTHSM2_CONF value that makes
    the token appear."""
    tokens = os.path.join(directory, "tokens")
    os.makedirs(tokens, exist_ok=True)
    config = os.path.join(directory, "softhsm2.conf")
    with open(config, "w") as handle:
        handle.write(f"directories.tokendir = {tokens}\nobjectstore.backend = file\n")
    env = dict(os.environ, SOFTHSM2_CONF=config, GNUTLS_PIN=pin, GNUTLS_SO_PIN=pin)
    def run(*command):
        subprocess.run(command, check=True, capture_output=True, env=env)
    run("softhsm2-util", "--init-token", "--free", "--label", label, "--pin", pin, "--so-pin", pin)
    pkcs8 = os.path.join(directory, "token-key.p8")
    _openssl("pkcs8", "-topk8", "-nocrypt", "-in", key, "-out", pkcs8)
    run("softhsm2-util", "--import", pkcs8, "--token", label, "--label", "Staff Member", "--id", "01", "--pin", pin)
    run("p11tool", "--login", "--write", "--no-mark-private", "--load-certificate", cert, "--label", "Staff Member",
        "--id", "01", f"pkcs11:token={label}")
    return config
