/*
 * Checks the spelling of amounts in words, character by character, against fixed texts. Qt Test
 * runs each table function first, then its test once for each row. The English rows go through
 * english(), which makes a new TNumWord for each call, so nothing carries over from row to row;
 * the Turkish rows use a default-made one. The texts fix where blanks, commas and the money sign
 * stand as well as the words, so a change of one blank in the speller fails here.
 */
#include "numword.h"

#include <QTest>

#include <limits>

namespace {

// Expected texts are written with "␣" for each blank, so the blanks can be counted.
QString blanks(const char* text)
{
    // The marker takes several bytes in UTF-8, as do the Turkish letters, so the text is decoded
    // before the replacement.
    return QString::fromUtf8(text).replace(QStringLiteral("␣"), QStringLiteral(" "));
}

QString english(unsigned decimals, const QString& sign, double value)
{
    return TNumWord(TLanguage::English).Word(decimals, sign, value);
}

} // namespace

// Qt Test pairs amounts with amounts_data by name: renaming one of the two leaves the test without
// its rows.
class TestNumWord : public QObject {
    Q_OBJECT
private slots:
    void amounts_data();
    void amounts();
    void decimalsAndSign_data();
    void decimalsAndSign();
    void turkish_data();
    void turkish();
    void unknownLanguageGivesNothing();
};

