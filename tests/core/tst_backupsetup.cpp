#include "backupsetup.h"
#include "corefixture.h"
#include "databasebackup.h"
#include "screens/backupsetupscreen.h"

#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The backup screen on a data module in use: its folders row, and the
// restore and removal ending the program only when they were done, the
// program otherwise going on with its datasets read again.
class TestBackupSetup : public QObject {
    Q_OBJECT
public:
    explicit TestBackupSetup(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    QTemporaryDir dir_;
    int ended_ = 0;

    std::function<void()> endProgram()
    {
        return [this] { ++ended_; };
    }
    QString folder(const QString& name)
    {
        QDir(dir_.path()).mkpath(name);
        return QDir(dir_.path()).filePath(name);
    }
    int invoices() { return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main}")).toInt(); }
    void addInvoice() { f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("X")}}); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->dm().openAtLogin();
        ended_ = 0;
    }
    void cleanup() { f_.reset(); }

    // The first folder chosen makes the row; "." empties one folder only,
    // and a cancelled choice keeps what was there.
    void foldersAreStoredInTheFirstRow()
    {
        BackupSetup logic(f_->dm(), f_->prompter());
        logic.chooseFolder(BackupSetup::Destination::FlashDisk, QStringLiteral("/media/flash"));
        logic.chooseFolder(BackupSetup::Destination::LocalDrive, QStringLiteral("/srv/backup"));
        logic.chooseFolder(BackupSetup::Destination::LocalDrive, QString());
        QCOMPARE(DatabaseBackup::destinations(f_->db()),
                 (QStringList{QStringLiteral("/srv/backup"), QStringLiteral("/media/flash"), QString()}));
        logic.clearFolder(BackupSetup::Destination::FlashDisk);
        QCOMPARE(DatabaseBackup::destinations(f_->db()), (QStringList{QStringLiteral("/srv/backup"), QString(), QString()}));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {BackupSetup}")).toInt(), 1);
    }

    // Enter on the screen backs up; Restore is never the default. A backup
    // says where it wrote its files, or that no folder is set.
    void backupIsTheDefaultAndSaysWhereItWrote()
    {
        TBackupsetup screen;
        screen.setPrompter(f_->prompter());
        QVERIFY(screen.BtnBackup->isDefault());
        QVERIFY(!screen.BtnRestore->isDefault() && !screen.BtnRestore->autoDefault());

        f_->prompter().clear();
        screen.BtnBackup->click();
        const QStringList nothing = f_->prompter().texts(ScriptedPrompter::Kind::Info);
        QCOMPARE(nothing.size(), 1);
        QVERIFY2(nothing.first().startsWith(QStringLiteral("No backup was taken: no backup folder is set.")),
                 qPrintable(nothing.first()));

        screen.logic().chooseFolder(BackupSetup::Destination::LocalDrive, folder(QStringLiteral("local")));
        screen.logic().chooseFolder(BackupSetup::Destination::FlashDisk, folder(QStringLiteral("flash")));
        f_->prompter().clear();
        screen.BtnBackup->click();
        QStringList files;
        for (const char* name : {"local", "flash"}) {
            const QString file = DatabaseBackup::backupFileName(f_->db(), folder(QString::fromLatin1(name)), QDate::currentDate());
            QVERIFY(QFile::exists(file));
            files << QDir::toNativeSeparators(file);
        }
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{QStringLiteral("The backup was written to:\n") + files.join(QLatin1Char('\n'))});
    }

    // Backup, a change, restore: the program ends after "Please restart the
    // applicaton" and the database holds what was backed up. Cancel, and a
    // refused file, keep the program running on its open datasets.
    void restoreEndsTheProgramOnlyWhenDone()
    {
        BackupSetup logic(f_->dm(), f_->prompter());
        logic.chooseFolder(BackupSetup::Destination::LocalDrive, folder(QStringLiteral("local")));
        addInvoice();
        QVERIFY(logic.backup());
        const QString file = DatabaseBackup::backupFileName(f_->db(), folder(QStringLiteral("local")), QDate::currentDate());
        QVERIFY(QFile::exists(file));
        addInvoice();

        f_->prompter().clear();
        f_->prompter().queueAnswer(false);
        QVERIFY(!logic.restore(file, {}, endProgram()));
        QCOMPARE(ended_, 0);
        QCOMPARE(invoices(), 2);
        QVERIFY(f_->dm().Sales_Main.isActive());

        QFile junk(QDir(dir_.path()).filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        junk.close();
        f_->prompter().clear();
        QVERIFY(!logic.restore(junk.fileName(), {}, endProgram()));
        QCOMPARE(ended_, 0);
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error).size(), 1);
        QVERIFY(f_->dm().Sales_Main.isActive());

        f_->prompter().clear();
        f_->prompter().queueAnswer(true);
        QVERIFY(logic.restore(file, {}, endProgram()));
        QCOMPARE(ended_, 1);
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Please restart the applicaton")});
        QCOMPARE(invoices(), 1);
    }

    // "Remove All Data" on the settings screen presses the backup screen's
    // hidden button: asked twice, backed up, emptied, then the program ends.
    // Without a backup folder nothing is removed and the program goes on.
    void removalEndsTheProgramOnlyWhenDone()
    {
        TBackupsetup screen;
        screen.setPrompter(f_->prompter());
        screen.endProgram = endProgram();
        addInvoice();

        f_->prompter().setDefaultAnswer(true);
        screen.BtnRemoveData->click();
        QCOMPARE(ended_, 0);
        QCOMPARE(invoices(), 1);

        screen.logic().chooseFolder(BackupSetup::Destination::LocalDrive, folder(QStringLiteral("before-removal")));
        f_->prompter().clear();
        screen.BtnRemoveData->click();
        QCOMPARE(ended_, 1);
        QCOMPARE(invoices(), 0);
        QVERIFY(f_->prompter().texts(ScriptedPrompter::Kind::Info)
                    .contains(QStringLiteral("Application will be close, Please re-star the application")));
        QCOMPARE(QDir(folder(QStringLiteral("before-removal"))).entryList(QDir::Files).size(), 1);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestBackupSetup)
#include "tst_backupsetup.moc"
