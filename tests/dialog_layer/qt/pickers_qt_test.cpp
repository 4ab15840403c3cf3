// Qt's own pickers, as the backend's services show them: in Chinese once
// the application has Qt's translation, whatever the system's locale.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialog_layer/modal_services.h"
#include "dialog_layer/qt/qt_translation.h"
#include "dialog_layer/qt/when_shown.h"
#include "support/temp_folder.h"

namespace zandrel {

namespace {

// findChildren searches the whole tree below the dialog, so buttons inside its button box are
// found too. The texts keep the "&" that marks the shortcut letter.
QStringList ButtonTexts(QFileDialog& dialog) {
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
    return texts;
}

QStringList LabelTexts(QFileDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Types `path` into the file name box, as the operator does. selectFile
// would not do: it leaves the box alone once the box has the focus.
void TypeFileName(QFileDialog& dialog, const std::string& path) {
    // This is the object name Qt gives the box in its own dialog. A native system dialog has no
    // such widget, and the assertion below would fail.
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    box->setText(QString::fromStdString(path));
}

TEST(PickersQtTest, FileDialogAndFolderPickerSpeakChinese) {
    // Installed before any picker is opened, because the dialogs take their texts from the
    // translator when they are built.
    ASSERT_TRUE(InstallChineseQtTranslation());
    QStringList fileButtons;
    QStringList fileLabels;
    OpenFileRequest files;
    files.filters = {FileFilter{"All Files (*.*)", "*.*"}};
    files.allowMultiSelect = true;
    // PickOpenFiles blocks in the dialog's own event loop, and the second function is called from
    // within that loop. Rejecting the dialog there lets the call return, with nullopt for a
    // cancelled choice.
    WhileShown<QFileDialog>([&] { EXPECT_EQ(BackendModalServices().PickOpenFiles(nullptr, files), std::nullopt); },
                            [&](QFileDialog& dialog) {
                                // The texts are copied out while the dialog exists and checked
                                // after both pickers have closed.
                                fileButtons = ButtonTexts(dialog);
                                fileLabels = LabelTexts(dialog);
                                dialog.reject();
                            });

    QStringList folderButtons;
    // The folder picker is a QFileDialog as well, so the same window type is waited for.
    WhileShown<QFileDialog>(
        [&] {
            EXPECT_EQ(BackendModalServices().PickFolder(nullptr, FolderPickerRequest{"请选择文件夹", true, {}}),
                      std::nullopt);
        },
        [&](QFileDialog& dialog) {
            folderButtons = ButtonTexts(dialog);
            dialog.reject();
        });

    // When a check below fails, the trace prints every text that was found, joined with "|".
    SCOPED_TRACE((fileButtons + fileLabels + folderButtons).join(u'|').toStdString());
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("取消")));
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("打开(&O)")));
    EXPECT_TRUE(fileLabels.contains(QStringLiteral("查找范围：")));
    EXPECT_TRUE(fileLabels.contains(QStringLiteral("文件类型：")));
    EXPECT_TRUE(folderButtons.contains(QStringLiteral("取消")));
    EXPECT_TRUE(folderButtons.contains(QStringLiteral("选择(&C)")));
}

