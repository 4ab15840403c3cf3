#include "progress_run_checks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/progress.h"
#include "reader/image_reader.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

int Distinct(std::vector<int> values) {
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return static_cast<int>(values.size());
}

}  // namespace

void ProgressRunTest::SetUp() {
    // A few hundred megabytes that cost no disk: a sparse file.
    fs::resize_file(m_folder.WriteFile("source/firmware.bin", ""), 300 << 20);
    m_image = m_folder.WriteFile("out/UserApp.bin", "the image that stands");
    m_services.progressBackend = &BackendModalServices();
    m_services.folderAnswers = {m_folder.Path("source")};
}

bool ProgressRunTest::RisenEnough(const SeenProgress& seen) {
    return Distinct(seen.bar) >= 3 && seen.bar.back() != 0;
}

void ProgressRunTest::ExpectCancelledRun(const SeenProgress& seen) {
    ASSERT_TRUE(RisenEnough(seen));
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()));
    EXPECT_LT(seen.bar.back(), kProgressBarRange);
    EXPECT_NE(seen.amounts.back().find("已打包 "), std::string::npos) << seen.amounts.back();
    EXPECT_NE(seen.amounts.back().find(" / 300.0 MiB（"), std::string::npos) << seen.amounts.back();
    EXPECT_NE(seen.item.find("firmware.bin"), std::string::npos) << seen.item;

    ASSERT_EQ(m_services.progressRuns.size(), std::size_t{1});
    EXPECT_TRUE(m_services.progressRuns[0].stopAnswered);
    EXPECT_EQ(m_services.MessageTexts(), std::vector<std::string>{});  // no box after a stop
    EXPECT_EQ(ReadFile(m_image), "the image that stands");
    EXPECT_FALSE(fs::exists(m_image + "tmp~"));
}

void ProgressRunTest::ExpectCompletedRun(const SeenProgress& seen) {
    ASSERT_GE(Distinct(seen.bar), 2);
    EXPECT_TRUE(std::is_sorted(seen.bar.begin(), seen.bar.end()));
    EXPECT_EQ(m_services.MessageTexts(), std::vector<std::string>{"生成镜像成功！"});
    ImageReport report;
    ASSERT_TRUE(InspectImageFile(m_image, report).ok());
    EXPECT_TRUE(report.sound());
    EXPECT_FALSE(fs::exists(m_image + "tmp~"));
}
