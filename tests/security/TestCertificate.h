#pragma once

// A self-signed certificate for 127.0.0.1 and its private key, made for a
// test (PEM files in the given folder), so TLS can be tried on loopback.

#include <filesystem>

namespace corvane::test {

struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

// commonName tells certificates of different runs apart.
CertificateFiles makeSelfSignedCertificate(const std::filesystem::path& folder, const char* commonName);

}  // namespace corvane::test
