#include <cstring>

#include <QTest>

#include "platform/file_dialog.h"
#include "scripted_modal_services.h"

using Paths = std::vector<std::string>;
Q_DECLARE_METATYPE(Paths)

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void reportsEveryChosenFileInOrder_data() {
        QTest::addColumn<Paths>("chosen");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QByteArray>("buffer");  // what the caller's buffer holds afterwards
        QTest::newRow("one file") << Paths{"/srv/a.bin"} << 100 << QByteArray("/srv/a.bin\0\0", 12);
        QTest::newRow("several files, dialog order") << Paths{"/srv/c", "/srv/a", "/srv/b"} << 100
                                                     << QByteArray("/srv\0c\0a\0b\0\0", 12);
        QTest::newRow("files in the root") << Paths{"/a", "/b"} << 100 << QByteArray("/\0a\0b\0\0", 7);
        QTest::newRow("files from two folders") << Paths{"/x/a", "/y/b"} << 100
                                                << QByteArray("/\0/x/a\0/y/b\0\0", 13);
        QTest::newRow("exactly fits") << Paths{"/srv/a", "/srv/b"} << 10 << QByteArray("/srv\0a\0b\0\0", 10);
        // A choice larger than the buffer still reports every file; the
        // caller's buffer stays as it was.
        QTest::newRow("does not fit") << Paths{"/srv/a", "/srv/b"} << 9 << QByteArray("\0", 1);
    }
    void reportsEveryChosenFileInOrder() {
        QFETCH(Paths, chosen);
        QFETCH(int, capacity);
        QFETCH(QByteArray, buffer);
        ScriptedModalServices services;
        services.fileAnswers.push_back(chosen);
        std::vector<char> result(capacity + 8, 'x');
        CFileDialog dialog(true, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                           "All Files (*.*)|*.*||");
        dialog.m_ofn.lpstrFile = result.data();
        dialog.m_ofn.nMaxFile = capacity;
        result[0] = '\0';
        QCOMPARE(dialog.DoModal(), INT_PTR{IDOK});

        Paths reported;
        for (POSITION position = dialog.GetStartPosition(); position != nullptr;) {
            reported.push_back(dialog.GetNextPathName(position));
        }
        QCOMPARE(reported, chosen);
        QCOMPARE(QByteArray(result.data(), buffer.size()), buffer);
        QCOMPARE(result[capacity], 'x');  // nothing written past the capacity

        QCOMPARE(services.fileRequests.size(), std::size_t{1});
        const OpenFileRequest& request = services.fileRequests.front();
        QVERIFY(request.allowMultiSelect);
        QCOMPARE(request.filters.size(), std::size_t{1});
        QCOMPARE(request.filters[0].name, "All Files (*.*)");
        QCOMPARE(request.filters[0].patterns, "*.*");
    }

    void cancelReportsNothing() {
        ScriptedModalServices services;
        services.fileAnswers.push_back(std::nullopt);
        char buffer[16] = "";
        CFileDialog dialog(true);
        dialog.m_ofn.lpstrFile = buffer;
        dialog.m_ofn.nMaxFile = sizeof(buffer);
        QCOMPARE(dialog.DoModal(), INT_PTR{IDCANCEL});
        QCOMPARE(dialog.GetStartPosition(), nullptr);
        QVERIFY(!services.fileRequests.front().allowMultiSelect);
    }
};

int RunFileDialogTest(int argc, char* argv[]) {
    FileDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "file_dialog_test.moc"
