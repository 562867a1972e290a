/*
 * Checks the English wording of whole numbers against a table of exact strings. Each row added by
 * words_data() is one run of words(), which converts the number and compares the complete text, so
 * spaces, commas and "and" count too.
 */
#include "amounttowords.h"

#include <QTest>

#include <limits>

class TestAmountToWords : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
};

void TestAmountToWords::words_data()
{
    // The column names and types must match the QFETCH lines in words(), which look them up by
    // name.
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("words");

    // The printed examples.
    QTest::newRow("zero") << qint64(0) << "zero";
    QTest::newRow("one digit") << qint64(7) << "seven";
    QTest::newRow("teen") << qint64(13) << "thirteen";
    QTest::newRow("round ten") << qint64(20) << "twenty";
    QTest::newRow("tens and units") << qint64(21) << "twenty one";
    QTest::newRow("hundred alone") << qint64(100) << "one hundred";
    QTest::newRow("hundred and a teen") << qint64(115) << "one hundred and fifteen";
    QTest::newRow("thousand alone") << qint64(1000) << "one thousand";
    // A remainder below one hundred is joined by "and", as in 1005. Larger ones follow a comma, as
    // in 1250.
    QTest::newRow("thousand and units") << qint64(1005) << "one thousand and five";
    QTest::newRow("thousand, hundreds and tens") << qint64(1250) << "one thousand, two hundred and fifty";
    QTest::newRow("thousands") << qint64(2000) << "two thousand";
    QTest::newRow("hundreds of thousands") << qint64(125000) << "one hundred and twenty five thousand";
    QTest::newRow("million and units") << qint64(1000005) << "one million and five";
    QTest::newRow("million and thousand") << qint64(1001000) << "one million, one thousand";
    // The spelling "bllion" is the expected output. Correcting it here alone would make the test
    // fail.
    QTest::newRow("billion spelled as printed") << qint64(1000000000) << "one bllion";
    QTest::newRow("billion and units") << qint64(1000000021) << "one bllion and twenty one";
    QTest::newRow("largest 32-bit")
        << qint64(std::numeric_limits<qint32>::max())
        << "two bllion, one hundred and forty seven million, four hundred and eighty three thousand, "
           "six hundred and forty seven";

    // Negatives: "minus" before the number's own words, never "minus and".
    QTest::newRow("minus units") << qint64(-7) << "minus seven";
    QTest::newRow("minus thousands") << qint64(-1005) << "minus one thousand and five";
    // The magnitude 2147483648 is one more than the largest 32-bit value, so the last word differs
    // from the row above.
    QTest::newRow("most negative 32-bit")
        << qint64(std::numeric_limits<qint32>::min())
        << "minus two bllion, one hundred and forty seven million, four hundred and eighty three thousand, "
           "six hundred and forty eight";

    // Beyond 32 bits the groups go on rather than overflow.
    QTest::newRow("a thousand billions") << qint64(1000000000000) << "one thousand bllion";
    // The magnitude has no positive qint64. It splits into 9223372036 billions and a rest of
    // 854775808, and the count of billions is worded with its own "bllion".
    QTest::newRow("most negative 64-bit") << std::numeric_limits<qint64>::min()
                                          << "minus nine bllion, two hundred and twenty three million, three hundred "
                                             "and seventy two thousand and thirty six bllion, eight hundred and fifty "
                                             "four million, seven hundred and seventy five thousand, eight hundred "
                                             "and eight";
}

void TestAmountToWords::words()
{
    QFETCH(qint64, n);
    QFETCH(QString, words);
    QCOMPARE(AmountToWords(n), words);
}

QTEST_APPLESS_MAIN(TestAmountToWords)
#include "tst_amounttowords.moc"
