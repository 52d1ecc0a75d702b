// The certificate-store module: a PKCS #12 block imported into a store held
// in memory (nothing is persisted), and certificates looked up in it. The
// block's integrity code is checked with exactly the password form given:
// no password and an empty password are different keys.

#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "orv/winhttp/orv_winhttp.h"
#include "orv/winhttp/wide_text.hpp"

// The loader finds entries by their plain names, so they need C linkage to avoid mangling and
// default visibility to stay exported even in a build that hides symbols.
#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Atomic because the start-up call writes it while later calls may read it from several threads.
// Null until then, and set_last_error does nothing.
std::atomic<ORV_SET_LAST_ERROR> last_error_hook{nullptr};

void set_last_error(DWORD code) {
  if (auto hook = last_error_hook.load()) hook(code);
}

struct StoredCertificate {
  std::vector<BYTE> der;
  std::vector<BYTE> key;  // PKCS #8 DER, empty without a private key
};

struct Store {
  std::vector<StoredCertificate> certificates;
};

// What an OpenSSL `i2d` encoder writes for `object`, copied out of the
// buffer it allocates; empty where it fails.
template <class T>
std::vector<BYTE> encoded(const T* object, int (*i2d)(const T*, unsigned char**)) {
  unsigned char* der = nullptr;
  const int length = i2d(object, &der);
  std::vector<BYTE> out;
  if (length > 0) out.assign(der, der + length);
  // Also right after a failed encode, where der may still be null: OPENSSL_free accepts null.
  OPENSSL_free(der);
  return out;
}

std::vector<BYTE> der_of(X509* certificate) { return encoded(certificate, i2d_X509); }
std::vector<BYTE> der_of(EVP_PKEY* key) { return encoded(key, i2d_PrivateKey); }

}  // namespace

ORV_EXPORT void OrvModuleStart(ORV_SET_LAST_ERROR hook) { last_error_hook.store(hook); }

ORV_EXPORT HCERTSTORE PFXImportCertStore(CRYPT_DATA_BLOB* pfx, const WCHAR* password, DWORD) {
  if (!pfx || (!pfx->pbData && pfx->cbData > 0)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // d2i_PKCS12 moves the pointer it is given past what it parsed, so it gets a copy and the
  // caller's pbData stays put.
  const unsigned char* cursor = pfx->pbData;
  PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(pfx->cbData));
  if (!p12) {
    set_last_error(CRYPT_E_BAD_ENCODE);
    return nullptr;
  }
  const std::string pass = password ? orv_winhttp::from_wide(password) : std::string();
  // Null and "" must stay distinct from here on, as they derive different integrity keys.
  const char* pass_arg = password ? pass.c_str() : nullptr;
  // Checked before parsing because PKCS12_parse tries both forms itself when the password is null
  // or empty, which would blur the difference. The length -1 means up to the NUL. A block without
  // an integrity code skips this check.
  if (PKCS12_mac_present(p12) && PKCS12_verify_mac(p12, pass_arg, password ? -1 : 0) != 1) {
    PKCS12_free(p12);
    set_last_error(ERROR_INVALID_PASSWORD);
    return nullptr;
  }
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  const bool parsed = PKCS12_parse(p12, pass_arg, &key, &certificate, &others) == 1;
  PKCS12_free(p12);
  // Parsing can fail for several reasons, yet each is reported as a bad password.
  if (!parsed) {
    set_last_error(ERROR_INVALID_PASSWORD);
    return nullptr;
  }
  auto* store = new Store;
  // The certificate that belongs to the key goes in first, so CERT_FIND_ANY returns it ahead of
  // the accompanying ones, which are stored without keys.
  if (certificate) store->certificates.push_back({der_of(certificate), key ? der_of(key) : std::vector<BYTE>{}});
  // `others` stays null when the block has no further certificates, hence the test in the loop
  // condition.
  for (int i = 0; others && i < sk_X509_num(others); ++i) {
    store->certificates.push_back({der_of(sk_X509_value(others, i)), {}});
  }
  // The store holds DER copies, so the OpenSSL objects can go. These calls accept null, and
  // sk_X509_pop_free frees the elements as well as the stack.
  EVP_PKEY_free(key);
  X509_free(certificate);
  sk_X509_pop_free(others, X509_free);
  return store;
}

ORV_EXPORT PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE raw, DWORD, DWORD, DWORD find_type,
                                                     const void*, PCCERT_CONTEXT previous) {
  auto* store = static_cast<Store*>(raw);
  // Only the first match can be had: passing a previous context to continue a search is refused,
  // as is an unknown find type.
  if (!store || previous || (find_type != CERT_FIND_ANY && find_type != CERT_FIND_HAS_PRIVATE_KEY)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  for (const StoredCertificate& stored : store->certificates) {
    if (find_type == CERT_FIND_HAS_PRIVATE_KEY && stored.key.empty()) continue;
    auto* context = new CERT_CONTEXT{};
    context->dwCertEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    context->cbCertEncoded = static_cast<DWORD>(stored.der.size());
    // The context gets its own copies, so it can still be read and freed after the store is
    // closed.
    context->pbCertEncoded = new BYTE[stored.der.size()];
    std::memcpy(context->pbCertEncoded, stored.der.data(), stored.der.size());
    if (!stored.key.empty()) {
      context->cbPrivateKey = static_cast<DWORD>(stored.key.size());
      context->pbPrivateKey = new BYTE[stored.key.size()];
      std::memcpy(context->pbPrivateKey, stored.key.data(), stored.key.size());
    }
    context->hCertStore = store;
    return context;
  }
  set_last_error(0x80092004u);  // not found
  return nullptr;
}

ORV_EXPORT BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
  if (!context) return 1;
  delete[] context->pbCertEncoded;
  // OPENSSL_cleanse is used because a compiler may drop a plain memset just before delete, leaving
  // key bytes in freed memory.
  if (context->pbPrivateKey) OPENSSL_cleanse(context->pbPrivateKey, context->cbPrivateKey);
  delete[] context->pbPrivateKey;
  delete context;
  return 1;
}

ORV_EXPORT BOOL CertCloseStore(HCERTSTORE raw, DWORD) {
  auto* store = static_cast<Store*>(raw);
  if (!store) return 1;
  // Wipes the store's own key copies; contexts already handed out wipe theirs when they are freed.
  // Certificates are public and need no wiping.
  for (StoredCertificate& stored : store->certificates) OPENSSL_cleanse(stored.key.data(), stored.key.size());
  delete store;
  return 1;
}
