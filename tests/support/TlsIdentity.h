#pragma once
// A private key and a self-signed certificate for the name and address 127.0.0.1, made at
// run time (PEM text), for the tests' local HTTPS servers.
#include <string>

namespace qx::test {

struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
    // Empty members on failure.
    static TlsIdentity createSelfSigned();
};

} // namespace qx::test
