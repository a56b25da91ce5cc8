/*
 * Runs an HTTPS server on loopback whose certificate is signed by a CA made on the spot. The
 * constructor creates two P-256 keys, a self-signed CA certificate and a server certificate under
 * it, writes the CA certificate to disk and hands the server's pair to httplib. start() binds a
 * free port, serves on its own thread and returns once the server is running. stop() ends and
 * joins that thread, and the destructor relies on it. Checked OpenSSL steps that fail throw
 * through check().
 */
#include "tls_test_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace qv {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// Values such as "hash" and "keyid:always" are worked out from the two certificates in the
// context, so subject and issuer must already hold their keys.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext && X509_add_ext(cert, ext, -1) == 1, "extension");
  // X509_add_ext stores a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// Signs with `issuer_key`; a certificate without issuer signs itself.
Cert make_cert(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, long serial) {
  Cert cert(X509_new(), X509_free);
  check(cert != nullptr, "allocation");
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting an hour back tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  // Needs the subject name set above, as a self-signed certificate copies its own.
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (issuer) {
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // The address is listed as an IP entry because that is what clients match when they connect by
    // IP.
    add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Comes last, since the signature covers everything set before; X509_sign returns the
  // signature's length, or 0 on failure.
  check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "signature");
  return cert;
}

void write_pem(const std::filesystem::path& path, X509* cert) {
  FILE* f = std::fopen(path.c_str(), "w");
  check(f != nullptr, "cannot write the CA file");
  const bool ok = PEM_write_X509(f, cert) == 1;
  // Closed before the result is checked, so a failed write does not leave the file open.
  std::fclose(f);
  check(ok, "PEM");
}

}  // namespace

TlsTestServer::TlsTestServer(const std::filesystem::path& dir, const std::string& ca_name) : _ca_file(dir / ca_name) {
  // The mask keeps the low 31 bits, so the serial is not negative; the server certificate takes
  // the next number.
  const long serial = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);
  Key ca_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Key server_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  check(ca_key && server_key, "key generation");
  Cert ca = make_cert("Quorvantis test CA", ca_key.get(), nullptr, ca_key.get(), serial);
  Cert server = make_cert("127.0.0.1", server_key.get(), ca.get(), ca_key.get(), serial + 1);
  write_pem(_ca_file, ca.get());
  // The server takes its own references to the certificate and key.
  _server = std::make_unique<httplib::SSLServer>(server.get(), server_key.get());
  check(_server->is_valid(), "server context");
  // Headers and body go out in separate writes: without this each answer waits on the client's delayed ACK.
  _server->set_tcp_nodelay(true);
}

TlsTestServer::~TlsTestServer() { stop(); }

void TlsTestServer::start() {
  // Binding before the thread starts makes the port known to base_url() as soon as start()
  // returns.
  _port = _server->bind_to_any_port("127.0.0.1");
  if (_port < 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  _thread = std::thread([this] { _server->listen_after_bind(); });
  while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void TlsTestServer::stop() {
  // Covers a server not started or already stopped, so the destructor may follow an explicit
  // stop().
  if (!_thread.joinable()) return;
  _server->stop();
  _thread.join();
}

}  // namespace qv
