/*
 * Builds a small public key infrastructure on disk with OpenSSL when constructed and removes it
 * when destroyed. The constructor makes the directory first, because each later step writes into
 * it, then two authorities, the certificates they sign, a self-signed one and the client's PKCS
 * #12 blocks. Issued server certificates go through one path: a fresh key, a signed certificate,
 * then a PEM file for each. OpenSSL objects live only during construction; afterwards just the
 * files and the byte copies held in members remain. Failing to create the directory or write a
 * file throws.
 */
#pragma once
// Certificates made for one test run, in a private temporary folder: an
// authority the tests trust, server certificates for 127.0.0.1 (valid,
// expired, not yet valid, for another name, from an unknown authority),
// certificates whose names or usage test the name check, a client
// certificate and its PKCS #12 block.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "orv/testing/file_contents.hpp"
namespace orv_winhttp::testing {

class TestPki {
 public:
  TestPki() {
    // mkdtemp overwrites the six X characters in place, so the string must be writable and holds
    // the real directory name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-pki-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    dir_ = pattern;
    EVP_PKEY* ca_key = key();
    // A null issuer makes the certificate its own issuer. The two numbers are seconds from now, so
    // 0 and 3600 mean valid for the coming hour.
    X509* ca = certificate("Orv Test Authority", ca_key, nullptr, ca_key, nullptr, 0, 3600, true);
    EVP_PKEY* stranger_key = key();
    X509* stranger = certificate("Unknown Authority", stranger_key, nullptr, stranger_key, nullptr, 0, 3600, true);

    // Only this authority is written out; the stranger gets no file, so a test has no PEM of it to
    // trust.
    write_pem(ca, "ca.pem");
    ca_pem_ = read("ca.pem");
    issue("server", "127.0.0.1", "IP:127.0.0.1", ca, ca_key, 0, 3600);
    // Both offsets lie in the past: valid from two hours ago until one hour ago.
    issue("expired", "127.0.0.1", "IP:127.0.0.1", ca, ca_key, -7200, -3600);
    issue("wrong-name", "other.test", "DNS:other.test", ca, ca_key, 0, 3600);
    issue("unknown-ca", "127.0.0.1", "IP:127.0.0.1", stranger, stranger_key, 0, 3600);
    // The window opens in one hour and closes in two.
    issue("not-yet-valid", "127.0.0.1", "IP:127.0.0.1", ca, ca_key, 3600, 7200);
    issue("wildcard", "Orv Test Server", "DNS:*.example.test", ca, ca_key, 0, 3600);
    issue("partial-wildcard", "Orv Test Server", "DNS:w*.example.test", ca, ca_key, 0, 3600);
    // The common name and the alternative name differ on purpose: a check that falls back to the
    // common name would accept a.example.test here.
    issue("name-in-cn", "a.example.test", "DNS:other.example.test", ca, ca_key, 0, 3600);
    issue("address-as-name", "Orv Test Server", "DNS:127.0.0.1", ca, ca_key, 0, 3600);
    issue("client-usage", "Orv Test Server", "DNS:a.example.test", ca, ca_key, 0, 3600,
          {{NID_ext_key_usage, "clientAuth"}});
    // certificate() adds its own key usage only for authorities, so this extension is not there
    // twice.
    issue("signing-usage", "Orv Test Server", "DNS:a.example.test", ca, ca_key, 0, 3600,
          {{NID_key_usage, "critical,keyCertSign"}});
    EVP_PKEY* self_key = key();
    // Its own key signs it, yet it is marked CA:FALSE, unlike the two authorities.
    X509* self = certificate("127.0.0.1", self_key, nullptr, self_key, "IP:127.0.0.1", 0, 3600, false);
    write_pem(self, "self-signed.pem");
    write_key(self_key, "self-signed.key");
    X509_free(self);
    EVP_PKEY_free(self_key);

    EVP_PKEY* client_key = key();
    X509* client = certificate("Orv Test Client", client_key, ca, ca_key, nullptr, 0, 3600, false);
    write_pem(client, "client.pem");
    write_key(client_key, "client.key");
    // The blocks are encoded into byte vectors here, so the key and certificate can be freed
    // below.
    client_p12_ = pkcs12(client_key, client, "secret");
    client_p12_no_password_ = pkcs12(client_key, client, nullptr);
    certificate_only_p12_ = pkcs12(nullptr, client, "secret");
    key_only_p12_ = pkcs12(client_key, nullptr, "secret");

    X509_free(client);
    EVP_PKEY_free(client_key);
    X509_free(stranger);
    EVP_PKEY_free(stranger_key);
    X509_free(ca);
    EVP_PKEY_free(ca_key);
  }
  ~TestPki() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would name the same directory, and the first of the two destroyed would delete the
  // other's files.
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  // "<name>.pem" and "<name>.key" for each server certificate above: server,
  // expired, not-yet-valid, wrong-name, unknown-ca, wildcard (*.example.test),
  // partial-wildcard (w*.example.test), name-in-cn (a.example.test only as
  // its common name), address-as-name (127.0.0.1 as a DNS name) and
  // client-usage (a.example.test, for client authentication only),
  // signing-usage (a.example.test, its key for signing certificates only)
  // and self-signed (127.0.0.1, its own issuer).
  std::string path(const std::string& file) const { return (dir_ / file).string(); }
  const std::string& authority_pem() const { return ca_pem_; }
  const std::vector<std::uint8_t>& client_p12() const { return client_p12_; }  // password "secret"
  const std::vector<std::uint8_t>& client_p12_without_password() const { return client_p12_no_password_; }
  const std::vector<std::uint8_t>& certificate_only_p12() const { return certificate_only_p12_; }
  const std::vector<std::uint8_t>& key_only_p12() const { return key_only_p12_; }  // password "secret"

