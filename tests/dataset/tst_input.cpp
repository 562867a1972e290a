// What the user types and what the database answers: failures in words, a
// NUL or an impossible number refused, letters never a silent 0, texts cut
// to their column, letter case ignored for every alphabet, alike on both
// databases.
#include "dataset.h"
#include "dbfailure.h"
#include "inlinedstatement.h"
#include "testdb.h"
#include "textfold.h"
#include "typedinput.h"

#include <QDate>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// The one table behind the database tests here. Its widths are test data: Barcode takes 50
// characters, Sub_Catagory_Name 10, and Arabic_Name carries 0, which storeCutsTextToColumn() reads
// back as a maxLength() of 0. A changed width breaks the rows that count on it.
TableDef itemTable()
{
    TableDef t;
    t.name = QStringLiteral("Stock");
    t.key = QStringLiteral("Lineno");
    // insertItem() leaves Lineno out, so the database must number the rows itself, starting at 1:
    // the "duplicate-key" row inserts Lineno 1 by hand and expects to collide with the row stored
    // just before it.
    t.columns = {{QStringLiteral("Lineno"), FieldType::Integer, 0, true},
                 {QStringLiteral("Barcode"), FieldType::Text, 50},
                 {QStringLiteral("Arabic_Name"), FieldType::Text, 0},
                 {QStringLiteral("Sub_Catagory_Name"), FieldType::Text, 10},
                 {QStringLiteral("Qty"), FieldType::Float},
                 {QStringLiteral("Sub_Catagory_id"), FieldType::Integer}};
    // foldedComparisonUsesIndex() looks for ix_stock_barcode_fold in the PostgreSQL plan, so this
    // entry has to stay for that test to pass.
    t.indexes = {{QStringLiteral("Barcode")}};
    return t;
}

// A log that cannot be opened reads as empty text. For databaseRefusals() this means that the
// checks for absent values pass on it, and only the search for the logged statement notices that
// nothing was written.
QString readLog()
{
    QFile f(ErrorLog::path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Words of the drivers that a shop's staff must never read.
const QStringList driverWords = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("ERROR"),
                                 QStringLiteral("syntax"), QStringLiteral("constraint"), QStringLiteral("bigint"),
                                 QStringLiteral("stock"), QStringLiteral("QPSQL"), QStringLiteral("0x00")};

} // namespace

// QtTest calls init() and cleanup() around every data row, not just around each test function, so
// a row starts with its own TestDatabase and connection. Tests rely on this when they expect
// Lineno 1 for the first insert, or count exactly the rows they stored themselves.
class TestInput : public QObject {
    Q_OBJECT
public:
    explicit TestInput(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // The directory is deleted with the test object, so cleanupTestCase() has to leave it first:
    // some platforms refuse to remove a directory that is still the current one.
    QTemporaryDir workDir_;
    QString oldDir_;
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so that even without cleanup() the connection would be destroyed before
    // the database object it came from.
    std::unique_ptr<Connection> conn_;

    // Only the exact name "postgres" counts; with any other name the tests take their SQLite
    // branches.
    bool onPostgres() const { return backend_ == u"postgres"; }

    // Stores a row with just a barcode and a name. Qty and Sub_Catagory_id stay without a value
    // and Lineno is given by the database, so rows inserted one after another can be read back in
    // that order.
    void insertItem(const QString& barcode, const QString& name)
    {
        conn_->execWrite(conn_->dialect().expandNames(
                             QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}) VALUES (?, ?)")),
                         {barcode, name});
    }
    // Runs the filter through a Dataset, the way a list on screen would, and returns the names in
    // Lineno order. Since that is the order of insertion, callers can compare the list directly
    // without sorting. A DbError raised while opening passes through to the caller, which
    // nulInSearchIsRefusedInWords() depends on.
    QStringList namesMatching(const QString& filter)
    {
        Dataset ds(conn_.get(), QStringLiteral("Stock"));
        ds.setTableName(QStringLiteral("Stock"));
        ds.setOrder(QStringLiteral("Lineno"));
        ds.setFilter(filter);
        ds.setFiltered(true);
        ds.open();
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.valueAt(i, QStringLiteral("Arabic_Name")).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        qInfo("backend: %s", qPrintable(backend_));
        // The error log is written to the working directory.
        oldDir_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workDir_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(oldDir_); }

    // The definition must be in the catalog before createMissingTables(), which has nothing else
    // to tell it about Stock. The connection comes from db_, so db_ is made first.
    void init()
    {
        db_ = std::make_unique<TestDatabase>(backend_);
        conn_ = db_->connect();
        conn_->catalog().add(itemTable());
        conn_->createMissingTables();
    }
    // Reverse order of init(): the connection goes before the database it is connected to.
    void cleanup()
    {
        conn_.reset();
        db_.reset();
    }

