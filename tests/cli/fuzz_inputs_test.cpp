#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "reader/image_bytes.h"

namespace zandrel {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Every input the fuzzer found worth keeping goes through the fuzz target
// again, so a regression shows in the ordinary builds, sanitizers included.
// A target's inputs are the files of fuzz/corpus/<target> and
// fuzz/regressions/<target>; the image reader's, the first target, are those
// of fuzz/corpus and fuzz/regressions themselves.
TEST(FuzzInputsTest, SavedInputsRunThroughTheFuzzTarget) {
    int inputs = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        const std::filesystem::path path =
            std::filesystem::path(ZANDREL_FUZZ_DIR) / folder / ZANDREL_FUZZ_TARGET_FOLDER;
        if (!std::filesystem::is_directory(path)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = ReadBytes(entry.path().string());
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace

}  // namespace zandrel
