/*
 * Either rewrites a golden file with the actual output or compares the two as text, depending on
 * one environment variable read at each call.
 */
#include "golden.h"

#include <QFile>
#include <QTest>

void compareGolden(const QString& goldenFile, const QString& actual)
{
    QFile f(goldenFile);
    if (qEnvironmentVariable("STORVANE_UPDATE_GOLDEN") == u"1") {
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(goldenFile));
        f.write(actual.toUtf8());
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(goldenFile));
    QCOMPARE(actual, QString::fromUtf8(f.readAll()));
}
