#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main_dialog_fixture.h"
#include "payload/temp_folder.h"

// What a backend's test saw of its progress window while a run went on.
struct SeenProgress {
    std::vector<int> bar;              // the bar's position at each look
    std::vector<std::string> amounts;  // the "已打包 …" line at each look
    std::string item;                  // the file named at the last look
};

// A Generate of a few hundred megabytes through the main dialog, with the
// backend's own progress window: the outcomes every backend must show.
// Each backend watches its window its own way and hands over what it saw.
class ProgressRunTest : public testing::Test {
protected:
    void SetUp() override;

    // Worth cancelling: the numbers have risen a few times.
    static bool RisenEnough(const SeenProgress& seen);

    // The operator cancelled once RisenEnough: no box, the old image, no temporary file.
    void ExpectCancelledRun(const SeenProgress& seen);
    // Nobody cancelled: the numbers rose, the success box, a sound image.
    void ExpectCompletedRun(const SeenProgress& seen);

    TempFolder m_folder;
    std::string m_image;
    ScriptedModalServices m_services;
};
