/*
 * Declares the runners of the test classes and calls them in a fixed order, rendering last. A
 * failing class does not stop those after it.
 */
#pragma once

int RunMainDialogTemplateTest(int argc, char* argv[]);
int RunMainDialogCommandsTest(int argc, char* argv[]);
int RunExchangeTest(int argc, char* argv[]);
int RunAppStartupTest(int argc, char* argv[]);
int RunRenderTest(int argc, char* argv[]);
int RunSystemMenuTest(int argc, char* argv[]);
int RunGenerateTest(int argc, char* argv[]);

// Each test class of the application, run one after another.
inline int RunUiTests(int argc, char* argv[]) {
    int failed = 0;
    for (auto run : {RunMainDialogTemplateTest, RunMainDialogCommandsTest, RunExchangeTest, RunAppStartupTest,
                     RunSystemMenuTest, RunGenerateTest, RunRenderTest}) {
        // Adds 1 per failed class, whatever its exit code, so codes cannot cancel out.
        failed += run(argc, argv) != 0 ? 1 : 0;
    }
    return failed == 0 ? 0 : 1;
}