 private:
  using Extensions = std::vector<std::pair<int, const char*>>;  // NID and value

  // The caller owns the key and must free it.
  static EVP_PKEY* key() { return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"); }

  // Builds and signs one version 3 certificate, which the caller must free. The signature comes
  // last because it covers everything set before it.
  static X509* certificate(const char* name, EVP_PKEY* subject_key, X509* issuer, EVP_PKEY* issuer_key,
                           const char* alt_name, long not_before, long not_after, bool authority,
                           const Extensions& extra = {}) {
    // Shared by all fixtures in the process, so successive certificates of one issuer carry
    // different serial numbers.
    static long serial = 1;
    X509* cert = X509_new();
    // Versions count from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), not_before);
    X509_gmtime_adj(X509_getm_notAfter(cert), not_after);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // For a self-issued certificate this copies the subject name, which must therefore be set
    // already.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : X509_get_subject_name(cert));
    X509_set_pubkey(cert, subject_key);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context names the issuer and subject certificates that extension values may refer to.
    // The "hash" key identifier is computed from the subject's public key, so the key has to be
    // set before.
    X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    const auto add = [&](int nid, const char* value) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      // X509_add_ext stores a copy, so the local extension is freed right after; -1 appends it at
      // the end.
      X509_add_ext(cert, extension, -1);
      X509_EXTENSION_free(extension);
    };
    add(NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    if (authority) add(NID_key_usage, "critical,keyCertSign,cRLSign");
    add(NID_subject_key_identifier, "hash");
    if (alt_name) add(NID_subject_alt_name, alt_name);
    for (const auto& [nid, value] : extra) add(nid, value);
    X509_sign(cert, issuer_key, EVP_sha256());
    return cert;
  }

  // Makes a new key pair for each certificate, so no two server certificates share a key, and
  // leaves only the two files behind.
  void issue(const std::string& file, const char* name, const char* alt_name, X509* issuer, EVP_PKEY* issuer_key,
             long not_before, long not_after, const Extensions& extra = {}) {
    EVP_PKEY* server_key = key();
    X509* cert =
        certificate(name, server_key, issuer, issuer_key, alt_name, not_before, not_after, false, extra);
    write_pem(cert, file + ".pem");
    write_key(server_key, file + ".key");
    X509_free(cert);
    EVP_PKEY_free(server_key);
  }

  void write_pem(X509* cert, const std::string& file) const {
    write_file(file, [&](FILE* out) { return PEM_write_X509(out, cert) == 1; });
  }
  void write_key(EVP_PKEY* pkey, const std::string& file) const {
    write_file(file, [&](FILE* out) {
      return PEM_write_PrivateKey(out, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
  }
  // A file that could not be written fails the fixture here, rather than
  // later as a server that does not start or a certificate not found.
  template <class Write>
  void write_file(const std::string& file, Write write) const {
    FILE* out = std::fopen(path(file).c_str(), "w");
    if (!out) throw std::runtime_error("cannot create " + path(file));
    const bool written = write(out);
    // The file is closed first, so it is released even when the write failed. Closing flushes
    // buffered data, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) throw std::runtime_error("cannot write " + path(file));
  }
  std::string read(const std::string& file) const {
    return orv::testing::file_contents(path(file));
  }
  // Encodes a key, a certificate or both as DER. Without a key the certificate travels in the list
  // of additional certificates instead; the zeros leave algorithms and iteration counts to the
  // library.
  static std::vector<std::uint8_t> pkcs12(EVP_PKEY* pkey, X509* cert, const char* password) {
    PKCS12* p12 = nullptr;
    if (pkey) {
      p12 = PKCS12_create(password, "client", pkey, cert, nullptr, 0, 0, 0, 0, 0);
    } else {
      STACK_OF(X509)* certs = sk_X509_new_null();
      sk_X509_push(certs, cert);
      p12 = PKCS12_create(password, nullptr, nullptr, nullptr, certs, 0, 0, 0, 0, 0);
      // Frees the list alone; the certificate in it still belongs to the caller.
      sk_X509_free(certs);
    }
    // A null pointer makes i2d_PKCS12 allocate the output itself, which is why it is copied and
    // then released with OPENSSL_free.
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(p12, &der);
    std::vector<std::uint8_t> out(der, der + length);
    OPENSSL_free(der);
    PKCS12_free(p12);
    return out;
  }

  std::filesystem::path dir_;
  std::string ca_pem_;
  std::vector<std::uint8_t> client_p12_;
  std::vector<std::uint8_t> client_p12_no_password_;
  std::vector<std::uint8_t> certificate_only_p12_;
  std::vector<std::uint8_t> key_only_p12_;
};

}  // namespace orv_winhttp::testing
