/*
 * Drives the users screen and the password dialog through their widgets and handlers, then checks
 * the outcome mostly by reading the database directly; the About link is checked as a URL. Each
 * test starts on its own fixture. The screen works on the current row of the shared Users dataset,
 * so tests locate a user before clicking, and the password test leaves another user current on
 * purpose. Session keeps the logged-in user's rights, and Session::setUser stands for a login,
 * after which they are read again.
 */
#include "corefixture.h"
#include "passwords.h"
#include "rights.h"
#include "salesunposting.h"
#include "screens/usersscreens.h"
#include "session.h"
#include "users.h"

#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// The users screen, the password change and the About box's link.
class TestUsers : public QObject {
    Q_OBJECT
public:
    explicit TestUsers(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    DataModule& dm() { return f_->dm(); }
    ScriptedPrompter& prompter() { return f_->prompter(); }

    // Writes the row directly, past the screen, and returns its id. It shares its name with the
    // test slot below; being no slot and taking arguments, it is not run by Qt Test.
    qint64 addUser(const QString& name, const QVariant& password = {})
    {
        return f_->insertRow(QStringLiteral("Users"), {{QStringLiteral("User_Name"), name}, {QStringLiteral("Password"), password}});
    }
    QVariant userValue(qint64 user, const QString& column)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Users} WHERE {User_Id} = ?").arg(column), {user});
    }
    std::unique_ptr<TUsers> screen()
    {
        auto s = std::make_unique<TUsers>();
        s->setPrompter(prompter());
        s->show();
        return s;
    }
    // Finds a box by its field property, which holds the column name. Callers use the result at
    // once without a null check, so column must belong to one of the screen's right boxes.
    QCheckBox* box(TUsers& s, const QString& column)
    {
        for (QCheckBox* b : s.rightBoxes())
            if (b->property("field").toString() == column)
                return b;
        return nullptr;
    }
    QString picture(const QTemporaryDir& dir, const QString& name, QColor colour)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

