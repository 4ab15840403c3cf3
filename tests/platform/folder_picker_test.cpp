#include <QTest>

#include "platform/folder_picker.h"
#include "scripted_modal_services.h"

namespace {

int SelectFromData(FolderPickerWindow* picker, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        SendMessageA(picker, BFFM_SETSELECTIONA, 1, data);
    }
    return 0;
}

void FreeList(PIDLIST_ABSOLUTE list) {
    IMalloc* allocator = nullptr;
    QVERIFY(SUCCEEDED(SHGetMalloc(&allocator)));
    allocator->Free(list);
    allocator->Release();
}

}  // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT

private slots:
    void callbackPreselectsAndAnswerConverts() {
        ScriptedModalServices services;
        services.folderAnswers.push_back("/srv/固件/pkg");
        std::vector<char> buffer(MAX_PATH, '\0');
        const std::string initial = "/srv/out/UserApp.bin";
        BROWSEINFOA info;
        info.pszDisplayName = buffer.data();
        info.lpszTitle = "请选择文件夹";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        info.lpfn = SelectFromData;
        info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
        PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
        QVERIFY(list != nullptr);
        QCOMPARE(std::string(buffer.data()), "pkg");  // the display name

        const FolderPickerRequest& request = services.folderRequests.at(0).request;
        QCOMPARE(request.title, "请选择文件夹");
        QVERIFY(request.fileSystemOnly);
        QCOMPARE(request.initialSelection, initial);

        QVERIFY(SHGetPathFromIDListA(list, buffer.data()));
        QCOMPARE(std::string(buffer.data()), "/srv/固件/pkg");
        FreeList(list);
    }

    void withoutCallbackNothingIsPreselected() {
        ScriptedModalServices services;
        services.folderAnswers.push_back(std::nullopt);
        BROWSEINFOA info;
        QCOMPARE(SHBrowseForFolderA(&info), nullptr);
        QCOMPARE(services.folderRequests.at(0).request.initialSelection, "");
        QVERIFY(!services.folderRequests.at(0).request.fileSystemOnly);
    }

    void pathThatDoesNotFitFails() {
        ScriptedModalServices services;
        services.folderAnswers.push_back("/" + std::string(MAX_PATH - 1, 'd'));
        services.folderAnswers.push_back("/" + std::string(MAX_PATH - 2, 'd'));
        std::vector<char> buffer(MAX_PATH, 'x');
        BROWSEINFOA info;
        info.pszDisplayName = buffer.data();

        PIDLIST_ABSOLUTE tooLong = SHBrowseForFolderA(&info);
        QVERIFY(!SHGetPathFromIDListA(tooLong, buffer.data()));
        QCOMPARE(buffer[0], '\0');
        FreeList(tooLong);

        PIDLIST_ABSOLUTE fits = SHBrowseForFolderA(&info);
        QVERIFY(SHGetPathFromIDListA(fits, buffer.data()));
        QCOMPARE(std::strlen(buffer.data()), std::size_t(MAX_PATH - 1));
        FreeList(fits);
    }
};

int RunFolderPickerTest(int argc, char* argv[]) {
    FolderPickerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "folder_picker_test.moc"
