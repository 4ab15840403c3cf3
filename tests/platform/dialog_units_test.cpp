/*
 * Checks the arithmetic that turns dialog units into pixels, and the base units that feed it. A
 * row table runs fixed base units through MapDialogRect, so those results do not depend on fonts.
 * A second test measures a real font and compares the base units with Qt's own metrics.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include "platform/qt/qt_dialog_font.h"

class DialogUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void convertsWithRounding_data() {
        QTest::addColumn<int>("baseX");
        QTest::addColumn<int>("baseY");
        QTest::addColumn<QRect>("dialogRect");
        QTest::addColumn<QRect>("pixels");
        // x * baseX / 4 and y * baseY / 8, each rounded to the nearest pixel.
        QTest::newRow("exact") << 8 << 16 << QRect(4, 8, 40, 16) << QRect(8, 16, 80, 32);
        // 1 * 6 / 4 = 1.5 gives 2, and 4 * 13 / 8 = 6.5 gives 7; width 4.5 and height 19.5 go to 5
        // and 20 in the same way.
        QTest::newRow("halves round up") << 6 << 13 << QRect(1, 4, 3, 12) << QRect(2, 7, 5, 20);
        QTest::newRow("below half rounds down") << 7 << 15 << QRect(1, 1, 5, 3) << QRect(2, 2, 9, 6);
        QTest::newRow("main dialog add file button") << 6 << 13 << QRect(52, 64, 41, 14) << QRect(78, 104, 62, 23);
        // Halves move away from zero: -1.5 becomes -2 and -6.5 becomes -7. Adding a half and
        // truncating would give -1 and -6.
        QTest::newRow("negative") << 6 << 13 << QRect(-1, -4, 0, 0) << QRect(-2, -7, 0, 0);
    }
    void convertsWithRounding() {
        QFETCH(int, baseX);
        QFETCH(int, baseY);
        QFETCH(QRect, dialogRect);
        QFETCH(QRect, pixels);
        const DialogRect rect{dialogRect.x(), dialogRect.y(), dialogRect.width(), dialogRect.height()};
        QCOMPARE(ToQRect(MapDialogRect(rect, DialogBaseUnits{baseX, baseY})), pixels);
    }

    void baseUnitsFollowTheFont() {
        QFont font = DialogFontFor(DialogFont{"MS Shell Dlg", 9, 400, false, 1});
        QCOMPARE(font.pointSize(), 9);
        const DialogBaseUnits units = BaseUnitsOfFont(font);
        const QFontMetrics metrics(font);
        const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The rounded average of 52 letters stays within half a pixel of the exact one.
        QVERIFY(std::abs(units.baseX * 52 - letters) <= 26);
        QCOMPARE(units.baseY, metrics.height());

        font.setPointSize(18);
        QVERIFY(BaseUnitsOfFont(font).baseX > units.baseX);
        QVERIFY(BaseUnitsOfFont(font).baseY > units.baseY);
    }
};

int RunDialogUnitsTest(int argc, char* argv[]) {
    DialogUnitsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_units_test.moc"
