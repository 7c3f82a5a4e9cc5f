// The X11 tests start their own Xvfb (on a display number the server picks)
// and stop it at the end, whatever display the session has.
#include <gtest/gtest.h>

#include "tests/x11/TestDisplay.h"

namespace {

class ServerEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { xtest::stopServer(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);
    return RUN_ALL_TESTS();
}