// Two decimals and no money sign, as every printed document asks.
void TestNumWord::amounts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("words");

    // A whole part of zero has no word and no leading blank, so the text starts at the point.
    QTest::newRow("zero") << 0.0 << blanks(".00␣");
    QTest::newRow("cents only") << 0.07 << blanks(".07␣");
    QTest::newRow("one") << 1.0 << blanks("␣ONE␣.00␣");
    QTest::newRow("ten") << 10.0 << blanks("␣TEN␣.00␣");
    QTest::newRow("eleven") << 11.0 << blanks("␣ELEVEN␣.00␣");
    // The other number words bring a blank on both sides; TWELVE brings none. After HUNDRED it is
    // therefore one blank away, as in 312, where SEVENTEEN in 517 is two away.
    QTest::newRow("twelve has no blanks") << 12.0 << blanks("TWELVE.00␣");
    QTest::newRow("fifteen") << 15.0 << blanks("␣FIFTEEN␣.00␣");
    QTest::newRow("sixteen") << 16.16 << blanks("␣SIXTEEN␣.16␣");
    QTest::newRow("nineteen") << 19.0 << blanks("␣NINETEEN␣.00␣");
    QTest::newRow("twenty one") << 21.01 << blanks("␣TWENTY␣␣ONE␣.01␣");
    QTest::newRow("fourty as spelled") << 40.0 << blanks("␣FOURTY␣.00␣");
    QTest::newRow("sixty") << 60.6 << blanks("␣SIXTY␣.60␣");
    QTest::newRow("hundred") << 100.0 << blanks("␣ONE␣␣HUNDRED␣.00␣");
    QTest::newRow("hundred and one") << 101.0 << blanks("␣ONE␣␣HUNDRED␣␣ONE␣.00␣");
    QTest::newRow("hundred ten") << 110.0 << blanks("␣ONE␣␣HUNDRED␣␣TEN␣.00␣");
    QTest::newRow("hundred eighteen") << 118.0 << blanks("␣ONE␣␣HUNDRED␣␣EIGHTEEN␣.00␣");
    QTest::newRow("hundreds and twelve") << 312.0 << blanks("␣THREE␣␣HUNDRED␣TWELVE.00␣");
    QTest::newRow("hundreds and a teen") << 517.0 << blanks("␣FIVE␣␣HUNDRED␣␣SEVENTEEN␣.00␣");
    // A group's name has a blank before it but a comma in place of the one after: " ONE " + "
    // THOUSAND," + ".00 ".
    QTest::newRow("thousand") << 1000.0 << blanks("␣ONE␣␣THOUSAND,.00␣");
    QTest::newRow("thousand and one") << 1001.0 << blanks("␣ONE␣␣THOUSAND,␣ONE␣.00␣");
    QTest::newRow("thousands, half") << 1234.5 << blanks("␣ONE␣␣THOUSAND,␣TWO␣␣HUNDRED␣␣THIRTY␣␣FOUR␣.50␣");
    // The only blank in the whole part is the one THOUSAND brings along.
    QTest::newRow("twelve thousand twelve") << 12012.0 << blanks("TWELVE␣THOUSAND,TWELVE.00␣");
    QTest::newRow("million") << 1000000.0 << blanks("␣ONE␣␣MILLION,.00␣");
    QTest::newRow("millions and cents") << 2000000.25 << blanks("␣TWO␣␣MILLION,.25␣");
    QTest::newRow("every unit word")
        << 23456789.0
        << blanks("␣TWENTY␣␣THREE␣␣MILLION,␣FOUR␣␣HUNDRED␣␣FIFTY␣␣SIX␣␣THOUSAND,"
                  "␣SEVEN␣␣HUNDRED␣␣EIGHTY␣␣NINE␣.00␣");
    QTest::newRow("tens in every group")
        << 70080090.6 << blanks("␣SEVENTY␣␣MILLION,␣EIGHTY␣␣THOUSAND,␣NINETY␣.60␣");
    QTest::newRow("billion") << 1000000000.0 << blanks("␣ONE␣␣BILLION,.00␣");
    // The groups are 5, 000, 000 and 012. An empty group leaves out its name and its comma too.
    QTest::newRow("billions, empty groups skipped") << 5000000012.3 << blanks("␣FIVE␣␣BILLION,TWELVE.30␣");
    QTest::newRow("largest amount")
        << 999999999999.99
        << blanks("␣NINE␣␣HUNDRED␣␣NINETY␣␣NINE␣␣BILLION,␣NINE␣␣HUNDRED␣␣NINETY␣␣NINE␣␣MILLION,"
                  "␣NINE␣␣HUNDRED␣␣NINETY␣␣NINE␣␣THOUSAND,␣NINE␣␣HUNDRED␣␣NINETY␣␣NINE␣.99␣");

    // Rounded as the amount in figures beside the words is.
    QTest::newRow("half a cent up") << 0.125 << blanks(".13␣");
    // The nearest double lies just below 2.675, so rounding the binary value would give .67. The
    // expected .68 needs rounding by the decimal digits.
    QTest::newRow("2.675 as it prints") << 2.675 << blanks("␣TWO␣.68␣");
    QTest::newRow("below half a cent") << 1.004 << blanks("␣ONE␣.00␣");
    // Rounding has to come before the split into whole part and cents; otherwise the carry from
    // .999 would never reach the ONE.
    QTest::newRow("rounds into the next unit") << 0.999 << blanks("␣ONE␣.00␣");
    QTest::newRow("rounds into the next group") << 999.995 << blanks("␣ONE␣␣THOUSAND,.00␣");

    // Beyond the supported range only the first twelve digits are spelled.
    QTest::newRow("a million millions") << 1e12 << blanks("␣ONE␣␣HUNDRED␣␣BILLION,.00␣");
    // The whole part 1234567890123 is cut to 123456789012, read as 123, 456, 789 and 012. The last
    // 3 is lost but the cents are kept.
    QTest::newRow("thirteen digits")
        << 1234567890123.45
        << blanks("␣ONE␣␣HUNDRED␣␣TWENTY␣␣THREE␣␣BILLION,␣FOUR␣␣HUNDRED␣␣FIFTY␣␣SIX␣␣MILLION,"
                  "␣SEVEN␣␣HUNDRED␣␣EIGHTY␣␣NINE␣␣THOUSAND,TWELVE.45␣");
    // With two decimals the figures are 18 digits, a point and two zeros: 21 characters. Cutting
    // at twenty takes the last zero, hence ".0".
    QTest::newRow("text cut at twenty characters") << 1e17 << blanks("␣ONE␣␣HUNDRED␣␣BILLION,.0␣");

    // A negative amount is its absolute value after " MINUS ".
    QTest::newRow("minus twelve and a half") << -12.5 << blanks("␣MINUS␣TWELVE.50␣");
    QTest::newRow("minus thousands")
        << -1234.5 << blanks("␣MINUS␣␣ONE␣␣THOUSAND,␣TWO␣␣HUNDRED␣␣THIRTY␣␣FOUR␣.50␣");
    QTest::newRow("minus cents") << -0.05 << blanks("␣MINUS␣.05␣");
    // The sign is judged after rounding: -0.004 becomes 0.00 and loses its MINUS, while -0.05
    // above keeps it.
    QTest::newRow("negative that prints as zero") << -0.004 << blanks(".00␣");
    QTest::newRow("negative zero") << -0.0 << blanks(".00␣");

    // Not a number: nothing to print, and no error.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString();
    // A null and an empty QString compare equal, so these rows accept either.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QString();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QString();
}