    // Each row pairs a driver's native error code with its message, because neither is enough
    // alone. SQLite gives 19 for any broken constraint, so the text must tell Duplicate from
    // Missing, and a lost PostgreSQL connection may arrive with no code at all.
    void failureKinds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        auto row = [](const char* name, const char* code, const char* text, DbFailure kind) {
            QTest::newRow(name) << QString::fromLatin1(code) << QString::fromLatin1(text) << int(kind);
        };
        row("pg-deadlock", "40P01", "deadlock detected", DbFailure::Conflict);
        row("pg-serialisation", "40001", "could not serialize access", DbFailure::Conflict);
        row("pg-statement-timeout", "57014", "canceling statement due to statement timeout", DbFailure::Busy);
        row("pg-duplicate", "23505", "duplicate key value violates unique constraint", DbFailure::Duplicate);
        row("pg-bigint", "22003", "bigint out of range", DbFailure::OutOfRange);
        row("pg-too-long", "22001", "value too long for type character varying(50)", DbFailure::TooLong);
        row("pg-nul", "22021", "invalid byte sequence for encoding \"UTF8\": 0x00", DbFailure::BadText);
        row("pg-admin-shutdown", "57P01", "terminating connection due to administrator command",
            DbFailure::ConnectionLost);
        row("pg-syntax", "42601", "syntax error at or near \"SELEC\"", DbFailure::General);
        // With an empty code the verdict can rest on the wording alone.
        row("pg-gone-no-code", "", "server closed the connection unexpectedly", DbFailure::ConnectionLost);
        row("sqlite-busy", "5", "database is locked", DbFailure::Busy);
        row("sqlite-unique", "19", "UNIQUE constraint failed: Stock.Barcode", DbFailure::Duplicate);
        row("sqlite-not-null", "19", "NOT NULL constraint failed: Stock.Qty", DbFailure::Missing);
        row("sqlite-corrupt", "11", "database disk image is malformed", DbFailure::Damaged);
        row("sqlite-full", "13", "database or disk is full", DbFailure::DiskFull);
        row("sqlite-io-error", "10", "disk I/O error", DbFailure::FileError);
        row("sqlite-syntax", "1", "near \"SELEC\": syntax error", DbFailure::General);
    }
    void failureKinds()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(DbFailures::classify(code, text)), kind);
    }

    // The rule under test: a quoted word in the driver's message survives only if the statement
    // itself contains it as a quoted name. "qty" stands in its SELECT and is kept; "secret" came
    // in as a parameter and becomes "...".
    void logTextLosesValues_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("logged");
        QTest::newRow("typed-value") << QStringLiteral("invalid input syntax for type bigint: \"secret\"")
                                     << QStringLiteral("SELECT CAST(? AS BIGINT)")
                                     << QStringLiteral("invalid input syntax for type bigint: \"...\"");
        // Two things are removed here. The statement names "stock" but not "stock_pkey", so the
        // constraint name is replaced, and everything from the line break on is dropped, since the
        // DETAIL line repeats the key value 7.
        QTest::newRow("detail-dropped")
            << QStringLiteral("duplicate key value violates unique constraint \"stock_pkey\"\nDETAIL:  Key (lineno)=(7) already exists.")
            << QStringLiteral("INSERT INTO \"stock\" (\"lineno\") VALUES (?)")
            << QStringLiteral("duplicate key value violates unique constraint \"...\"");
        QTest::newRow("identifier-kept") << QStringLiteral("column \"qty\" does not exist")
                                         << QStringLiteral("SELECT \"qty\" FROM \"stock\"")
                                         << QStringLiteral("column \"qty\" does not exist");
    }
    void logTextLosesValues()
    {
        QFETCH(QString, driverText);
        QFETCH(QString, sql);
        QFETCH(QString, logged);
        QCOMPARE(DbFailures::withoutValues(driverText, sql), logged);
    }

    // Real refusals of each database reach the user as words; the log gets
    // the statement, never the values.
    void databaseRefusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("postgresOnly");
        // databaseRefusals() searches the log for this same text written out again, so both places
        // must change together.
        const QString secret = QStringLiteral("Secret-4711");
        // The row that databaseRefusals() stores beforehand has taken Lineno 1, so this insert
        // hits the primary key.
        QTest::newRow("duplicate-key") << QStringLiteral("INSERT INTO {Stock} ({Lineno}, {Barcode}) VALUES (1, ?)")
                                       << QVariantList{secret} << int(DbFailure::Duplicate) << false;
        QTest::newRow("syntax") << QStringLiteral("SELEC {Barcode} FROM {Stock} WHERE {Barcode} = ?")
                                << QVariantList{secret} << int(DbFailure::General) << false;
        // The secret has 11 characters; ten copies make 110, well over the 50 of Barcode. SQLite
        // does not enforce a declared text width, hence PostgreSQL only.
        QTest::newRow("text-too-long") << QStringLiteral("UPDATE {Stock} SET {Barcode} = ?")
                                       << QVariantList{secret.repeated(10)} << int(DbFailure::TooLong) << true;
        // The inner cast makes the parameter a text, so the digits reach the server as they are
        // and the conversion to BIGINT fails there. The largest BIGINT is 9223372036854775807,
        // which has 19 digits.
        QTest::newRow("twenty-digits") << QStringLiteral("SELECT CAST(CAST(? AS TEXT) AS BIGINT)")
                                       << QVariantList{QStringLiteral("99999999999999999999")}
                                       << int(DbFailure::OutOfRange) << true;
        // The part before the NUL is the barcode of the stored row. If the value were cut at the
        // NUL on its way, the query would find that row instead of being refused.
        QTest::newRow("nul") << QStringLiteral("SELECT {Barcode} FROM {Stock} WHERE {Barcode} = ?")
                             << QVariantList{QStringLiteral("A1") + QChar(0) + secret} << int(DbFailure::BadText)
                             << false;
    }
    // Provokes a real refusal and checks both sides of it: the exception must carry the expected
    // kind and exactly the standard message of that kind, so nothing from the driver can slip into
    // it, while the log must hold the statement but neither of the parameter values.
    void databaseRefusals()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(int, kind);
        QFETCH(bool, postgresOnly);
        if (postgresOnly && !onPostgres())
            QSKIP("SQLite takes it");
        insertItem(QStringLiteral("A1"), QStringLiteral("first"));
        // Kept in a variable because the log is searched for the statement with its names already
        // expanded, not for the form with braces.
        const QString statement = conn_->dialect().expandNames(sql);
        try {
            conn_->execWrite(statement, params);
            QFAIL("the database took it");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(e.message(), DbFailures::message(e.kind()));
            // Case matters in this search: "stock" and "ERROR" are spelled as the driver writes
            // them, so an ordinary word such as "error" in a message to the user is allowed.
            for (const QString& w : driverWords)
                QVERIFY2(!e.message().contains(w, Qt::CaseSensitive), qPrintable(e.message()));
        }
        const QString log = readLog();
        QVERIFY(!log.contains(QStringLiteral("Secret-4711")));
        QVERIFY(!log.contains(QStringLiteral("99999999999999999999")));
        if (kind != int(DbFailure::BadText))  // refused before the driver saw it
            QVERIFY2(log.contains(statement.simplified()), qPrintable(log.right(600)));
    }

    // A connection that cannot be made says so in words.
    void unreachableDatabase()
    {
        // SQLite creates an absent file but not an absent directory, so a path below a directory
        // that does not exist cannot be opened. For PostgreSQL the server and login stay valid and
        // only the database name is replaced, so the refusal comes from the server itself.
        ConnectionParams p = onPostgres() ? db_->params() : ConnectionParams::sqlite(QStringLiteral("/nonexistent/x/y.db"));
        if (onPostgres())
            p.database = QStringLiteral("no_such_database_here");
        Connection c(QStringLiteral("unreachable"));
        try {
            c.open(p);
            QFAIL("opened");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbFailure::ConnectionLost);
            QVERIFY2(!e.message().contains(QStringLiteral("no_such_database_here")), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QStringLiteral("FATAL")), qPrintable(e.message()));
        }
    }

    // The expected order is -1, 0 or 1 for a before, equal to or after b once case is folded. The
    // longer rows place the deciding character late, or differ in case from start to end, so a
    // comparison that handles several bytes at a time is tested past its first step.
    void foldedComparisons_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("ascii") << QStringLiteral("Abc") << QStringLiteral("aBC") << 0;
        QTest::newRow("umlaut") << QStringLiteral("ÜBER") << QStringLiteral("über") << 0;
        QTest::newRow("cyrillic") << QStringLiteral("ЖУК") << QStringLiteral("жук") << 0;
        QTest::newRow("greek") << QStringLiteral("ΑΒΓ") << QStringLiteral("αβγ") << 0;
        QTest::newRow("prefix-first") << QStringLiteral("ab") << QStringLiteral("ABC") << -1;
        // Shows that folding goes to small letters. The underscore (0x5F) lies between "A" (0x41)
        // and "a" (0x61): against "a" it sorts first, giving -1, while folding to capitals would
        // give 1. SQLite's NOCASE orders the two the same way.
        QTest::newRow("ascii-order-as-nocase") << QStringLiteral("_x") << QStringLiteral("Ax") << -1;
        QTest::newRow("beyond-ascii-after") << QStringLiteral("zz") << QStringLiteral("Äa") << -1;
        QTest::newRow("astral") << QStringLiteral("𐐀") << QStringLiteral("𐐨") << 0;  // Deseret capital and small
        QTest::newRow("empty-first") << QString() << QStringLiteral("a") << -1;
        QTest::newRow("barcodes-differing-late") << QStringLiteral("6280000000123457") << QStringLiteral("6280000000123456") << 1;
        QTest::newRow("barcodes-equal") << QStringLiteral("6280000079191") << QStringLiteral("6280000079191") << 0;
        QTest::newRow("long-case-apart") << QStringLiteral("ITEM-CODE-ABCDEFGH-x") << QStringLiteral("item-code-abcdefgh-X") << 0;
        QTest::newRow("long-prefix-first") << QStringLiteral("62800000") << QStringLiteral("628000001") << -1;
        // The sharp s stays one character and is not spread to "ss". After folding, the texts
        // first differ at "ß" against "s"; U+00DF is greater than U+0073, so the result is 1.
        QTest::newRow("long-equal-beyond-ascii") << QStringLiteral("Übergröße 12345678") << QStringLiteral("ÜBERGRÖSSE 12345678") << 1;
    }
    void foldedComparisons()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        // The views carry their length, so the comparison does not depend on a terminating NUL.
        // Only the sign of the result has a meaning, which is why it is reduced to -1, 0 or 1
        // before comparing.
        const int got = TextFold::compareUtf8({ua.constData(), size_t(ua.size())}, {ub.constData(), size_t(ub.size())});
        QCOMPARE(got < 0 ? -1 : got > 0 ? 1 : 0, order);
        // Texts have two ways to be found equal, comparing UTF-8 in place and folding a QString.
        // They have to agree in every row, or a search would depend on which one it uses.
        QCOMPARE(TextFold::fold(a) == TextFold::fold(b), order == 0);
    }

    void likePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("contains-umlaut") << QStringLiteral("%über%") << QStringLiteral("Das ÜBER Ding") << true;
        QTest::newRow("one-char") << QStringLiteral("a_c") << QStringLiteral("AbC") << true;
        // This letter takes two bytes in UTF-8, so the row fails if "_" steps over a byte instead
        // of a character.
        QTest::newRow("one-char-is-one-letter") << QStringLiteral("_") << QStringLiteral("Ж") << true;
        QTest::newRow("escaped-percent") << QStringLiteral("10\\%") << QStringLiteral("10%") << true;
        QTest::newRow("escaped-percent-literal") << QStringLiteral("10\\%") << QStringLiteral("100") << false;
        // After the first "ab" the second "%" meets "ab" at index 5, but an "x" follows where "c"
        // is needed. The matcher has to go back and let "%" take more, until "abc" at index 8 ends
        // both pattern and text.
        QTest::newRow("backtracking") << QStringLiteral("%ab%abc") << QStringLiteral("xxabyabxabc") << true;
        QTest::newRow("anchored-end") << QStringLiteral("%abc") << QStringLiteral("abcx") << false;
        // An empty pattern does not mean "anything": it must not match a text that has characters.
        QTest::newRow("empty-pattern") << QString() << QStringLiteral("a") << false;
        QTest::newRow("only-run") << QStringLiteral("%%") << QString() << true;
    }
    void likePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QByteArray p = pattern.toUtf8();
        const QByteArray t = text.toUtf8();
        QCOMPARE(TextFold::likeUtf8({p.constData(), size_t(p.size())}, {t.constData(), size_t(t.size())}, U'\\'),
                 matches);
    }

    // The same rows on both databases, whatever the alphabet.
    void searchIgnoresCaseOfEveryLetter_data()
    {
        // The expected names stand in the order in which the test inserts them, because
        // namesMatching() sorts by Lineno.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("contains-umlaut") << FilterText::contains(QStringLiteral("Arabic_Name"), QStringLiteral("ü"))
                                         << QStringList{QStringLiteral("Übergröße"), QStringLiteral("müsli")};
        QTest::newRow("contains-capital-umlaut")
            << FilterText::contains(QStringLiteral("Arabic_Name"), QStringLiteral("Ü"))
            << QStringList{QStringLiteral("Übergröße"), QStringLiteral("müsli")};
        QTest::newRow("cyrillic-equal") << QStringLiteral("[Arabic_Name] = 'ЖУК'") << QStringList{QStringLiteral("жук")};
        QTest::newRow("barcode-case") << QStringLiteral("[Barcode] = 'a1'") << QStringList{QStringLiteral("first")};
        QTest::newRow("quote") << FilterText::contains(QStringLiteral("Arabic_Name"), QStringLiteral("o'b"))
                               << QStringList{QStringLiteral("O'Brien")};
        // A typed percent sign is an ordinary character. If FilterText::contains() passed it on as
        // a wildcard, all the inserted names would be found, not just "50% off". The star below
        // follows the same rule.
        QTest::newRow("percent-literal") << FilterText::contains(QStringLiteral("Arabic_Name"), QStringLiteral("%"))
                                         << QStringList{QStringLiteral("50% off")};
        QTest::newRow("star-literal") << FilterText::contains(QStringLiteral("Arabic_Name"), QStringLiteral("*"))
                                      << QStringList{QStringLiteral("5*star")};
        // A search text far longer than any name must give an empty list, not an error.
        QTest::newRow("ten-kilobytes") << FilterText::contains(QStringLiteral("Arabic_Name"), QString(10240, u'x'))
                                       << QStringList{};
    }
    void searchIgnoresCaseOfEveryLetter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, found);
        // The only row with barcode "A1"; "barcode-case" finds it by typing "a1". The other rows
        // use the first three characters of their name as barcode.
        insertItem(QStringLiteral("A1"), QStringLiteral("first"));
        for (const char* name : {"Übergröße", "müsli", "жук", "O'Brien", "50% off", "5*star", "plain"})
            insertItem(QString::fromUtf8(name).left(3), QString::fromUtf8(name));
        QCOMPARE(namesMatching(filter), found);
    }

    // A text is caseless when folding can neither change it nor make a folded row contain it where
    // the raw row does not. The second half explains why some texts without any letter of two
    // cases are still expected to be false.
    void caselessTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseless");
        QTest::newRow("digits") << QStringLiteral("6289") << true;
        QTest::newRow("arabic-indic digits") << QStringLiteral("٦٢٨٩") << true;
        QTest::newRow("arabic words") << QStringLiteral("صنف رقم 4") << true;
        QTest::newRow("punctuation and wildcards") << QStringLiteral("%-/.'\\_%") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("small letters") << QStringLiteral("abc") << false;
        QTest::newRow("capitals") << QStringLiteral("12A") << false;
        QTest::newRow("sharp s: its capital folds to it") << QStringLiteral("ß") << false;
        QTest::newRow("combining dot: the dotted capital I folds to i and it") << QStringLiteral("1\u0307") << false;
        QTest::newRow("arabic with vowel marks") << QStringLiteral("كَتَب") << false;
        QTest::newRow("circled capital") << QStringLiteral("Ⓐ") << false;
        QTest::newRow("roman numeral") << QStringLiteral("Ⅻ") << false;
        QTest::newRow("kelvin sign") << QStringLiteral("\u212A") << false;
        QTest::newRow("astral capital") << QStringLiteral("𐐀") << false;
    }
    void caselessTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseless);
        QCOMPARE(TextFold::caseless(text), caseless);
    }

    // A text no letter case touches is matched without folding each row:
    // the rows are those a folded match finds, letters around it of any
    // case, ones that fold to two characters among them.
    void caselessSearchFindsWhatAFoldedOneFinds_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char* typed : {"6289", "-12", " 12", "صنف", "رقم 1", "%", "'1", "٣٤"})
            QTest::newRow(typed) << QString::fromUtf8(typed);
    }
    // Computes the expected rows in memory by folding both sides, then asks the database for the
    // same search. For "-12" these are the names starting with the Kelvin sign, the capital sharp
    // s and the Sigma: folding changes the letter before the minus but not the part searched for.
    void caselessSearchFindsWhatAFoldedOneFinds()
    {
        QFETCH(QString, typed);
        const QStringList names{QStringLiteral("İ6289"), QStringLiteral("\u212A-12"), QStringLiteral("ﬁ 12"),
                                QStringLiteral("STRASSE 12"), QStringLiteral("ẞ-12 x"), QStringLiteral("Σ-12"),
                                QStringLiteral("صنف رقم 12"), QStringLiteral("صنف رقم 3"), QStringLiteral("ABC6289XYZ"),
                                QStringLiteral("50% off"), QStringLiteral("O'12"), QStringLiteral("٣٤ ٥"),
                                QStringLiteral("plain")};
        QStringList expected;
        for (const QString& n : names) {
            insertItem(n.left(3), n);
            if (TextFold::fold(n).contains(TextFold::fold(typed)))
                expected << n;
        }
        // Guards for the test itself: a typed text that is not caseless would not exercise the raw
        // match, and with an empty expectation a search that finds nothing would pass.
        QVERIFY(TextFold::caseless(typed));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(namesMatching(FilterText::contains(QStringLiteral("Arabic_Name"), typed)), expected);
    }

    void nulInSearchIsRefusedInWords()
    {
        insertItem(QStringLiteral("A1"), QStringLiteral("first"));
        try {
            // Building the filter and running it are both inside the try, so the refusal may come
            // from either step; what counts is that it is a BadText and not a list of rows.
            namesMatching(FilterText::contains(QStringLiteral("Arabic_Name"), QString(QChar(0))));
            QFAIL("a NUL listed rows");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbFailure::BadText);
        }
    }

    // Folding must not cost the barcode look-up its index.
    void foldedComparisonUsesIndex()
    {
        // The condition is built by the dialect and not written out here, so the plan is that of
        // the comparison the program really generates. It contains a single "?", which the
        // replacement below turns into the literal.
        const Dialect& d = conn_->dialect();
        const QString where = d.compareTextCaseInsensitive(conn_->quote(QStringLiteral("Barcode")), QStringLiteral("="),
                                                           QStringLiteral("?"));
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                .arg(conn_->quote(QStringLiteral("Lineno")), conn_->quote(QStringLiteral("Stock")), where);
        // EXPLAIN cannot be prepared on PostgreSQL: the value goes in as a literal.
        const QString explain = (onPostgres() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN "))
                                + QString(sql).replace(QLatin1Char('?'), QStringLiteral("'a1'"));
        QSqlQuery q(conn_->database());
        // The table is empty, and for so few rows the planner would prefer a sequential scan
        // whatever indexes exist. With such scans discouraged it takes the index if the condition
        // can use it at all. The setting belongs to the session, so it ends with this row's
        // connection.
        if (onPostgres())
            QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
        QVERIFY2(q.exec(explain), qPrintable(q.lastError().text()));
        QString plan;
        // PostgreSQL returns the plan as a single text column; EXPLAIN QUERY PLAN in SQLite puts
        // its description in the fourth column, after three numbers.
        while (q.next())
            plan += q.value(onPostgres() ? 0 : 3).toString() + u'\n';
        if (onPostgres())
            QVERIFY2(plan.contains(QStringLiteral("ix_stock_barcode_fold"), Qt::CaseInsensitive), qPrintable(plan));
        else
            QVERIFY2(plan.contains(QStringLiteral("INDEX")), qPrintable(plan));
    }

    // A statement sent once with its values in its text: every value reads
    // back as stored through a prepared statement, whatever it holds, and
    // on a server the first run costs one round trip, the second (now
    // prepared) two, later ones one.
    void valuesSentInTheTextReadBackAsBound_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("qty");
        QTest::newRow("quote") << QVariant(QStringLiteral("O'Brien's")) << QVariant(1.5);
        QTest::newRow("statement-in-text") << QVariant(QStringLiteral("x'); DELETE FROM stock; --")) << QVariant(2.0);
        QTest::newRow("backslash") << QVariant(QStringLiteral("a\\'b\\")) << QVariant(-3.25);
        QTest::newRow("marks-and-dollars") << QVariant(QStringLiteral("? $1 $$ ?")) << QVariant(-0.5);
        QTest::newRow("unicode") << QVariant(QStringLiteral("قلم “رصاص” ✓")) << QVariant(1e15);
        QTest::newRow("empty-text") << QVariant(QStringLiteral("")) << QVariant(0.0);
        // Typed nulls: the variant is valid and knows its type but holds no value, so it has to
        // arrive as NULL and not as an empty text or 0.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QVariant(QMetaType::fromType<double>());
        QTest::newRow("whole-number") << QVariant(QStringLiteral("n")) << QVariant(-7LL);
    }
    void valuesSentInTheTextReadBackAsBound()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, qty);
        const QString insert = conn_->dialect().expandNames(
            QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Qty}, {Sub_Catagory_id}) VALUES (?, ?, ?, ?)"));
        // The amount right after a minus: a negative one must not start a comment.
        const QString read = conn_->dialect().expandNames(
            QStringLiteral("SELECT {Arabic_Name}, CAST(10 AS DOUBLE PRECISION)-?, {Sub_Catagory_id} FROM {Stock} "
                           "WHERE {Barcode} = ?"));
        // Three runs because the route changes between them: values in the text first, then
        // prepare and execute, then execute alone. Each run has its own barcode so that its row
        // can be read back separately.
        for (int run = 1; run <= 3; ++run) {
            const QString barcode = QStringLiteral("B%1").arg(run);
            // Taken anew in each run and compared before the SELECT below, so only the trips of
            // the INSERT are counted.
            const qint64 trips = conn_->counts().roundTrips;
            conn_->execWrite(insert, {barcode, name, qty, run}).finish();
            // An amount with a fraction is prepared from the first run on.
            const bool fraction = qty.typeId() == QMetaType::Double && qty.toDouble() != std::trunc(qty.toDouble());
            if (onPostgres())
                QCOMPARE(conn_->counts().roundTrips - trips, fraction ? (run == 1 ? 2 : 1) : (run == 2 ? 2 : 1));
            // A null is sent as 0.0 because 10 minus NULL would be NULL. For -7 the query must
            // give 17; with the value written bare after the minus the text would read "10--7",
            // and the rest of the line would be a comment.
            QSqlQuery& q = conn_->exec(read, {qty.isNull() ? QVariant(0.0) : qty, barcode});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).isNull(), name.isNull());
            QCOMPARE(q.value(0).toString(), name.toString());
            QCOMPARE(q.value(1).toDouble(), 10 - qty.toDouble());
            QCOMPARE(q.value(2).toInt(), run);
            QVERIFY(!q.next());
            q.finish();
        }
        // One row for each run also shows that the DELETE inside "statement-in-text" was stored as
        // a name and not carried out.
        QCOMPARE(conn_->scalar(conn_->dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Stock}"))).toInt(), 3);
    }

    // Only texts whose marks are read for certain are sent with their values.
    void statementTextsTakeTheirValuesOnlyWhenSure_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("sent");  // empty: prepared instead
        // Numbers are written in quotes like texts, and a missing value becomes a bare NULL.
        QTest::newRow("marks") << "SELECT a FROM t WHERE b = ? AND c IN (?, ?)" << QVariantList{QStringLiteral("x"), 2, QVariant()}
                               << "SELECT a FROM t WHERE b = 'x' AND c IN ('2', NULL)";
        QTest::newRow("marks-in-quotes-stay") << "SELECT '?', \"a?\" FROM t WHERE b = ?" << QVariantList{QStringLiteral("it's")}
                                              << "SELECT '?', \"a?\" FROM t WHERE b = 'it''s'";
        // The doubled quote does not end the literal, so the first "?" is still part of the text
        // and only the last one takes a value.
        QTest::newRow("doubled-quote") << "SELECT 'a''?' , ?" << QVariantList{15.0} << "SELECT 'a''?' , '15'";
        QTest::newRow("negative-amount") << "SELECT 1-?" << QVariantList{-2.0} << "SELECT 1-'-2'";
        // One value that cannot be written sends the whole statement to be prepared, even though
        // the text beside it could have gone in.
        QTest::newRow("fraction") << "SELECT ?, ?" << QVariantList{QStringLiteral("x"), 2.5} << "";
        QTest::newRow("not-a-number") << "SELECT ?" << QVariantList{std::nan("")} << "";
        // Written out with all its digits, without an exponent.
        QTest::newRow("whole-amount") << "SELECT ?" << QVariantList{1e20} << "SELECT '100000000000000000000'";
        QTest::newRow("date") << "SELECT ?" << QVariantList{QDate(2026, 12, 14)} << "SELECT '2026-12-14'";
        QTest::newRow("no-marks") << "SELECT 1" << QVariantList{} << "SELECT 1";
        QTest::newRow("too-few-values") << "SELECT ?, ?" << QVariantList{1} << "";
        QTest::newRow("too-many-values") << "SELECT ?" << QVariantList{1, 2} << "";
        QTest::newRow("comment") << "SELECT ? -- ?" << QVariantList{1} << "";
        QTest::newRow("block-comment") << "SELECT /* ? */ ?" << QVariantList{1} << "";
        QTest::newRow("dollar") << "SELECT $1, ?" << QVariantList{1} << "";
        QTest::newRow("backslash") << "SELECT E'\\'', ?" << QVariantList{1} << "";
        QTest::newRow("open-quote") << "SELECT 'a, ?" << QVariantList{1} << "";
        // Putting the value here would give E'x', which PostgreSQL reads as an escape string and
        // not as the plain text 'x'.
        QTest::newRow("letter-before-mark") << "SELECT E?" << QVariantList{QStringLiteral("x")} << "";
    }
    void statementTextsTakeTheirValuesOnlyWhenSure()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, sent);
        // No result means that the statement has to be prepared. The expected text is the same for
        // both databases although their drivers differ.
        const std::optional<QString> text = inlinedStatement(sql, values, *conn_->database().driver());
        QCOMPARE(text.has_value(), !sent.isEmpty());
        if (text)
            QCOMPARE(*text, sent);
    }

    // An amount with a fraction into a whole-number column is rounded on the
    // statement's first run as on its later ones, as a prepared statement does.
    void fractionIntoWholeNumberColumnOnEveryRun()
    {
        const QString insert =
            conn_->dialect().expandNames(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Sub_Catagory_id}) VALUES (?, ?)"));
        // The same statement is run twice with 2.6, so the second row goes through the repeated
        // route. The stored values are compared with each other and not with 3, since the two
        // databases need not treat a fraction in a whole-number column alike.
        for (const auto& [barcode, amount] : {std::pair{"F1", 2.6}, std::pair{"F2", 2.6}})
            conn_->execWrite(insert, {QString::fromLatin1(barcode), amount}).finish();
        const QString read = conn_->dialect().expandNames(QStringLiteral("SELECT {Sub_Catagory_id} FROM {Stock} WHERE {Barcode} = ?"));
        QCOMPARE(conn_->scalar(read, {QStringLiteral("F1")}), conn_->scalar(read, {QStringLiteral("F2")}));
    }

    // A text wider than its column is cut by the store, the same on both.
    void storeCutsTextToColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("fits") << QStringLiteral("Tools") << QStringLiteral("Tools");
        QTest::newRow("exact") << QStringLiteral("0123456789") << QStringLiteral("0123456789");
        QTest::newRow("255-wide-copy") << QString(255, u'c') << QString(10, u'c');
        // The width counts characters, not bytes: the ten letters kept take 20 bytes in UTF-8.
        QTest::newRow("letters-beyond-ascii") << QStringLiteral("ÄÖÜäöüßÄÖÜ-x") << QStringLiteral("ÄÖÜäöüßÄÖÜ");
        // Each emoji is two UTF-16 units, so twelve have a QString length of 24. The ten that fit
        // have a length of 20; a cut at ten units would keep only five.
        QTest::newRow("astral-not-split") << QStringLiteral("😀").repeated(12) << QStringLiteral("😀").repeated(10);
    }
    void storeCutsTextToColumn()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Dataset ds(conn_.get(), QStringLiteral("Stock"));
        ds.setTableName(QStringLiteral("Stock"));
        ds.open();
        QCOMPARE(ds.field(QStringLiteral("Sub_Catagory_Name")).maxLength(), 10);
        QCOMPARE(ds.field(QStringLiteral("Arabic_Name")).maxLength(), 0);
        ds.insert();
        ds.field(QStringLiteral("Barcode")).setValue(QStringLiteral("B1"));
        ds.field(QStringLiteral("Sub_Catagory_Name")).setValue(text);
        QVERIFY(ds.post());
        // The field is checked as well as the table: after the store it must show the cut text, or
        // the user would go on seeing characters that were not saved.
        QCOMPARE(ds.field(QStringLiteral("Sub_Catagory_Name")).asString(), stored);
        QCOMPARE(conn_->scalar(conn_->dialect().expandNames(QStringLiteral("SELECT {Sub_Catagory_Name} FROM {Stock}")))
                     .toString(),
                 stored);
    }

    // Half of a character typed alone (a lone UTF-16 surrogate) is stored as
    // the field keeps it, so the row is found again at the next store.
    void loneSurrogateStoredAsKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QChar high(0xD83D), low(0xDE00), bad(QChar::ReplacementCharacter);
        QTest::newRow("high half at the end") << QStringLiteral("Tea") + high << QStringLiteral("Tea") + bad;
        QTest::newRow("low half first") << low + QStringLiteral("Tea") << bad + QStringLiteral("Tea");
        // In the wrong order the halves do not form a character, so each one is replaced by itself
        // and two replacement characters result.
        QTest::newRow("halves swapped") << QString(low) + high << QString(bad) + bad;
        QTest::newRow("whole character kept") << QStringLiteral("Tea ") + high + low << QStringLiteral("Tea ") + high + low;
    }
    void loneSurrogateStoredAsKept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Dataset ds(conn_.get(), QStringLiteral("Stock"));
        ds.setTableName(QStringLiteral("Stock"));
        ds.open();
        ds.insert();
        ds.field(QStringLiteral("Barcode")).setValue(QStringLiteral("B1"));
        ds.field(QStringLiteral("Arabic_Name")).setValue(typed);
        QVERIFY(ds.post());
        QCOMPARE(ds.field(QStringLiteral("Arabic_Name")).asString(), kept);
        const auto stored = [&] {
            return conn_->scalar(conn_->dialect().expandNames(QStringLiteral("SELECT {Arabic_Name} FROM {Stock}"))).toString();
        };
        QCOMPARE(stored(), kept);
        // The second store has to find the row written by the first. If the field still held the
        // lone half while the table held its replacement, a look-up by the old values would miss
        // the row.
        ds.edit();
        ds.field(QStringLiteral("Arabic_Name")).setValue(typed + QStringLiteral(" 2"));
        QVERIFY(ds.post());
        QCOMPARE(stored(), kept + QStringLiteral(" 2"));
    }

    // Text arriving in a number field: a number or a refusal, never 0.
    void numberFieldsTakeNumbersOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // An invalid variant means that the value must be refused with the given kind; a null one
        // of type double is valid and means that the field ends up empty. The kind is not looked
        // at for accepted values.
        QTest::addColumn<QVariant>("stored");  // invalid: refused
        QTest::addColumn<int>("kind");
        QTest::newRow("amount") << "Qty" << QVariant(QStringLiteral("12.5")) << QVariant(12.5) << 0;
        QTest::newRow("negative-whole") << "Sub_Catagory_id" << QVariant(QStringLiteral("-3")) << QVariant(-3LL) << 0;
        QTest::newRow("blank-is-no-value") << "Qty" << QVariant(QStringLiteral(" ")) << QVariant(QMetaType::fromType<double>()) << 0;
        QTest::newRow("letters") << "Qty" << QVariant(QStringLiteral("abc")) << QVariant() << int(DbFailure::General);
        QTest::newRow("comma-decimal") << "Qty" << QVariant(QStringLiteral("1,5")) << QVariant() << int(DbFailure::General);
        QTest::newRow("digits-then-letter") << "Qty" << QVariant(QStringLiteral("12x")) << QVariant() << int(DbFailure::General);
        QTest::newRow("decimal-in-whole") << "Sub_Catagory_id" << QVariant(QStringLiteral("2.5")) << QVariant() << int(DbFailure::General);
        QTest::newRow("twenty-digits-whole") << "Sub_Catagory_id" << QVariant(QStringLiteral("99999999999999999999"))
                                             << QVariant() << int(DbFailure::OutOfRange);
        // A double could hold this number roughly, yet it is refused: amounts have a range of
        // their own in the field.
        QTest::newRow("twenty-digits-amount") << "Qty" << QVariant(QStringLiteral("99999999999999999999"))
                                              << QVariant() << int(DbFailure::OutOfRange);
        // The range is checked for numbers too, not just for typed text: 1e20 is beyond the
        // largest 64-bit integer, about 9.22e18.
        QTest::newRow("huge-double-as-whole") << "Sub_Catagory_id" << QVariant(1e20) << QVariant() << int(DbFailure::OutOfRange);
        QTest::newRow("nul") << "Qty" << QVariant(QStringLiteral("1") + QChar(0)) << QVariant() << int(DbFailure::General);
    }
    void numberFieldsTakeNumbersOnly()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(int, kind);
        Dataset ds(conn_.get(), QStringLiteral("Stock"));
        ds.setTableName(QStringLiteral("Stock"));
        ds.open();
        ds.insert();
        // A known value to start from. After a refusal it must still be there, and for the blank
        // text it proves that the field was emptied and had not simply been empty all along.
        ds.field(field).setValue(7);
        if (!stored.isValid()) {
            try {
                ds.field(field).setValue(value);
                QFAIL("taken");
            } catch (const DbError& e) {
                QCOMPARE(int(e.kind()), kind);
            }
            QCOMPARE(ds.field(field).asDouble(), 7.0);  // the field keeps what it had
            return;
        }
        ds.field(field).setValue(value);
        QVERIFY(ds.post());
        QCOMPARE(ds.field(field).isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(ds.field(field).asDouble(), stored.toDouble());
    }

    // Incomplete is for text that is no number yet but can become one with the next key, such as
    // "-" or "12."; Refused is for text that no further typing can repair. For a whole number "1."
    // is therefore refused at once.
    void typedNumberVerdicts_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("verdict");
        using V = TypedInput::Verdict;
        QTest::newRow("empty") << false << QString() << int(V::Acceptable);
        QTest::newRow("minus-alone") << false << QStringLiteral("-") << int(V::Incomplete);
        QTest::newRow("point-last") << false << QStringLiteral("12.") << int(V::Incomplete);
        QTest::newRow("amount") << false << QStringLiteral("-12.50") << int(V::Acceptable);
        QTest::newRow("letter") << false << QStringLiteral("1a") << int(V::Refused);
        QTest::newRow("two-points") << false << QStringLiteral("1.2.3") << int(V::Refused);
        QTest::newRow("exponent") << false << QStringLiteral("1e5") << int(V::Refused);
        QTest::newRow("fifteen-digits") << false << QStringLiteral("999999999999999") << int(V::Acceptable);
        // Together with the row above this fixes the limit for amounts: fifteen digits before the
        // point are accepted, the next whole number is not.
        QTest::newRow("sixteen-digits") << false << QStringLiteral("1000000000000000") << int(V::Refused);
        QTest::newRow("whole-point") << true << QStringLiteral("1.") << int(V::Refused);
        // The largest signed 64-bit value; the next row is one higher and must be refused, not
        // wrap round to a negative number.
        QTest::newRow("whole-max") << true << QStringLiteral("9223372036854775807") << int(V::Acceptable);
        QTest::newRow("whole-beyond") << true << QStringLiteral("9223372036854775808") << int(V::Refused);
        QTest::newRow("nul") << true << QStringLiteral("1") + QChar(0) << int(V::Refused);
    }
    void typedNumberVerdicts()
    {
        QFETCH(bool, whole);
        QFETCH(QString, typed);
        QFETCH(int, verdict);
        QCOMPARE(int(TypedInput::checkNumber(whole ? FieldType::Integer : FieldType::Float, typed)), verdict);
    }
};

// The constructor needs the name of a backend, so QTEST_MAIN, which creates the test object
// without arguments, would not compile here.
STORVANE_TEST_MAIN_BACKENDS(TestInput)
#include "tst_input.moc"
