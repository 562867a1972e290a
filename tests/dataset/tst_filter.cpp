// The dataset filter language, run against a real in-memory SQLite table.

#include "catalog.h"
#include "dberror.h"
#include "dialect.h"
#include "filter.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Named connection shared by initTestCase, run and cleanupTestCase. The in-memory table exists
// only inside this connection, so a query sent through any other one would not find it.
const QString kConnection = QStringLiteral("tst_filter");

// A 10 kB text with every awkward character in it.
QString bigText()
{
    // The quotes, brackets, wildcards, comment dashes and placeholder sign come first, so a
    // literal that ends too early or leaks into the SQL shows up at once.
    QString s = QStringLiteral("BEGIN 'quoted' \"dq\" [br] #h# *st%ar _u \\ ? ; -- \n\t ع ");
    const QString chunk = QStringLiteral("0123456789abcdef");
    // The size is tested before each 16-character step, so the loop stops between 10240 and 10255
    // characters, and the closing " END" adds 4.
    while (s.size() < 10240)
        s += chunk;
    return s + QStringLiteral(" END");
}

// One definition feeds the CREATE TABLE, the column lookup of the filters and the type conversion
// of the inserted rows, so the three cannot drift apart.
TableDef fixtureTable()
{
    TableDef t;
    t.name = QStringLiteral("Stock_Item");
    t.key = QStringLiteral("Id");
    // The order is binding: initTestCase inserts without a column list and converts row[i] by the
    // type of column i. No name may hold a digit, because filters() treats any digit in the SQL as
    // a leaked literal.
    t.columns = {
        {QStringLiteral("Id"), FieldType::Integer, 0, true},
        {QStringLiteral("Arabic_Name"), FieldType::Text, 60, false},
        {QStringLiteral("Barcode"), FieldType::Text, 30, false},
        {QStringLiteral("Qty"), FieldType::Float, 0, false},
        {QStringLiteral("Menufacturer_Id"), FieldType::Integer, 0, false},
        {QStringLiteral("Send"), FieldType::Bool, 0, false},
        {QStringLiteral("Tran_Type"), FieldType::Text, 2, false},
        {QStringLiteral("Date"), FieldType::Date, 0, false},
        {QStringLiteral("Created"), FieldType::DateTime, 0, false},
        {QStringLiteral("Notes"), FieldType::Text, 0, false},
        {QStringLiteral("Photo"), FieldType::Blob, 0, false},
    };
    return t;
}

using Ids = QList<int>;

} // namespace

// Compiles filter strings into SQL conditions with bound parameters and checks both the condition
// and the rows it selects. Qt Test calls initTestCase once to build and fill the table, then the
// test slots, then cleanupTestCase. The filters cases go through compileFilter and then run(),
// which returns the matching ids; the other tests look only at the SQL, the parameters, the error
// message or the helper output. No test changes the rows, so the tests do not depend on each
// other's order.
class TestFilter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs a slot with its _data slot by name and calls filters() once for each row that
    // filters_data() adds. The same holds for badFilters.
    void filters_data();
    void filters();
    void badFilters_data();
    void badFilters();

    void emptyFilter();
    void parameters();
    void postgresSql();
    void filterText();
    void longChain();

private:
    FilterColumnResolver resolverFor(const Dialect& dialect) const;
    // Gives the matching ids in ascending order, or {-1} when the SQL cannot be prepared or
    // executed.
    Ids run(const SqlCondition& c);

    // resolverFor hands out the address of this member, so it must outlive every resolver.
    TableDef table_ = fixtureTable();
    std::unique_ptr<Dialect> sqlite_ = Dialect::create(Dialect::Kind::Sqlite);
};

// The returned function keeps plain pointers to table_ and to the dialect, so it must not be used
// after either is gone. Passing a temporary dialect would leave it dangling.
FilterColumnResolver TestFilter::resolverFor(const Dialect& dialect) const
{
    const TableDef* t = &table_;
    const Dialect* d = &dialect;
    return [t, d](const QString& name) -> std::optional<FilterColumn> {
        const ColumnDef* c = t->column(name);
        // An unknown name yields no column instead of an error here; badFilters expects
        // compileFilter to turn that into a FilterError, as for "nosuch = 1".
        if (!c)
            return std::nullopt;
        // The quoted name comes from the table definition, not from the filter, so text typed as a
        // column name never reaches the SQL by this route.
        return FilterColumn{d->quote(c->name), c->type};
    };
}

