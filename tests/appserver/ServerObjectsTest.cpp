// The objects a client may create: each programmatic id in any case makes
// its own class, and an unknown id is refused with the id named.

#include "appserver/ServerObjects.h"

#include <gtest/gtest.h>

#include "appserver/Schema.h"
#include "appserver/Session.h"
#include "appserver/db/Database.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

namespace {

// The server object's own name, as its error for a missing member gives it.
std::string classOf(Dispatch& object) {
    try {
        object.invoke("NoSuchMember", {});
    } catch (const EOleError& e) {
        std::string message = e.what();
        return message.substr(0, message.find(' '));
    }
    return "(answered NoSuchMember)";
}

class StandardObjects : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "objects.db").string();
        ensureSchema(*openSqlite(path));
        session = std::make_unique<Session>(path);
    }
    test::TempDir dir;
    std::string path;
    std::unique_ptr<Session> session;
};

TEST_F(StandardObjects, EachIdInAnyCaseMakesItsOwnClass) {
    const struct {
        const char* progId;
        const char* className;
    } cases[] = {
        {"CopIS01S.Class1", "CopIS01S.Class1"},
        {"copis01s.class1", "CopIS01S.Class1"},
        {"F2WINDOWS.CLASS1", "F2WindowS.Class1"},
        {"CorvaneGateway.Class1", "CorvaneGateway.Class1"},
    };
    for (const auto& c : cases) {
        auto object = ServerObjects::standard().create(c.progId, *session);
        ASSERT_NE(object, nullptr) << c.progId;
        EXPECT_EQ(classOf(*object), c.className) << c.progId;
    }
}

TEST_F(StandardObjects, AnUnknownIdIsRefusedNamingIt) {
    try {
        ServerObjects::standard().create("Nobody.Class1", *session);
        FAIL() << "created an object nobody registered";
    } catch (const EOleError& e) {
        EXPECT_STREQ(e.what(), "no server object is registered as Nobody.Class1");
    }
}

}  // namespace
