// The local database file fails under a posting: it turns read-only, its disk
// fills up, it is damaged or removed while the program has it open.
#include "connection.h"
#include "dbfailure.h"
#include "salesfixture.h"
#include "salesposting.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class TestFileFaults : public SalesBookTest {
    Q_OBJECT
public:
    TestFileFaults() : SalesBookTest(QStringLiteral("sqlite")) {}

private:
    QString file() const { return f_->database().params().database; }

    // What a second program sees in a database file.
    static QVariant ask(const QString& path, const QString& sql)
    {
        // Stays an invalid QVariant when the file can't be opened or the query fails or returns no
        // row.
        QVariant answer;
        {
            // The inner block destroys the query and the database handle before removeDatabase,
            // which needs the connection to be out of use. Removing it also frees the name "other"
            // for the next call.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            if (other.open()) {
                QSqlQuery q(other);
                if (q.exec(sql) && q.next())
                    answer = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return answer;
    }

    // Fills the journal table until the file may grow no more: the posting's
    // own journal rows then find no room.
    void fillTheDisk()
    {
        db().exec(QStringLiteral("PRAGMA max_page_count = 1")).finish();  // no smaller than the file is now
        const QString pad(200, QLatin1Char('x'));
        try {
            // Inserts can still succeed while pages inside the file have room, hence the loop. Its
            // bound of 10000 rows, about 2 MB of padding, ends the test with a failure if the
            // limit doesn't take effect.
            for (int i = 0; i < 10000; ++i)
                f_->exec(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {Description}) VALUES (0, ?)"), {pad});
            QFAIL("the file kept growing");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbFailure::DiskFull);
        }
    }

    // Garbage over the journal table's first page, seen by this connection
    // once another program has written (which makes it read pages again).
    void damage()
    {
        const qint64 page = db().scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        // The name is compared in lower case so that the spelling used when the table was created
        // doesn't matter.
        const qint64 root =
            db().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE lower(name) = 'transection'")).toLongLong();
        // Moves pages still in the write-ahead log into the main file and empties the log; a newer
        // copy of the page there would otherwise hide the garbage.
        db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).finish();
        QFile f(file());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1: with pages of 4096 bytes, root page 5 starts at byte 4 *
        // 4096 = 16384.
        QVERIFY(f.seek((root - 1) * page));
        f.write(QByteArray(int(page), '\x5a'));
        // Closing flushes the garbage to the file before the second connection writes to it.
        f.close();
        ask(file(), QStringLiteral("PRAGMA user_version = 7"));
    }

private slots:
    void init()
    {
        setUpBooks();
        // The item that the test's invoice line names by barcode. Its quantity of 10 is looked for
        // again in the recovered copy.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("A1")},
                                               {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM A1")},
                                               {QStringLiteral("Sub_Catagory_id"), 77},
                                               {QStringLiteral("Unit_Prince"), 60.0},
                                               {QStringLiteral("VAT"), 5},
                                               {QStringLiteral("Sales_Price"), 150.0},
                                               {QStringLiteral("Unit_Id"), 4},
                                               {QStringLiteral("Qty"), 10.0}});
    }
    void cleanup() { f_.reset(); }

    // The posting fails whole with a message that names the file, the cause
    // and what to do; what was stored before is kept.
    void postingOnAFailingFile_data()
    {
        QTest::addColumn<QString>("fault");
        // A DbFailure as a number, or -1 where the posting is expected to succeed.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("intactAfter");
        // The control case: the same books and invoice post without a fault, so the failures in
        // the other rows come from the fault.
        QTest::newRow("sound-file") << "none" << -1 << true;
        QTest::newRow("read-only") << "read-only" << int(DbFailure::ReadOnly) << true;
        QTest::newRow("disk-full") << "disk-full" << int(DbFailure::DiskFull) << true;
        QTest::newRow("damaged-while-open") << "damaged" << int(DbFailure::Damaged) << false;
        QTest::newRow("removed-while-open") << "removed" << int(DbFailure::FileMoved) << true;
    }

    void postingOnAFailingFile()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(bool, intactAfter);

        const qint64 invoice = enter(Inv{.lines = {Ln{.barcode = QStringLiteral("A1")}}});
        const QStringList tables{QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                                 QStringLiteral("Transection"), headerTable(false), lineTable(false)};
        // The connection itself refuses writes from here on, while the file's permissions stay
        // unchanged.
        if (fault == u"read-only")
            db().exec(QStringLiteral("PRAGMA query_only = ON")).finish();
        else if (fault == u"disk-full")
            fillTheDisk();
        // Taken after the disk is filled, because the filler rows stay in the journal table and
        // belong to the expected state. The damaged case is never compared, so it needs no
        // snapshot.
        const QStringList before = fault == u"damaged" ? QStringList() : snapshot(tables);
        if (fault == u"damaged")
            damage();
        else if (fault == u"removed")
            QVERIFY(QFile::remove(file()));
        // Leaves only the posting's own messages to be counted below.
        prompter().clear();

        if (kind < 0) {
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter()).post(invoice), SalesPostResult::Posted);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Error), QStringList());
            return;
        }
        QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter()).post(invoice), SalesPostResult::Failed);

        const QStringList errors = prompter().texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // Built from the failure kind and the path, so a fault recognised as the wrong kind shows
        // up as a different text.
        QString expected = DbFailures::fileMessage(DbFailure(kind), file());
        if (fault == u"removed")
            expected += QStringLiteral(" Everything stored until now was saved as %1: it can take the file's place.")
                            .arg(DbFailures::where(file() + QStringLiteral(".recovered")));
        QCOMPARE(errors.first(), expected);
        // Checks the quoted file name separately, as the expected text comes from the program's
        // own helper.
        QVERIFY(errors.first().contains(QStringLiteral("\"%1\"").arg(QFileInfo(file()).fileName())));

        // Lifts the write ban again before the remaining checks and the cleanup.
        if (fault == u"read-only")
            db().exec(QStringLiteral("PRAGMA query_only = OFF")).finish();
        if (fault == u"removed") {
            // The copy holds the invoice, not posted, and nothing of a posting.
            const QString copy = file() + QStringLiteral(".recovered");
            // Comes first because it proves that the copy opens and can be queried; an invalid
            // answer would also pass as 0 in the Save1 check below.
            QCOMPARE(ask(copy, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            // Neither the group nor other users may read the copy, so the masked permissions must
            // be empty.
            QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
            // Save1 may be NULL on an invoice that was never posted, which counts as 0 here. Names
            // are written plainly because ask sends the SQL without expanding braces.
            QCOMPARE(ask(copy, QStringLiteral("SELECT COALESCE(Save1, 0) FROM Sales_Main WHERE Sales_Main_Id = %1")
                                   .arg(invoice))
                         .toInt(),
                     0);
            // Still the full 10 from init, although the invoice sells 1.
            QCOMPARE(ask(copy, QStringLiteral("SELECT Qty FROM Stock WHERE Barcode = 'A1'")).toDouble(), 10.0);
            // Writing on is refused again, the copy taken once.
            QVERIFY_THROWS_EXCEPTION(DbError, f_->exec(QStringLiteral("DELETE FROM {Stock}")));
            QVERIFY(!QFile::exists(file() + QStringLiteral(".recovered2")));
            return;
        }
        // With the journal table's page overwritten, the tables can't be compared any more.
        if (!intactAfter)
            return;
        // No partial posting may remain: stock, serials, journal and invoice all read as they did
        // before the attempt.
        QCOMPARE(snapshot(tables), before);
        QCOMPARE(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

// A plain main is enough, since the constructor takes no backend.
QTEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