void TestFilter::initTestCase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    // A failed check in initTestCase makes Qt Test skip the test slots, so a missing driver gives
    // one clear error instead of hundreds.
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));

    QSqlQuery q(db);
    QVERIFY2(q.exec(sqlite_->createTableSql(table_)), qPrintable(q.lastError().text()));

    // A QVariant without a value stands for NULL in the rows below.
    const QVariant null;
    auto d = [](int y, int m, int day) { return QVariant(QDate(y, m, day)); };
    auto dt = [](int y, int m, int day, int h, int min, int s) {
        return QVariant(QDateTime(QDate(y, m, day), QTime(h, min, s)));
    };
    // The rows are picked so that a wrong rule changes the result. Row 5 is null in the text, Qty
    // and Send columns, which shows how each operator treats null; row 4 has no Menufacturer_Id
    // and no dates. "AXB" in row 6 would match a_b if the underscore were a wildcard, and its "si"
    // tests letter case against the "SI" of rows 1 and 3. Changing a value means checking every
    // expected list again.
    const QList<QVariantList> rows = {
        {1, QStringLiteral("Apple Juice"), QStringLiteral("AB'C"), 5.0, 3, true, QStringLiteral("SI"),
         d(2026, 1, 31), dt(2026, 1, 31, 10, 30, 0), QStringLiteral("it's *starred*"), QByteArray("x")},
        {2, QStringLiteral("apple pie"), QStringLiteral("50%OFF"), 0.0, 3, false, QStringLiteral("SR"),
         d(2026, 2, 28), dt(2026, 2, 28, 8, 0, 0), QStringLiteral("100% sure"), null},
        {3, QStringLiteral("Banana"), QStringLiteral("A_B"), -2.5, 7, true, QStringLiteral("SI"),
         d(2026, 12, 31), dt(2026, 12, 31, 10, 30, 0), QStringLiteral("under_score"), null},
        {4, QStringLiteral("Star*Fruit"), QStringLiteral("C:\\path"), 12.75, null, false,
         QStringLiteral("PI"), null, null, QStringLiteral("back\\slash"), null},
        {5, null, null, null, 5, null, null, d(2025, 6, 15), dt(2025, 6, 15, 23, 59, 59), null, null},
        {6, QStringLiteral("شاي أخضر"), QStringLiteral("AXB"), 1.0, 3, true, QStringLiteral("si"),
         d(2026, 1, 1), dt(2026, 1, 1, 0, 0, 0), bigText(), null},
    };
    QStringList marks;
    for (qsizetype i = 0; i < table_.columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(sqlite_->quote(table_.name), marks.join(QStringLiteral(", ")));
    for (const QVariantList& row : rows) {
        QVERIFY(q.prepare(insert));
        // Each row must have exactly as many values as there are columns, or the bound values no
        // longer fit the placeholders.
        for (qsizetype i = 0; i < row.size(); ++i)
            q.addBindValue(sqlite_->toDatabase(table_.columns[i].type, row[i]));
        // q is reused for the next row, so its error text has to be read here, before the next
        // prepare.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

void TestFilter::cleanupTestCase()
{
    // The handle is a temporary that dies at the end of this statement. Keeping it in a variable
    // would leave the connection in use when removeDatabase runs, and Qt would warn about it.
    QSqlDatabase::database(kConnection).close();
    QSqlDatabase::removeDatabase(kConnection);
}

Ids TestFilter::run(const SqlCondition& c)
{
    QSqlQuery q(QSqlDatabase::database(kConnection));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(sqlite_->quote(QStringLiteral("Id")),
                                                         sqlite_->quote(table_.name));
    // An empty condition means no filter, and a bare WHERE would be a syntax error.
    if (!c.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + c.sql;
    // Sorts by the Id column, since SQL promises no order of its own and the expected lists are
    // compared element by element.
    sql += QStringLiteral(" ORDER BY 1");
    if (!q.prepare(sql)) {
        qWarning() << "prepare failed:" << q.lastError().text() << sql.left(500);
        // No row has the id -1, so a failed statement can never pass for an empty result; a case
        // that expects no rows still fails.
        return {-1};
    }
    // The placeholders are positional, so params must be in the order in which the question marks
    // stand in the SQL.
    for (const QVariant& p : c.params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning() << "exec failed:" << q.lastError().text() << sql.left(500);
        return {-1};
    }
    Ids ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

void TestFilter::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Ids>("expected");

    const Ids all = {1, 2, 3, 4, 5, 6};
    const QString big = bigText();

    // Like and contains.
    QTest::newRow("like two blanks") << "[Arabic_Name]  like '*apple*'" << Ids{1, 2};
    // Both * and % are wildcards in the filter language, and like ignores letter case.
    QTest::newRow("like percent, upper case") << "[Arabic_Name]  like 'APPLE%'" << Ids{1, 2};
    QTest::newRow("like whole") << "Arabic_Name like 'banana'" << Ids{3};
    QTest::newRow("like ? is literal") << "Arabic_Name like 'ban?na'" << Ids{};
    QTest::newRow("like _ is literal") << "Arabic_Name like 'b_nana'" << Ids{};
    QTest::newRow("like _ matches _") << "Barcode like 'a_b'" << Ids{3};
    // All three characters are wildcards here, so every row with a barcode matches; row 5 is null
    // and drops out.
    QTest::newRow("like % wildcard") << "Barcode like '*%*'" << Ids{1, 2, 3, 4, 6};
    // After C++ unescaping the filter reads '*\%*': the backslash makes the percent sign literal,
    // so only "50%OFF" is left.
    QTest::newRow("like escaped %") << "Barcode like '*\\%*'" << Ids{2};
    QTest::newRow("like escaped *") << "Arabic_Name like '*\\**'" << Ids{4};
    // A backslash before an ordinary character stands for itself, so this case and the doubled
    // form below it find the same row.
    QTest::newRow("like lone backslash") << "Barcode like 'C:\\path'" << Ids{4};
    QTest::newRow("like escaped backslash") << "Barcode like 'C:\\\\path'" << Ids{4};
    QTest::newRow("like date column") << "Date like '2026-12*'" << Ids{3};
    // Negated conditions let null through, unlike plain SQL, so row 5 is in the result.
    QTest::newRow("not like passes null") << "Arabic_Name not like '*apple*'" << Ids{3, 4, 5, 6};
    QTest::newRow("and like") << "Menufacturer_Id = 3 and [Barcode]  like '*X*'" << Ids{6};
    QTest::newRow("contains %") << FilterText::contains("Barcode", "%") << Ids{2};
    QTest::newRow("contains _") << FilterText::contains("Barcode", "_") << Ids{3};
    QTest::newRow("contains *") << FilterText::contains("Arabic_Name", "*") << Ids{4};
    QTest::newRow("contains quote") << FilterText::contains("Barcode", "'") << Ids{1};
    QTest::newRow("contains b'c") << FilterText::contains("Barcode", "b'c") << Ids{1};
    QTest::newRow("contains backslash") << FilterText::contains("Barcode", "\\") << Ids{4};
    QTest::newRow("contains :\\pa") << FilterText::contains("Barcode", ":\\pa") << Ids{4};
    QTest::newRow("contains bracketed field") << FilterText::contains("[barcode]", "ab'") << Ids{1};
    // An empty search text leaves only wildcards, which match any barcode but not null.
    QTest::newRow("contains nothing") << FilterText::contains("Barcode", "") << Ids{1, 2, 3, 4, 6};
    QTest::newRow("contains %O") << FilterText::contains("Barcode", "0%o") << Ids{2};
    QTest::newRow("contains arabic") << FilterText::contains("Arabic_Name", "أخضر") << Ids{6};
    // The slice starts inside "BEGIN" and so still holds every awkward character, each of which
    // must survive quoting and escaping.
    QTest::newRow("contains 9 kB") << FilterText::contains("Notes", big.mid(3, 9000)) << Ids{6};

    // Numbers.
    QTest::newRow("int =") << "Menufacturer_Id = 3" << Ids{1, 2, 6};
    QTest::newRow("int = lower, no blanks") << "menufacturer_id=3" << Ids{1, 2, 6};
    QTest::newRow("int = text") << "MENUFACTURER_ID = '3'" << Ids{1, 2, 6};
    QTest::newRow("int <> passes null") << "Menufacturer_Id <> 3" << Ids{3, 4, 5};
    QTest::newRow("int <>3") << "Menufacturer_Id <>3" << Ids{3, 4, 5};
    // The value must not be rounded: as 3 it would match rows 1, 2 and 6.
    QTest::newRow("int = decimal") << "Menufacturer_Id = 2.5" << Ids{};
    // Cut down to 3, the limit would match nothing, because the smallest Menufacturer_Id is 3.
    QTest::newRow("int < decimal") << "Menufacturer_Id < 3.5" << Ids{1, 2, 6};
    QTest::newRow("int > negative") << "Menufacturer_Id > -1" << Ids{1, 2, 3, 5, 6};
    QTest::newRow("float <> 0") << "Qty <> 0" << Ids{1, 3, 4, 5, 6};
    QTest::newRow("QTY <>0") << "QTY <>0" << Ids{1, 3, 4, 5, 6};
    QTest::newRow("!=") << "qty != 0" << Ids{1, 3, 4, 5, 6};
    QTest::newRow("float >") << "qty > 0" << Ids{1, 4, 6};
    QTest::newRow("float no blanks") << "qty>0" << Ids{1, 4, 6};
    QTest::newRow("float odd blanks") << "qty\t>\n0" << Ids{1, 4, 6};
    QTest::newRow("float >=") << "qty >= 1" << Ids{1, 4, 6};
    QTest::newRow("float <") << "qty < 0" << Ids{3};
    QTest::newRow("float = negative") << "qty = -2.5" << Ids{3};
    QTest::newRow("float <= negative") << "qty <= -2.5" << Ids{3};
    QTest::newRow("float = decimal") << "qty = 12.75" << Ids{4};
    QTest::newRow("float = text decimal") << "qty = '12.75'" << Ids{4};
    QTest::newRow("float > .5") << "qty > .5" << Ids{1, 4, 6};
    QTest::newRow("float exponent") << "qty = 5e0" << Ids{1};
    QTest::newRow("qty and menufacturer") << "qty <> 0 and menufacturer_id = 3" << Ids{1, 6};
    QTest::newRow("double blank and") << "qty > 0 and  menufacturer_id > 0" << Ids{1, 6};

    // Text.
    QTest::newRow("text AND") << "Tran_Type = 'SI' AND menufacturer_id = 3" << Ids{1, 6};
    QTest::newRow("text case") << "tran_type = 'si'" << Ids{1, 3, 6};
    QTest::newRow("text <> passes null") << "Tran_Type <> 'SI'" << Ids{2, 4, 5};
    // Double quotes enclose text, not a column name as in standard SQL.
    QTest::newRow("text double quotes") << "Tran_Type = \"SR\"" << Ids{2};
    QTest::newRow("text doubled quote") << "barcode = 'AB''C'" << Ids{1};
    QTest::newRow("text doubled quote, case") << "barcode = 'ab''c'" << Ids{1};
    QTest::newRow("text doubled in double quotes") << "barcode = \"AB'C\"" << Ids{1};
    QTest::newRow("text >") << "Tran_Type > 'PZ'" << Ids{1, 2, 3, 6};
    QTest::newRow("text = no wildcard _") << "Barcode = 'A_B'" << Ids{3};
    QTest::newRow("text = no wildcard %") << "Barcode = '50%OFF'" << Ids{2};
    QTest::newRow("text arabic") << "Arabic_Name = 'شاي أخضر'" << Ids{6};
    // Null is not equal to empty text, so row 5 stays out.
    QTest::newRow("text empty") << "Arabic_Name = ''" << Ids{};
    QTest::newRow("text = number") << "Tran_Type = 5" << Ids{};
    QTest::newRow("text 10 kB =") << "Notes = " + FilterText::quoted(big) << Ids{6};
    QTest::newRow("text 10 kB <>") << "Notes <> " + FilterText::quoted(big) << Ids{1, 2, 3, 4, 5};

    // Null.
    QTest::newRow("is null") << "Arabic_Name is null" << Ids{5};
    QTest::newRow("IS NOT NULL") << "Arabic_Name IS NOT NULL" << Ids{1, 2, 3, 4, 6};
    QTest::newRow("date is null") << "Date is null" << Ids{4};
    // Equality with null is read as IS NULL; in plain SQL this comparison would never be true.
    QTest::newRow("= null") << "Menufacturer_Id = null" << Ids{4};
    QTest::newRow("<> NULL") << "Menufacturer_Id <> NULL" << Ids{1, 2, 3, 5, 6};
    QTest::newRow("bool is null") << "Send Is Null" << Ids{5};

    // Booleans.
    QTest::newRow("Send=0") << "Send=0" << Ids{2, 4};
    QTest::newRow("bool = 1") << "Send = 1" << Ids{1, 3, 6};
    QTest::newRow("bool = true") << "send = true" << Ids{1, 3, 6};
    QTest::newRow("bool = FALSE") << "Send = FALSE" << Ids{2, 4};
    // -1 counts as true like 1, while badFilters expects 2 to be refused.
    QTest::newRow("bool = -1") << "Send = -1" << Ids{1, 3, 6};
    QTest::newRow("bool = 'true'") << "Send = 'true'" << Ids{1, 3, 6};
    QTest::newRow("bool <> 1") << "Send <> 1" << Ids{2, 4, 5};
    QTest::newRow("bool <> false") << "Send <> false" << Ids{1, 3, 5, 6};
    QTest::newRow("number AND bool") << "Menufacturer_Id = 3 AND Send=0" << Ids{2};
    QTest::newRow("bool and number") << "Send =1 and Menufacturer_Id =7" << Ids{3};

    // Dates.
    QTest::newRow("date =") << "Date = #2026-12-31#" << Ids{3};
    QTest::newRow("date range") << "Date >= #2026-01-31# and date <= '2026-02-28'" << Ids{1, 2};
    QTest::newRow("date < text") << "Date < '2026-01-31'" << Ids{5, 6};
    QTest::newRow("date >") << "Date > #2026-02-01#" << Ids{2, 3};
    QTest::newRow("date <> passes null") << "Date <> #2026-12-31#" << Ids{1, 2, 4, 5, 6};
    // A Date column compares the day alone, so the time part of the text is dropped.
    QTest::newRow("date = text with time") << "Date = '2026-12-31 10:30:00'" << Ids{3};
    QTest::newRow("bracketed Date") << "[Date] = # 2026-12-31 #" << Ids{3};
    QTest::newRow("helper date") << "Date = " + FilterText::date(QDate(2026, 2, 28)) << Ids{2};
    QTest::newRow("datetime =") << "Created = #2026-12-31 10:30:00#" << Ids{3};
    QTest::newRow("datetime >= date") << "Created >= #2026-12-31#" << Ids{3};
    // Missing seconds count as zero, so the limit is exactly the value of row 1, and < leaves that
    // row out.
    QTest::newRow("datetime < text") << "Created < '2026-01-31 10:30'" << Ids{5, 6};
    // A date without a time means midnight on a DateTime column; row 6 was created at 00:00:00.
    QTest::newRow("datetime = midnight") << "Created = #2026-01-01#" << Ids{6};
    QTest::newRow("datetime > T") << "Created > '2026-02-28T07:59:59'" << Ids{2, 3};

    // Combinations, case, parentheses.
    QTest::newRow("parentheses") << "(Tran_Type = 'SI' or Tran_Type = 'SR') and qty > 0" << Ids{1, 6};
    // If OR bound tighter, row 3 with its quantity of -2.5 would drop out, as it does in the
    // parenthesised case above.
    QTest::newRow("and before or") << "Tran_Type = 'SI' or Tran_Type = 'SR' and qty > 0" << Ids{1, 3, 6};
    // Row 5 has no quantity, so qty > 0 is unknown there. It must count as false before NOT is
    // applied, or SQL would drop the row.
    QTest::newRow("not ()") << "not (qty > 0)" << Ids{2, 3, 5};
    QTest::newRow("NOT cond") << "NOT Send = 1" << Ids{2, 4, 5};
    QTest::newRow("not like") << "not Arabic_Name like '*apple*'" << Ids{3, 4, 5, 6};
    QTest::newRow("not (or)") << "not (qty > 0 or Send = 1)" << Ids{2, 5};
    // The second NOT takes row 5 out again, which shows that the two negations cancel even for
    // null.
    QTest::newRow("not not") << "not not qty > 0" << Ids{1, 4, 6};
    QTest::newRow("double parentheses") << "((qty > 0))" << Ids{1, 4, 6};
    QTest::newRow("or is null") << "qty > 0 OR Date IS NULL" << Ids{1, 4, 6};
    QTest::newRow("mixed case") << "[qty] > 0 aNd [MENUFACTURER_ID] = 3" << Ids{1, 6};
    QTest::newRow("mixed like") << "Arabic_Name Like '*APPLE*' Or Barcode LIKE 'a_b'" << Ids{1, 2, 3};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("blank") << "  \t " << all;
}

void TestFilter::filters()
{
    QFETCH(QString, filter);
    QFETCH(Ids, expected);

    SqlCondition c;
    try {
        c = compileFilter(filter, resolverFor(*sqlite_), *sqlite_);
    } catch (const FilterError& e) {
        // QFAIL leaves the function, so run() never sees the empty condition, which would select
        // all rows.
        QFAIL(qPrintable(e.message().left(300)));
    }
    QCOMPARE(run(c), expected);

    // Parameters only: no literal reaches the SQL text.
    QString sql = c.sql;
    // The ESCAPE clause is the one quoted literal the SQL may hold, so it is taken out before the
    // search for stray quotes.
    sql.remove(QStringLiteral("ESCAPE '\\'"));
    QVERIFY2(!sql.contains(u'\''), qPrintable(c.sql));
    // Double quotes as such are allowed, since they may enclose column names; this looks for the
    // text "SR" of the double-quoted case.
    QVERIFY2(!sql.contains(u'"' + QStringLiteral("SR")), qPrintable(c.sql));
    QVERIFY2(!sql.contains(u'#'), qPrintable(c.sql));
    // The fixture's column names hold no digits, so a digit can only come from a value that was
    // written into the SQL.
    for (const QChar ch : sql)
        QVERIFY2(!ch.isDigit(), qPrintable(c.sql));
    // Holds for the 10 kB cases too, because their text travels as a parameter.
    QVERIFY2(sql.size() < 1000, qPrintable(c.sql.left(200)));
    QCOMPARE(c.sql.count(u'?'), c.params.size());
}

void TestFilter::badFilters_data()
{
    QTest::addColumn<QString>("filter");

    // The list covers broken syntax, unknown columns, values that do not fit the column type and
    // columns that cannot be filtered, such as Photo. The filters with 1000 parentheses or 1000
    // NOTs are well formed apart from their depth, so it is the nesting that must be refused.
    const QStringList bad = {
        "qty >", "qty", "qty =", "(qty = 1", "qty = 1)", "((qty = 1)", "Arabic_Name = 'abc",
        "Arabic_Name = \"abc", "[qty = 1", "[] = 1", "qty = 1 and", "and qty = 1", "qty = = 1",
        "qty 1", "qty = 1 junk", "qty like", "qty is", "qty is not", "qty is 5", "qty = 5abc",
        "qty not 5", "nosuch = 1", "[No Such] = 1", "nosuch is null", "nosuch like '*a*'",
        "qty = 'abc'", "qty = ''", "Menufacturer_Id = true", "Date = #2026-02-30#",
        "Date = 'not a date'", "Date = 5", "Created = #31/12/2026#", "Date = #2026-12-31",
        "Send = 2", "Send = 'maybe'", "Send = #2026-01-01#", "Photo = 'x'", "Photo like '*x*'",
        "qty > null", "'abc' = Arabic_Name", "5 = qty", "qty = --1", "qty = -'1'", "not",
        "qty = 1 or", "Arabic_Name like 5", "Arabic_Name = true", "qty @ 1", "qty ! 1",
        "qty = 1;drop table x", "and = 1", "null is null", "qty = 1 = 2", "()", "qty = 1 ()",
        "qty = (1)", "qty = 1 and or qty = 2", QString(1000, u'(') + "qty = 1" + QString(1000, u')'),
        QStringLiteral("not ").repeated(1000) + "qty = 1",
        "Notes = '" + bigText(),
    };
    // The name is cut to 40 characters to keep the log readable; the test still gets the whole
    // filter.
    for (const QString& f : bad)
        QTest::newRow(qPrintable(f.left(40))) << f;
}

void TestFilter::badFilters()
{
    QFETCH(QString, filter);
    try {
        const SqlCondition c = compileFilter(filter, resolverFor(*sqlite_), *sqlite_);
        // Reached only when compileFilter accepts the filter. Any exception other than FilterError
        // is not caught below and fails the test as well.
        QFAIL(qPrintable(QStringLiteral("no FilterError; SQL: ") + c.sql.left(200)));
    } catch (const FilterError& e) {
        // The message must quote the start of the filter, so that the user can tell which one is
        // wrong.
        QVERIFY2(e.message().startsWith(QStringLiteral("Invalid filter \"") + filter.left(100)),
                 qPrintable(e.message().left(300)));
        // Even the filter of more than 10 kB may not be copied whole into the message.
        QVERIFY2(e.message().size() < 600, qPrintable(e.message().left(300)));
    }
}

void TestFilter::emptyFilter()
{
    const SqlCondition c = compileFilter(QString(), resolverFor(*sqlite_), *sqlite_);
    QVERIFY(c.sql.isEmpty());
    QVERIFY(c.params.isEmpty());
    // The resolver is not needed for an empty filter.
    QVERIFY(compileFilter(QStringLiteral(" "), FilterColumnResolver(), *sqlite_).sql.isEmpty());
}

void TestFilter::parameters()
{
    const FilterColumnResolver r = resolverFor(*sqlite_);

    SqlCondition c = compileFilter(FilterText::contains("Barcode", "50%_\\*?"), r, *sqlite_);
    // The search text 50%_\*? becomes %50\%\_\\*?% here. Percent, underscore and backslash are
    // escaped for SQL LIKE, while * and ? have no meaning there and stay bare.
    QCOMPARE(c.params, QVariantList{QStringLiteral("%50\\%\\_\\\\*?%")});

    c = compileFilter(QStringLiteral("Barcode like '*a%b\\*c\\%d\\\\e\\f_'"), r, *sqlite_);
    // Wildcards * and % both turn into %, an escaped \* becomes a bare *, and the lone backslash
    // before f is doubled, because SQL would otherwise read it as an escape.
    QCOMPARE(c.params, QVariantList{QStringLiteral("%a%b*c\\%d\\\\e\\\\f\\_")});

    c = compileFilter(QStringLiteral("Date = '2026-12-31' and Send = true and qty = '5' and "
                                     "Menufacturer_Id = 3 and Created = #2026-12-31 10:30#"),
                      r, *sqlite_);
    // The values arrive in the order of the conditions, each converted to the type of its column:
    // '5' becomes a double for qty, and true becomes 1. SQLite gets dates as ISO text, with the
    // seconds filled in for Created.
    QCOMPARE(c.params.size(), 5);
    QCOMPARE(c.params[0], QVariant(QStringLiteral("2026-12-31")));
    QCOMPARE(c.params[1], QVariant(1));
    QCOMPARE(c.params[2].typeId(), QMetaType::Double);
    QCOMPARE(c.params[2].toDouble(), 5.0);
    QCOMPARE(c.params[3].typeId(), QMetaType::LongLong);
    QCOMPARE(c.params[4], QVariant(QStringLiteral("2026-12-31 10:30:00")));

    // <> lets null rows through; = does not.
    c = compileFilter(QStringLiteral("qty <> 1"), r, *sqlite_);
    QVERIFY2(c.sql.contains(QStringLiteral("IS NULL")), qPrintable(c.sql));
    c = compileFilter(QStringLiteral("qty = 1"), r, *sqlite_);
    QVERIFY2(!c.sql.contains(QStringLiteral("NULL")), qPrintable(c.sql));

    // A top-level OR comes back parenthesised, so that it can be ANDed safely.
    c = compileFilter(QStringLiteral("qty = 1 or qty = 2"), r, *sqlite_);
    QVERIFY2(c.sql.startsWith(u'(') && c.sql.endsWith(u')'), qPrintable(c.sql));
}

void TestFilter::postgresSql()
{
    // No server here: only the SQL and the bound types (the lead runs it for real).
    const std::unique_ptr<Dialect> pg = Dialect::create(Dialect::Kind::Postgres);
    const FilterColumnResolver r = resolverFor(*pg);
    const SqlCondition c = compileFilter(
        QStringLiteral("[arabic_name] like '*a*' and Tran_Type <> 'si' and Date = '2026-12-31' and "
                       "Send = 1 and Created > #2026-01-01# and qty like '1*'"),
        r, *pg);
    // PostgreSQL's LIKE respects letter case, so both sides are folded with lower(). The quoted
    // names are lower case although the table definition spells them otherwise.
    QVERIFY2(c.sql.contains(QStringLiteral("lower(\"arabic_name\") LIKE lower(CAST(? AS TEXT))")), qPrintable(c.sql));
    QVERIFY2(c.sql.contains(QStringLiteral("lower(\"tran_type\") <> lower(CAST(? AS TEXT))")), qPrintable(c.sql));
    QVERIFY2(c.sql.contains(QStringLiteral("\"tran_type\" IS NULL")), qPrintable(c.sql));
    // A pattern no letter case touches is matched unfolded, and folded
    // beside it only where a search index would serve the folded match.
    QVERIFY2(c.sql.contains(QStringLiteral("CAST(\"qty\" AS TEXT) LIKE CAST(? AS TEXT) ESCAPE")), qPrintable(c.sql));
    QVERIFY2(!c.sql.contains(QStringLiteral("lower(CAST(\"qty\"")), qPrintable(c.sql));
    QCOMPARE(c.params.size(), 6);
    // Dates and booleans are bound here as native types, where the SQLite dialect gets text and 1.
    QCOMPARE(c.params[2].typeId(), QMetaType::QDate);
    QCOMPARE(c.params[2].toDate(), QDate(2026, 12, 31));
    QCOMPARE(c.params[3], QVariant(true));
    QCOMPARE(c.params[4].typeId(), QMetaType::QDateTime);
    QCOMPARE(c.params[5], QVariant(QStringLiteral("1%")));

    // Wraps the plain resolver and marks each column it finds as indexed; unknown names still give
    // no column.
    const FilterColumnResolver indexed = [r](const QString& name) {
        std::optional<FilterColumn> column = r(name);
        if (column)
            column->indexed = true;
        return column;
    };
    const SqlCondition both = compileFilter(QStringLiteral("qty like '1*'"), indexed, *pg);
    QCOMPARE(both.sql, QStringLiteral("(CAST(\"qty\" AS TEXT) LIKE CAST(? AS TEXT) ESCAPE '\\' AND "
                                      "lower(CAST(\"qty\" AS TEXT)) LIKE lower(CAST(? AS TEXT)) ESCAPE '\\')"));
    // The pattern appears in both halves of the condition, so it has to be bound twice.
    QCOMPARE(both.params, QVariantList({QStringLiteral("1%"), QStringLiteral("1%")}));
}

void TestFilter::filterText()
{
    QCOMPARE(FilterText::quoted(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    QCOMPARE(FilterText::quoted(QString()), QStringLiteral("''"));
    QCOMPARE(FilterText::date(QDate(2026, 12, 31)), QStringLiteral("#2026-12-31#"));
    QCOMPARE(FilterText::date(QDate(2026, 1, 5)), QStringLiteral("#2026-01-05#"));
    // An invalid date gives the word null, so "Date = " followed by it still compiles and finds
    // the rows without a date.
    QCOMPARE(FilterText::date(QDate()), QStringLiteral("null"));
    // The wildcards and the backslash get a backslash and the quote is doubled: a*b%c\d'e becomes
    // a\*b\%c\\d''e between two stars. An underscore would need nothing, as it is literal in the
    // filter language.
    QCOMPARE(FilterText::contains(QStringLiteral("Barcode"), QStringLiteral("a*b%c\\d'e")),
             QStringLiteral("[Barcode]  like '*a\\*b\\%c\\\\d''e*'"));
    // A name that already has brackets must not get a second pair.
    QCOMPARE(FilterText::contains(QStringLiteral("[Barcode]"), QStringLiteral("x")),
             QStringLiteral("[Barcode]  like '*x*'"));
}

void TestFilter::longChain()
{
    // A long filter must not make a deep tree (no stack overflow).
    const QString f = QStringLiteral("qty = 1") + QStringLiteral(" or QTY = 2").repeated(20000);
    const SqlCondition c = compileFilter(f, resolverFor(*sqlite_), *sqlite_);
    // One value for each condition; the result is only compiled, not run.
    QCOMPARE(c.params.size(), 20001);
    QCOMPARE(c.sql.count(u'?'), 20001);
}

// Creates a QCoreApplication without a GUI, so the test needs no display. The .moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