private slots:
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup() { f_.reset(); }

    void everyRightHasItsColumn()
    {
        auto s = screen();
        const QList<QCheckBox*> boxes = s->rightBoxes();
        // The count catches a right listed in Users::rightBoxes() that got no box on the screen;
        // the loop below catches a box whose column is absent or not boolean.
        QCOMPARE(boxes.size(), int(Users::rightBoxes().size()));
        const TableDef& users = f_->db().table(QStringLiteral("Users"));
        for (QCheckBox* b : boxes) {
            const ColumnDef* col = users.column(b->property("field").toString());
            QVERIFY2(col && col->type == FieldType::Bool, qPrintable(b->objectName()));
        }
    }

    // A right ticked for another user is his at his next login, and no
    // other user's; the logged-in user's own rights are not touched.
    void rightsGrantedTakeEffectAtNextLogin_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("closed by Exit") << false;
        QTest::newRow("closed by Esc") << true;
    }
    void rightsGrantedTakeEffectAtNextLogin()
    {
        QFETCH(bool, escape);
        const qint64 clerk = addUser(QStringLiteral("Clerk"));
        auto s = screen();
        QVERIFY(dm().Users.locate(QStringLiteral("User_Id"), clerk));
        QVERIFY(!box(*s, QStringLiteral("Postsales"))->isChecked());
        box(*s, QStringLiteral("Postsales"))->click();
        box(*s, QStringLiteral("sedit"))->click();
        // The key goes to the box clicked last, so both ways of closing must still store a right
        // ticked a moment before.
        if (escape)
            QTest::keyClick(box(*s, QStringLiteral("sedit")), Qt::Key_Escape);
        else
            s->BitBtn3Click();
        QVERIFY(!s->isVisible());

        QCOMPARE(userValue(clerk, QStringLiteral("Postsales")).toBool(), true);
        QCOMPARE(userValue(clerk, QStringLiteral("sedit")).toBool(), true);
        QCOMPARE(dm().Users.field(QStringLiteral("User_Id")).asInteger(), Session::userId());  // back on the logged-in user

        // What the login reads of him.
        Session::setUser(clerk, QStringLiteral("Clerk 1"));
        QVERIFY(Session::hasRight(QStringLiteral("Postsales")));
        // Reopened so that the rights come from a newly read row, not from the one edited through
        // the screen.
        dm().Users.close();
        dm().Users.open();
        QVERIFY(dm().Users.locate(QStringLiteral("User_Id"), clerk));
        const Rights::UserRights rights = Rights::fromCurrentRow(dm().Users);
        QVERIFY(Rights::has(rights, "Postsales"));
        QVERIFY(!Rights::has(rights, "UsersAdmin"));
    }

    // The logged-in user's rights are read once and kept for the session: a
    // right changed on this workstation counts at once (rolled back, it was
    // never changed), one changed on another workstation at the next login.
    void rightsKeptForTheSession_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("beforeLogin");
        QTest::newRow("this workstation") << QStringLiteral("here") << false;
        QTest::newRow("this workstation, rolled back") << QStringLiteral("undone") << true;
        QTest::newRow("another workstation") << QStringLiteral("other") << true;
    }
    void rightsKeptForTheSession()
    {
        QFETCH(QString, where);
        QFETCH(bool, beforeLogin);
        Connection& c = f_->db();
        QVERIFY(Session::hasRight(QStringLiteral("Postsales")));
        // The check above has already loaded the rights, so four more questions, one with another
        // letter case, must cost no statement.
        const qint64 before = c.counts().statements;
        for (const char* right : {"Postsales", "postsales", "Salesnostock", "sedit"})
            Session::hasRight(QString::fromLatin1(right));
        QCOMPARE(c.counts().statements, before);
        QVERIFY_THROWS_EXCEPTION(DbError, Session::hasRight(QStringLiteral("NoSuchRight")));

        if (where == QLatin1String("here")) {
            f_->setRight(QStringLiteral("Postsales"), false);
        } else if (where == QLatin1String("undone")) {
            // Read first inside the transaction that wrote them.
            Session::setUser(Session::userId(), Session::userName());
            // The login just above dropped the rights kept earlier, so the next read falls inside
            // this transaction and sees false. tx ends with the block and rolls back, and the kept
            // false must go with it: the comparison after the block expects true.
            Transaction tx = c.transaction();  // rolled back as it goes
            f_->setRight(QStringLiteral("Postsales"), false);
            QVERIFY(!Session::hasRight(QStringLiteral("Postsales")));
        } else {
            // A second connection plays the other workstation: the change bypasses this session,
            // which goes on answering true until the next login.
            std::unique_ptr<Connection> other = f_->database().connect();
            other->execWrite(other->dialect().expandNames(QStringLiteral("UPDATE {Users} SET {Postsales} = ? WHERE {User_Id} = ?")),
                             {other->dialect().toDatabase(FieldType::Bool, false), Session::userId()})
                .finish();
        }
        // Expected here: false for a change made on this workstation, true after a rollback, true
        // for a change made elsewhere.
        QCOMPARE(Session::hasRight(QStringLiteral("Postsales")), beforeLogin);

        // A login reads them again.
        Session::setUser(Session::userId(), Session::userName());
        // After the login the table decides: here and other now read false, and undone still reads
        // true because its change was never committed.
        QCOMPARE(Session::hasRight(QStringLiteral("Postsales")), where == QLatin1String("undone"));
    }

    void addUser_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("added");
        QTest::newRow("empty name adds nobody") << "" << 0;
        QTest::newRow("a name adds a user without rights") << "Clerk" << 1;
    }
    void addUser()
    {
        QFETCH(QString, typed);
        QFETCH(int, added);
        const int before = f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Users}")).toInt();
        auto s = screen();
        s->Edit1->setText(typed);
        s->BitBtn1Click();
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Users}")).toInt(), before + added);
        if (!added)
            return;
        QVERIFY(s->Edit1->text().isEmpty());
        const qint64 id = f_->scalar(QStringLiteral("SELECT MAX({User_Id}) FROM {Users}")).toLongLong();
        QCOMPARE(userValue(id, QStringLiteral("User_Name")).toString(), typed);
        QVERIFY(userValue(id, QStringLiteral("Password")).isNull());  // logs in with an empty password
        QVERIFY(!userValue(id, QStringLiteral("Postsales")).toBool());
    }

    // A cancelled file dialog leaves the signature as it is, whoever's it
    // was before.
    void cancelledUploadChangesNothing()
    {
        QTemporaryDir dir;
        const qint64 second = addUser(QStringLiteral("Clerk"));
        auto s = screen();
        const QString file = picture(dir, QStringLiteral("a.png"), Qt::blue);
        QVERIFY(dm().Users.locate(QStringLiteral("User_Id"), Session::userId()));
        // Replaces the file dialog. The first upload is a real one for the logged-in user, so that
        // a picture remains which the later cancel could wrongly hand to the clerk.
        s->chooseSignatureFile = [&] { return file; };
        s->BitBtn2Click();
        QVERIFY(!userValue(Session::userId(), QStringLiteral("SignatureFile")).toByteArray().isEmpty());

        QVERIFY(dm().Users.locate(QStringLiteral("User_Id"), second));
        s->chooseSignatureFile = [] { return QString(); };
        s->BitBtn2Click();
        s->close();
        QVERIFY(userValue(second, QStringLiteral("SignatureFile")).isNull());
        QVERIFY(prompter().messages().isEmpty());
    }

    // The box never shows what is stored; a password typed into it is kept
    // hashed and opens a posted tax-free invoice.
    void invoiceEditingPassword()
    {
        // The invoice password is kept in Costumer_name of Costumers; old is put there first so
        // that the test can tell a replaced password from one merely added.
        f_->insertRow(QStringLiteral("Costumers"), {{QStringLiteral("Costumer_name"), QStringLiteral("old")}});
        auto s = screen();
        QVERIFY(s->Edit2->text().isEmpty());
        s->Edit2->setText(QStringLiteral("S3cret"));
        // Called by hand for the end of editing, which setText does not bring about.
        s->Edit2Done();
        QVERIFY(s->Edit2->text().isEmpty());
        s->close();
        const QString stored = f_->scalar(QStringLiteral("SELECT {Costumer_name} FROM {Costumers}")).toString();
        QVERIFY(Passwords::isHash(stored));
        // Checked through the class that asks for the password, which shows that the screen and
        // the invoices agree on where it is kept and how it is hashed.
        SalesUnposting taxFree(f_->db(), SalesBook::TaxFree, prompter());
        QVERIFY(taxFree.passwordMatches(QStringLiteral("S3cret")));
        QVERIFY(!taxFree.passwordMatches(QStringLiteral("old")));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("changed");
        const QVariant hashed = Passwords::hash(QStringLiteral("pw1"));
        QTest::newRow("right old password") << hashed << "pw1" << "pw2" << "pw2" << true;
        QTest::newRow("wrong old password") << hashed << "PW1" << "pw2" << "pw2" << false;
        QTest::newRow("confirmation differs") << hashed << "pw1" << "pw2" << "pw3" << false;
        // An account without a password accepts the empty box as its old password.
        QTest::newRow("null password, empty box") << QVariant() << "" << "pw2" << "pw2" << true;
        QTest::newRow("plain text from an older database") << QVariant(QStringLiteral("pw1")) << "pw1" << "pw2" << "pw2" << true;
    }
    void passwordChange()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(bool, changed);
        const qint64 me = Session::userId();
        f_->exec(QStringLiteral("UPDATE {Users} SET {Password} = ? WHERE {User_Id} = ?"), {stored, me});
        const qint64 other = addUser(QStringLiteral("Clerk"), QStringLiteral("x"));
        // The update above went past the dataset, so it is reopened before the dialog is used.
        dm().Users.close();
        dm().Users.open();
        QVERIFY(dm().Users.locate(QStringLiteral("User_Id"), other));  // another screen left him current

        TPasschange s;
        s.setPrompter(prompter());
        s.show();
        s.Edit1->setText(old);
        s.Edit2->setText(fresh);
        s.Edit3->setText(confirm);
        s.BitBtn1Click();

        const QString now = userValue(me, QStringLiteral("Password")).toString();
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{changed ? QStringLiteral("Password has been changed") : QStringLiteral("Wron Password enterd")});
        // A refused change must leave fresh unusable: with a wrong confirmation pw2 is typed, but
        // the stored hash is still that of pw1.
        QCOMPARE(Passwords::matches(fresh, now), changed);
        // Reads as "changed implies hashed", so a plain text password gives way to a hash; a
        // refused change may leave either form.
        QCOMPARE(Passwords::isHash(now) || !changed, true);
        QCOMPARE(s.isVisible(), !changed);
        QCOMPARE(s.Edit1->text(), old);  // the boxes stay as typed
        // The clerk was the dataset's current row, so this shows that the change follows the
        // session's user and not that row.
        QCOMPARE(userValue(other, QStringLiteral("Password")).toString(), QStringLiteral("x"));
    }

    // Whatever the company's name holds, the message arrives whole.
    void aboutLinkCarriesTheName_data()
    {
        QTest::addColumn<QString>("company");
        // Unencoded, the ampersand would end the text value after "Hi From A", and the hash would
        // begin the URL's fragment.
        QTest::newRow("ampersand and hash") << "A&B #1";
        QTest::newRow("question mark, quote, plus") << "Smith \"Sons\"? 1+1";
        QTest::newRow("arabic") << QString::fromUtf8("\u0634\u0631\u0643\u0629");
    }
    void aboutLinkCarriesTheName()
    {
        QFETCH(QString, company);
        const QUrl link = About::whatsAppLink(company);
        QVERIFY(link.isValid());
        const QUrlQuery q(link);
        // QUrlQuery splits at the separators before decoding, so the full name comes back only if
        // its separators were encoded.
        QCOMPARE(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), QStringLiteral("Hi From ") + company);
        QCOMPARE(q.queryItemValue(QStringLiteral("type")), QStringLiteral("phone_number"));
        QCOMPARE(q.queryItemValue(QStringLiteral("app_absent")), QStringLiteral("0"));
        QVERIFY(!link.toString(QUrl::FullyEncoded).contains(QLatin1Char('"')));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestUsers)

#include "tst_users.moc"
