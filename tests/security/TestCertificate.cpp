#include "tests/security/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace corvane::test {

namespace {

// The free function is a non-type template parameter, so unique_ptr<T, Deleter<F>> stores no
// function pointer beside the object.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};

// Throws when the file cannot be opened or the callback does not return 1, the success value of
// the PEM_write functions passed in below. The unique_ptr closes the file on both return and
// throw.
void writePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
    std::unique_ptr<FILE, Deleter<std::fclose>> file(std::fopen(path.c_str(), "w"));
    if (!file || write(file.get()) != 1) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

CertificateFiles makeSelfSignedCertificate(const std::filesystem::path& folder, const char* commonName) {
    std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Deleter<X509_free>> cert(X509_new());
    if (!key || !cert) throw std::runtime_error("cannot make a test key");
    // Version value 2 stands for X.509 v3, which the extensions added below require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // notBefore is 3600 seconds before now and notAfter 86400 seconds after, so the certificate is
    // valid for a day from when it is made.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    // A length of -1 makes OpenSSL take commonName up to its terminating zero; loc -1 appends the
    // entry.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The issuer is the subject's own name, which is what makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // This certificate is both issuer and subject in the context the extensions are built against.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
        std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>> ext(
            X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
        if (!ext || X509_add_ext(cert.get(), ext.get(), -1) != 1)
            throw std::runtime_error("cannot extend the test certificate");
    }
    // X509_sign returns the signature size, and 0 on failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the test certificate");
    // For example, commonName "appserver" gives appserver.crt and appserver.key, so two calls with
    // different names in one folder do not overwrite each other.
    CertificateFiles files{folder / (std::string(commonName) + ".crt"), folder / (std::string(commonName) + ".key")};
    writePem(files.certificate, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    // The key is written unencrypted, with no cipher and no passphrase.
    writePem(files.privateKey,
             [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return files;
}

}  // namespace corvane::test
