/*
 * Walks one setup window through a whole visit on an empty temporary folder, with real key and
 * mouse events. Text typed first must not reach the workstation's table; after Button1 loads the
 * row, the choices are changed, stored with Button2, and the window is closed with Button3. The
 * stored row is then read back from Company.db itself.
 */
#include "datamodule.h"
#include "prompter.h"
#include "screens/frmsetup.h"
#include "testdb.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// Provisa's window as its user drives it: nothing to see before "Edit", then
// the workstation's row in the boxes, typed into and saved.
class TestFrmSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useRunFolder(); }

    void editTypeSaveExit()
    {
        QTemporaryDir folder;
        // Drops a data module left from before, so that the later check on CompanyLoc speaks for
        // this window alone.
        destroyDataModule();
        ScriptedPrompter prompter;
        TFrmSetup window(folder.path());
        window.setPrompter(prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.objectName(), QStringLiteral("TFrmSetup"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Database Setup"));
        QVERIFY(window.DBserver->text().isEmpty());
        QVERIFY(!window.TypeAccess->isChecked() && !window.TypeSqlServer->isChecked() && !window.TypeOdbc->isChecked());

        // Typing before "Edit" changes nothing.
        QTest::keyClicks(window.DBserver, QStringLiteral("early"));
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(!sdata().CompanyLoc.isActive());

        // Empties the box again, so that "early" cannot end up in front of the server name typed
        // below.
        window.DBserver->clear();
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(window.TypeAccess->isChecked());
        QTest::mouseClick(window.TypeSqlServer, Qt::LeftButton);
        QTest::keyClicks(window.DBserver, QStringLiteral("shop-server:5433"));
        QTest::keyClicks(window.DBdatabase, QStringLiteral("Shop"));
        QTest::keyClicks(window.DBpassword, QStringLiteral("secret"));
        // A line edit ends its editing when it loses focus, as when the user tabs away.
        window.DBpassword->clearFocus();
        // The second box of the same column follows it.
        QCOMPARE(window.DBdatasource->text(), QStringLiteral("Shop"));
        QCOMPARE(window.DBpassword->echoMode(), QLineEdit::Password);
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(prompter.texts(ScriptedPrompter::Kind::Error).isEmpty());

        {
            // A second connection under a random name reads what was stored, not what the window's
            // dataset holds in memory.
            Connection c(QUuid::createUuid().toString(QUuid::Id128));
            c.open(ConnectionParams::sqlite(QDir(folder.path()).filePath(QStringLiteral("Company.db"))));
            QSqlQuery& q = c.exec(QStringLiteral("SELECT databasetype, server, database, password FROM Company"));
            QVERIFY(q.next());
            // Choosing TypeSqlServer is stored as databasetype 1.
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toString(), QStringLiteral("shop-server:5433"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("Shop"));
            QCOMPARE(q.value(3).toString(), QStringLiteral("secret"));
            q.finish();
        }

        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // The module goes while the temporary folder still exists, since the folder is removed
        // when this method returns.
        destroyDataModule();
    }
};

QTEST_MAIN(TestFrmSetup)
#include "tst_frmsetup.moc"
