// Fontconfig keeps its configuration until FcFini; releasing it when the tests end keeps the leak checker of the
// sanitizer builds quiet about memory that is the library's, not ours.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

class FontconfigRelease : public ::testing::Environment {
 public:
  void TearDown() override { FcFini(); }
};

[[maybe_unused]] ::testing::Environment* const release = ::testing::AddGlobalTestEnvironment(new FontconfigRelease);

}  // namespace