// The save-file dialog asks for a name to save under and adds the extension
// to a name typed without one.
TEST(PickersQtTest, SaveDialogAddsTheExtension) {
    ASSERT_TRUE(InstallChineseQtTranslation());
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // No file of this name may exist, with or without the extension: a question about replacing it
    // would open inside accept(), and nothing here answers it.
    const std::string typed = (folder / "发布列表-不存在").string();
    const SaveFileRequest request{{FileFilter{"发布列表 (*.zlist)", "*.zlist"}}, "zlist", {}};
    std::optional<std::string> chosen;
    QStringList buttons;
    WhileShown<QFileDialog>([&] { chosen = BackendModalServices().PickSaveFile(nullptr, request); },
                            [&](QFileDialog& dialog) {
                                EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                                buttons = ButtonTexts(dialog);
                                TypeFileName(dialog, typed);
                                // accept is protected in QFileDialog but public in QDialog. The
                                // call through the base class is virtual, so the file dialog's own
                                // version still runs.
                                static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, as OK
                            });
    EXPECT_EQ(chosen, typed + ".zlist");
    EXPECT_TRUE(buttons.contains(QStringLiteral("保存(&S)"))) << buttons.join(u'|').toStdString();

    // `chosen` still holds the path from the first run, so nullopt afterwards can only come from
    // this cancelled call.
    WhileShown<QFileDialog>([&] { chosen = BackendModalServices().PickSaveFile(nullptr, request); },
                            [&](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(chosen, std::nullopt);
}

// An existing file is chosen only once the operator agreed to replace it:
// "No" keeps the dialog open, "Yes" chooses the file.
TEST(PickersQtTest, SaveDialogAsksBeforeReplacingAFile) {
    ASSERT_TRUE(InstallChineseQtTranslation());
    // The process id keeps test programs that run at the same time from sharing, and removing, one
    // file.
    const std::filesystem::path existing =
        std::filesystem::temp_directory_path() /
        ("发布列表-" + std::to_string(QCoreApplication::applicationPid()) + ".zlist");
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the dialog opens.
    std::ofstream(existing) << "zandrel-list 1\n";
    const std::string path = existing.string();
    const SaveFileRequest request{{FileFilter{"发布列表 (*.zlist)", "*.zlist"}}, "zlist", {}};
    std::optional<std::string> chosen;
    QStringList questions;
    WhileShown<QFileDialog>([&] { chosen = BackendModalServices().PickSaveFile(nullptr, request); },
                            [&](QFileDialog& dialog) {
                                // Both answers are given within one run of the dialog. After "No"
                                // accept() returns with the dialog still open; after "Yes" it
                                // closes, and PickSaveFile returns the path.
                                for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
                                    TypeFileName(dialog, path);
                                    // accept() blocks while the question is up, so a second
                                    // WhileShown is nested here. The question is then the active
                                    // modal window, and its own timer finds it. The outer timer
                                    // was stopped before this function was called, so it cannot
                                    // run it again.
                                    WhileShown<QMessageBox>([&] { static_cast<QDialog&>(dialog).accept(); },
                                                            [&](QMessageBox& box) {
                                                                questions << box.text();
                                                                // The click ends the question's event loop, which
                                                                // lets the blocked accept() go on.
                                                                box.button(answer)->click();
                                                            });
                                    // After "No" the dialog is still there to pick another name.
                                    if (answer == QMessageBox::No) {
                                        EXPECT_TRUE(dialog.isVisible());
                                    }
                                }
                            });
    // Removed before the checks, so that a failed assertion below does not leave the file behind.
    std::filesystem::remove(existing);
    EXPECT_EQ(chosen, path);
    ASSERT_EQ(questions.size(), 2);
    // The question is searched for the file name alone, as it need not show the whole path.
    EXPECT_TRUE(questions[0].contains(QString::fromStdString(existing.filename().string())))
        << questions[0].toStdString();
}

// The open-file dialog starts in the folder of the file it is given, that
// file proposed; or in the folder it is given.
TEST(PickersQtTest, OpenDialogStartsOnTheGivenPath) {
    TempFolder temp;
    const std::string folder = temp.MakeFolder("镜像-检查");
    const std::string image = temp.WriteFile("镜像-检查/镜像.bin", "x");
    const struct {
        const char* name;
        std::string fileName;
        QString selected;  // the name proposed; empty for none
    } cases[] = {
        {"file", image, QStringLiteral("镜像.bin")},
        {"folder", folder, QString()},
        {"file not there yet", folder + "/UserApp.bin", QStringLiteral("UserApp.bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFileRequest request;
        request.filters = {FileFilter{"镜像文件 (*.bin)", "*.bin"}};
        request.fileName = c.fileName;
        // Declared inside the loop, so no case can pass on what an earlier one left.
        QString directory;
        QStringList selected;
        WhileShown<QFileDialog>(
            [&] { EXPECT_EQ(BackendModalServices().PickOpenFiles(nullptr, request), std::nullopt); },
            [&](QFileDialog& dialog) {
                // Both values are read before reject(), while the dialog still shows its starting
                // state.
                directory = dialog.directory().absolutePath();
                selected = dialog.selectedFiles();
                dialog.reject();
            });
        EXPECT_EQ(directory.toStdString(), folder);
        // The folder case checks the directory alone and makes no claim about the selection.
        if (!c.selected.isEmpty()) {
            ASSERT_EQ(selected.size(), 1);
            // selectedFiles gives full paths, so only the last part is compared.
            EXPECT_EQ(QFileInfo(selected.front()).fileName(), c.selected);
        }
    }
}

}  // namespace

}  // namespace zandrel
