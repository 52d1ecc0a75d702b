#pragma once
// Self-signed certificates with fresh keys, for tests of key pins.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <array>
#include <cstdint>
#include <span>

#include "orv/http/client/reader.hpp"
#include "orv/process/sha256.hpp"

namespace orv_part_http::client::testing {

// A certificate in DER and the digest of its key's SubjectPublicKeyInfo as
// the crypto library encodes it.
struct TestCertificate {
  Bytes der;
  std::array<std::uint8_t, 32> key_digest{};
};

inline TestCertificate make_certificate(const char* name) {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(cert, X509_get_subject_name(cert));
  X509_set_pubkey(cert, key);
  X509_sign(cert, key, EVP_sha256());

  TestCertificate out;
  unsigned char* der = nullptr;
  const int length = i2d_X509(cert, &der);
  out.der.assign(der, der + length);
  OPENSSL_free(der);
  unsigned char* spki = nullptr;
  const int spki_length = i2d_PUBKEY(key, &spki);
  out.key_digest = orv_process::sha256(std::span<const std::uint8_t>(spki, spki_length));
  OPENSSL_free(spki);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

}  // namespace orv_part_http::client::testing
