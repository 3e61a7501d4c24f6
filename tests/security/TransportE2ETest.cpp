// The transport: TLS with the certificate of the server profile, on
// loopback when asked and always off loopback; a client that does not
// trust the certificate, or speaks in clear, gets nowhere.

#include <gtest/gtest.h>

#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/security/RawClient.h"
#include "tests/security/TestCertificate.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;
using corvane::com::RemoteConnection;
using corvane::com::ServerEndpoint;

namespace {

std::string profileWith(const test::TempDir& dir, const test::CertificateFiles& files, bool tls) {
    std::string path = (dir / "TessaroS.ini").string();
    test::writeFile(path, "[AppServer]\nCertificate=" + files.certificate.string() +
                              "\nPrivateKey=" + files.privateKey.string() + (tls ? "\nTLS=Y\n" : "\n"));
    return path;
}

}  // namespace

TEST(Transport, TlsCarriesTheLoginAndEverythingAfter) {
    test::TempDir dir;
    test::CertificateFiles server = test::makeSelfSignedCertificate(dir.path(), "appserver");
    test::CertificateFiles stranger = test::makeSelfSignedCertificate(dir.path(), "stranger");
    test::ServerProcess process((dir / "tls.db").string(), "--profile " + profileWith(dir, server, true));

    ServerEndpoint endpoint = process.anonymousEndpoint();
    endpoint.tls = true;
    endpoint.caFile = server.certificate.string();
    auto connection = RemoteConnection::open(endpoint);
    endpoint.ticket = connection->login("DS", "DS-demo", "DEMO");
    DispatchRef app = createRemoteObject(endpoint, "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    EXPECT_EQ(test::open(*app, u"pvdMain", u"MPSMB.MB001='R001'", u"").rows.size(), 1u);

    // A certificate the client does not trust: no connection.
    ServerEndpoint untrusting = endpoint;
    untrusting.caFile = stranger.certificate.string();
    EXPECT_THROW(createRemoteObject(untrusting, "CopIS01S.Class1"), EOleError);
    // A client in clear: the server never answers its request.
    test::RawClient clear(process.port());
    EXPECT_FALSE(clear.call(wire::RequestKind::Hello, 0, "", {Variant(utf8ToUtf16(endpoint.ticket))}, 5).has_value());
}

TEST(Transport, OffLoopbackTheServerListensOnlyWithItsCertificate) {
    test::TempDir dir;
    // 0.0.0.0 is no loopback address: without a certificate the server
    // refuses to start rather than take passwords in clear.
    EXPECT_THROW(test::ServerProcess((dir / "open.db").string(), "--address 0.0.0.0"), std::runtime_error);
    test::CertificateFiles files = test::makeSelfSignedCertificate(dir.path(), "appserver");
    test::ServerProcess process((dir / "open.db").string(),
                                "--address 0.0.0.0 --profile " + profileWith(dir, files, false));
    ServerEndpoint endpoint = process.anonymousEndpoint();
    endpoint.tls = true;
    endpoint.caFile = files.certificate.string();
    EXPECT_FALSE(RemoteConnection::open(endpoint)->login("DS", "DS-demo", "DEMO").empty());
}
