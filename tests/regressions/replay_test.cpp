// Replays kept inputs through a fuzz target's own entry point, built into this test with the
// normal compiler: every crash input found by fuzzing (tests/data/regressions/<target>/) and the
// target's seed corpus. Each file is one test, named after its folder and file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<std::string> replayInputs() {
  std::vector<std::string> files;
  for (const char* dir : {QUORLEN_REGRESSION_DIR, QUORLEN_SEED_DIR}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file()) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  const fs::path p(info.param);
  std::string name = p.parent_path().parent_path().filename().string() == "regressions"
                         ? "finding_" + p.filename().string()
                         : "seed_" + p.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class Replay : public testing::TestWithParam<std::string> {};

// The entry point traps on a broken invariant and the sanitizers abort on a memory fault, so a
// test that returns has passed.
TEST_P(Replay, RunsClean) {
  auto bytes = quorlen::readWholeFile(GetParam());
  ASSERT_TRUE(bytes) << GetParam();
  EXPECT_EQ(LLVMFuzzerTestOneInput(bytes->data(), bytes->size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Replay, testing::ValuesIn(replayInputs()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Replay);

}  // namespace
