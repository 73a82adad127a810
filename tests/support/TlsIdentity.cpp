/*
 * Builds a P-256 key and a certificate signed with that same key, then hands both back as PEM
 * text. OpenSSL objects are created first, filled in under a running success flag, written to
 * memory buffers and freed on one common exit path. The strings are filled only at the end, so a
 * failed step leaves both empty.
 */
#include "tests/support/TlsIdentity.h"
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace qx::test {

namespace {

// Copies the bytes out, because the pointer from BIO_get_mem_data belongs to the BIO and dies with
// BIO_free.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// The certificate is passed as both issuer and subject. The "hash" key identifier is computed from
// the subject's public key, so X509_set_pubkey has to run before this.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

TlsIdentity TlsIdentity::createSelfSigned() {
    TlsIdentity identity;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        unsigned char serial[8];
        RAND_bytes(serial, sizeof serial);
        serial[0] &= 0x7f; // positive
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
        BN_free(bn);
        // Version value 2 encodes X.509 v3, which extensions require. Validity runs from one hour
        // ago to 24 hours ahead, which tolerates small clock differences.
        ok = ok && X509_set_version(cert, 2) && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) &&
             X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600) && X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        ok = ok &&
             X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                        -1, -1, 0) &&
             X509_set_issuer_name(cert, name);
        // Its own authority, so a test can trust exactly this certificate.
        ok = ok && addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
             addExtension(cert, NID_subject_key_identifier, "hash") &&
             addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1") && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* certBio = BIO_new(BIO_s_mem());
        BIO* keyBio = BIO_new(BIO_s_mem());
        // Both writes must succeed before either string is set, so a caller never gets half an
        // identity.
        if (PEM_write_bio_X509(certBio, cert) &&
            PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr)) {
            identity.certificatePem = bioText(certBio);
            identity.privateKeyPem = bioText(keyBio);
        }
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return identity;
}

} // namespace qx::test
