/*
 * Checks how numbers, dates, money and variant values become text under a mask, comparing whole
 * strings. The tests are table driven: Qt Test calls the method ending in _data first, then runs
 * the method of the same name without that suffix once per row. The money tests also tie the money
 * functions to the general mask path, so both must round and group alike.
 */
#include "format.h"
#include "moneycases.h"

#include <QTest>

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void numberMasks_data()
    {
        // The names given here must match the QFETCH names in numberMasks, and a row streams its
        // values in the order the columns were added. A mismatch shows up at run time, not when
        // compiling.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("0.00") << "0.00" << 1234.5 << "1234.50";
        QTest::newRow("0.00-zero") << "0.00" << 0.0 << "0.00";
        // 0.125 is exact in binary, so this is a true tie: rounding half to even would give 0.12.
        QTest::newRow("0.00-half-up") << "0.00" << 0.125 << "0.13";
        // The double nearest 2.675 lies slightly below it, so rounding the raw binary value gives
        // 2.67. Getting 2.68 means rounding the decimal digits a person would read; 1.005 on the
        // next row is the same case.
        QTest::newRow("0.00-binary-half-up") << "0.00" << 2.675 << "2.68";
        QTest::newRow("0.00-1.005") << "0.00" << 1.005 << "1.01";
        QTest::newRow("0.00-negative-half-away") << "0.00" << -0.125 << "-0.13";
        // A negative value that rounds to zero loses its sign, so "-0.00" fails here.
        QTest::newRow("0.00-negative-rounds-to-zero") << "0.00" << -0.001 << "0.00";
        QTest::newRow("0.00-carry") << "0.00" << 9.999 << "10.00";
        QTest::newRow("0.000") << "0.000" << 1.2345 << "1.235";
        QTest::newRow("0.000-small") << "0.000" << 0.0005 << "0.001";
        QTest::newRow("0-half") << "0" << 0.5 << "1";
        QTest::newRow("0-negative-half") << "0" << -2.5 << "-3";
        QTest::newRow("#,##0.00") << "#,##0.00" << 1234567.891 << "1,234,567.89";
        QTest::newRow("#,##0.00-small") << "#,##0.00" << 0.5 << "0.50";
        QTest::newRow("#,##0.00-negative") << "#,##0.00" << -1234.567 << "-1,234.57";
        // Grouping has to follow rounding: 999.995 becomes 1000.00 and gains the fourth digit that
        // calls for a separator.
        QTest::newRow("#,##0.00-999.995") << "#,##0.00" << 999.995 << "1,000.00";
        QTest::newRow("#,##.00") << "#,##.00" << 1234.5 << "1,234.50";
        QTest::newRow("#,##.00-below-one") << "#,##.00" << 0.5 << ".50";
        QTest::newRow("#,##.00-zero") << "#,##.00" << 0.0 << ".00";
        // The comma's place does not set the group size. Two places follow it here, yet 1234567 is
        // still grouped in threes.
        QTest::newRow("###,##.000") << "###,##.000" << 1234567.8915 << "1,234,567.892";
        QTest::newRow("##,###,###.##") << "##,###,###.##" << 1234.5 << "1,234.5";
        QTest::newRow("##,###,###.##-whole") << "##,###,###.##" << 12345678.0 << "12,345,678";
        QTest::newRow("#.##") << "#.##" << 1234.0 << "1234";
        QTest::newRow("#.##-fraction") << "#.##" << 0.5 << ".5";
        QTest::newRow("#.##-rounds") << "#.##" << 3.14159 << "3.14";
        // Without a 0 in the mask no digit is forced, so zero gives an empty text.
        QTest::newRow("#.##-zero-is-empty") << "#.##" << 0.0 << "";
        QTest::newRow("#.##-negative") << "#.##" << -1234.0 << "-1234";
        // The percent sign does not scale the value by 100: 12.5 rounds to 13, and 0.05 on the
        // next row rounds to 0.
        QTest::newRow("0 %") << "0 %" << 12.5 << "13 %";
        QTest::newRow("0 %-no-scaling") << "0 %" << 0.05 << "0 %";
        QTest::newRow("quoted-literal") << "\"SR \"#,##0.00" << 1500.0 << "SR 1,500.00";
        QTest::newRow("%n") << "%n" << 1234567.125 << "1,234,567.13";
        QTest::newRow("%n-negative") << "%n" << -0.5 << "-0.50";
        QTest::newRow("%f") << "%f" << 1234567.125 << "1234567.13";
        QTest::newRow("%.3n") << "%.3n" << 1234.5 << "1,234.500";
        QTest::newRow("%n-with-text") << "Total %n" << 1000.0 << "Total 1,000.00";
        QTest::newRow("no-mask") << "" << 1234.5 << "1234.5";
        QTest::newRow("no-mask-whole") << "" << 3.0 << "3";
        // The sum holds 0.30000000000000004, and without a mask that noise in the last digits must
        // not show.
        QTest::newRow("no-mask-binary-noise") << "" << 0.1 + 0.2 << "0.3";
        QTest::newRow("large") << "#,##0.00" << 1e15 << "1,000,000,000,000,000.00";
        QTest::newRow("beyond-15-digits") << "#,##0.00" << 1e20 << "100,000,000,000,000,000,000.00";
        QTest::newRow("tiny") << "0.00" << 1e-20 << "0.00";
        QTest::newRow("no-mask-small") << "" << 0.00001 << "0.00001";
    }

    void numberMasks()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(value, mask), expected);
    }

    void dateMasks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // Day, month, hour, minute and second are single digits here, so padded and unpadded mask
        // parts give different texts.
        const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 3));
        const QDateTime evening(QDate(2024, 12, 25), QTime(21, 45, 0));
        const QDateTime midnight(QDate(2024, 1, 1), QTime(0, 30, 0));

        QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << morning << "05/03/2024";
        QTest::newRow("dd-mm-yyyy") << "dd-mm-yyyy" << morning << "05-03-2024";
        QTest::newRow("d/m/yyyy") << "d/m/yyyy" << morning << "5/3/2024";
        QTest::newRow("dd/mm/yy") << "dd/mm/yy" << evening << "25/12/24";
        QTest::newRow("dd-mmm-yyyy") << "dd-mmm-yyyy" << morning << "05-Mar-2024";
        QTest::newRow("mmmm") << "d mmmm yyyy" << evening << "25 December 2024";
        QTest::newRow("ddd") << "ddd dd" << morning << "Tue 05";
        QTest::newRow("hh:nn:ss") << "hh:nn:ss" << evening << "21:45:00";
        QTest::newRow("hh:nn:ss-AM/PM-evening") << "hh:nn:ss AM/PM" << evening << "09:45:00 PM";
        QTest::newRow("hh:nn:ss-AM/PM-morning") << "hh:nn:ss AM/PM" << morning << "09:07:03 AM";
        // Hour 0 reads as 12 on the 12-hour clock, and the marker follows the letter case of the
        // mask.
        QTest::newRow("midnight-is-12-AM") << "h:nn am/pm" << midnight << "12:30 am";
        // The letters that mean the month in a date mean minutes after an hour. Taken as the
        // month, this would read 09:03.
        QTest::newRow("m-after-hour-is-minutes") << "hh:mm" << morning << "09:07";
        QTest::newRow("date-and-time") << "dd/mm/yyyy hh:nn" << evening << "25/12/2024 21:45";
        QTest::newRow("quoted-text") << "'Date: 'dd/mm/yyyy" << morning << "Date: 05/03/2024";
        QTest::newRow("empty-mask") << "" << morning << "05/03/2024";
    }

    void dateMasks()
    {
        QFETCH(QString, mask);
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(formatDateTime(value, mask), expected);
    }

    // Money reads the same wherever it is shown, whatever the double holds.
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("grouped");
        for (const MoneyCase& m : moneyCases)
            QTest::newRow(m.name) << m.value << QString::fromLatin1(m.plain) << QString::fromLatin1(m.grouped);
        QTest::newRow("zero") << 0.0 << "0.00" << "0.00";
        QTest::newRow("negative zero") << -0.001 << "0.00" << "0.00";
    }

    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, plain);
        QFETCH(QString, grouped);
        QCOMPARE(formatMoney(value), plain);
        QCOMPARE(formatMoney(value, MoneySeparators::Thousands), grouped);
        // A grid or layout column given the money masks shows the same.
        QCOMPARE(formatValue(value, moneyMask(MoneySeparators::None)), plain);
        QCOMPARE(formatValue(value, moneyMask(MoneySeparators::Thousands)), grouped);
        // A figure worked out from a shown amount takes it as shown.
        QCOMPARE(roundMoney(value), plain.toDouble());
    }

    void valuesByType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // Null stays blank; it must not be taken for the number 0 and print as 0.00.
        QTest::newRow("null") << QVariant() << "0.00" << "";
        QTest::newRow("double") << QVariant(12.5) << "#,##0.00" << "12.50";
        QTest::newRow("integer") << QVariant(qint64(1234)) << "#,##0" << "1,234";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "dd-mm-yyyy" << "05-03-2024";
        // The variant does hold a QDate, so the date's own validity has to be looked at, not just
        // whether the variant is empty.
        QTest::newRow("invalid-date") << QVariant(QDate()) << "dd-mm-yyyy" << "";
        QTest::newRow("text-ignores-mask") << QVariant(QStringLiteral("12.5")) << "0.00" << "12.5";
    }

    void valuesByType()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, mask), expected);
    }
};

// Formatting text needs no window system, so the test runs on a QCoreApplication, without a
// display.
QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