void TestNumWord::amounts()
{
    QFETCH(double, value);
    QFETCH(QString, words);
    QCOMPARE(english(2, QString(), value), words);
}

// The decimals column is uint, so its values need the u suffix: Qt Test checks the type of each
// value against its column.
void TestNumWord::decimalsAndSign_data()
{
    QTest::addColumn<uint>("decimals");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("words");

    // The fraction is gone but the closing blank stays, so FOUR is followed by two: its own and
    // the closing one.
    QTest::newRow("no decimals") << 0u << QString() << 1234.0
                                 << blanks("␣ONE␣␣THOUSAND,␣TWO␣␣HUNDRED␣␣THIRTY␣␣FOUR␣␣");
    // 12.5 is an exact tie. Rounding half to even would give TWELVE.
    QTest::newRow("no decimals, half rounds up") << 0u << QString() << 12.5 << blanks("␣THIRTEEN␣␣");
    // With no word and no fraction the closing blank is left out as well.
    QTest::newRow("no decimals, zero is empty") << 0u << QString() << 0.0 << QString();
    QTest::newRow("three decimals") << 3u << QString() << 1.2345 << blanks("␣ONE␣.235␣");
    QTest::newRow("decimals kept to five") << 7u << QString() << 1.5 << blanks("␣ONE␣.50000␣");
    // The sign follows the closing blank directly, with nothing after it.
    QTest::newRow("money sign after the blank") << 2u << QStringLiteral("AED") << 5.0 << blanks("␣FIVE␣.00␣AED");
    QTest::newRow("money sign on zero") << 2u << QStringLiteral("AED") << 0.0 << blanks(".00␣AED");
    QTest::newRow("money sign, negative") << 2u << QStringLiteral("AED") << -12.5
                                          << blanks("␣MINUS␣TWELVE.50␣AED");
    QTest::newRow("no sign on an empty text") << 0u << QStringLiteral("AED") << 0.0 << QString();
}

void TestNumWord::decimalsAndSign()
{
    QFETCH(uint, decimals);
    QFETCH(QString, sign);
    QFETCH(double, value);
    QFETCH(QString, words);
    QCOMPARE(english(decimals, sign, value), words);
}

// A new component is Turkish until it is set to English. Turkish says one
// hundred and one thousand without "one" and spells fifteen digits.
void TestNumWord::turkish_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("words");

    QTest::newRow("thousands") << 1234.5 << blanks("␣BİN,␣İKİ␣␣YÜZ␣␣OTUZ␣␣DÖRT␣.50␣");
    // Turkish builds eleven from ten and one, so there is no single word as in English.
    QTest::newRow("eleven") << 11.0 << blanks("␣ON␣␣BİR␣.00␣");
    QTest::newRow("one hundred") << 100.0 << blanks("␣YÜZ␣.00␣");
    // Only a lone one is dropped before the thousand; two keeps its word.
    QTest::newRow("two thousand") << 2000.0 << blanks("␣İKİ␣␣BİN,.00␣");
    // Thirteen digits reach a fifth group, which English cuts off. The trillion keeps its "one",
    // unlike hundred and thousand.
    QTest::newRow("one trillion") << 1e12 << blanks("␣BİR␣␣TRİLYON,.00␣");
    QTest::newRow("negative") << -5.0 << blanks("␣EKSİ␣␣BEŞ␣.00␣");
}

void TestNumWord::turkish()
{
    QFETCH(double, value);
    QFETCH(QString, words);
    QCOMPARE(TNumWord().Word(2, QString(), value), words);
}

void TestNumWord::unknownLanguageGivesNothing()
{
    // 12 has words in both languages tested above, so an empty result shows that an unknown value
    // falls back to neither.
    QCOMPARE(TNumWord(static_cast<TLanguage>(7)).Word(2, QString(), 12.0), QString());
}

QTEST_APPLESS_MAIN(TestNumWord)

#include "tst_numword.moc"
