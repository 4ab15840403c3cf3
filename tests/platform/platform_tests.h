#pragma once

// Each test class of the layer, run one after another by the test main.
int RunDialogUnitsTest(int argc, char* argv[]);
int RunListBoxTest(int argc, char* argv[]);
int RunDialogTest(int argc, char* argv[]);
int RunFileDialogTest(int argc, char* argv[]);
int RunFolderPickerTest(int argc, char* argv[]);
int RunMessageBoxTest(int argc, char* argv[]);

inline int RunPlatformTests(int argc, char* argv[]) {
    int failed = 0;
    for (auto run : {RunDialogUnitsTest, RunListBoxTest, RunDialogTest, RunFileDialogTest, RunFolderPickerTest,
                     RunMessageBoxTest}) {
        failed += run(argc, argv) != 0 ? 1 : 0;
    }
    return failed == 0 ? 0 : 1;
}
