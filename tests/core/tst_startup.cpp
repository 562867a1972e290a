/*
 * Tests what a user sees while the program starts: the company picture, the splash window that
 * shows it and the single main window. The picture tests put a good, broken or absent file into a
 * temporary folder, then load it directly or let the splash find it through the working directory.
 * A bad file must give one error message and leave the program with a null image or the built-in
 * picture. The rest checks the splash layout and that form1() hands out one hidden object.
 */
#include "companypicture.h"
#include "prompter.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "screens/welcome.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A plain picture, not the size of the splash, so stretching cannot hide a mix-up.
QImage sampleBitmap()
{
    // RGB32 is also the format the loaded pictures are converted to before comparing, since QImage
    // equality takes the format into account.
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    return image;
}

// The states in which the picture file can be found; prepare turns each one into something on
// disk.
enum class Fixture { None, ValidBitmap, NotAPicture, EmptyFile, Directory };

// Expects a fresh folder. Whatever it opens is closed when the local QFile goes out of scope, so
// the content is on disk before the caller loads it.
void prepare(const QString& folder, Fixture fixture)
{
    const QString path = QDir(folder).filePath(CompanyPictureFile);
    QFile file(path);
    switch (fixture) {
    case Fixture::None:
        break;
    case Fixture::ValidBitmap:
        QVERIFY(sampleBitmap().save(path, "BMP"));
        break;
    case Fixture::NotAPicture:
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Starts with the letters "BM" like a real bitmap, so a look at the first bytes is not
        // enough to reject it; the decoding has to fail.
        file.write("BM this is not a bitmap at all");
        break;
    case Fixture::EmptyFile:
        // Opening for writing already creates the file, with zero length.
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    case Fixture::Directory:
        // The name exists but is a folder, so a test for existence alone would let it through.
        QVERIFY(QDir(folder).mkdir(CompanyPictureFile));
        break;
    }
}

// Runs the test body with the working directory set to folder.
class WorkingDirectory {
public:
    // The old directory is saved in the initializer, before the body changes it.
    explicit WorkingDirectory(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

} // namespace

// Needed so that Fixture can be a column type in the data tables; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Fixture)

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useRunFolder(); }
    void companyPicture_data();
    void companyPicture();
    void shippedCompanyPicture();
    void splashPicture_data();
    void splashPicture();
    void splashWindow();
    void mainWindowIsOneObject();
};

void TestStartup::companyPicture_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("loaded");
    // An empty reason means that the end of the message is not compared, only its beginning with
    // the path.
    QTest::addColumn<QString>("reason");

    QTest::newRow("a valid bitmap is loaded without a message")
        << Fixture::ValidBitmap << true << QString();
    QTest::newRow("a missing file is reported once")
        << Fixture::None << false << QStringLiteral("No such file or directory");
    QTest::newRow("a file that is no picture is reported once") << Fixture::NotAPicture << false << QString();
    QTest::newRow("an empty file is reported once") << Fixture::EmptyFile << false << QString();
    QTest::newRow("a folder of that name is reported once") << Fixture::Directory << false << QString();
}

void TestStartup::companyPicture()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, loaded);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    prepare(folder.path(), fixture);

    ScriptedPrompter prompter;
    const QImage picture = loadCompanyPicture(folder.path(), prompter);

    if (loaded) {
        // The reader may deliver another pixel format than the one saved, hence the conversion
        // before the comparison.
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), sampleBitmap());
        QVERIFY(prompter.messages().isEmpty());
        return;
    }
    QVERIFY(picture.isNull());
    // Exactly one message, so a failure is neither swallowed nor reported twice.
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().kind, ScriptedPrompter::Kind::Error);
    const QString path = QDir(folder.path()).absoluteFilePath(CompanyPictureFile);
    const QString text = prompter.messages().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(path)), qPrintable(text));
    // With a known reason the whole text must match, so nothing may follow it.
    if (!reason.isEmpty())
        QCOMPARE(text, QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

void TestStartup::shippedCompanyPicture()
{
    ScriptedPrompter prompter;
    const QImage picture = loadCompanyPicture(QStringLiteral(STORVANE_RESOURCES), prompter);
    QVERIFY2(prompter.messages().isEmpty(), qPrintable(prompter.texts(ScriptedPrompter::Kind::Error).join('\n')));
    // The shipped picture has the size of the splash, so it is shown there without distortion.
    QCOMPARE(picture.size(), QSize(TWelcome::Width, TWelcome::Height));
}

void TestStartup::splashPicture_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("replaced");
    // The number of error messages expected once the splash is shown; keeping the built-in picture
    // goes with one error.
    QTest::addColumn<int>("errors");

    QTest::newRow("the company picture replaces the built-in one") << Fixture::ValidBitmap << true << 0;
    QTest::newRow("without the file the built-in picture stays") << Fixture::None << false << 1;
    QTest::newRow("with a broken file the built-in picture stays") << Fixture::NotAPicture << false << 1;
}

void TestStartup::splashPicture()
{
    QFETCH(Fixture, fixture);
    QFETCH(bool, replaced);
    QFETCH(int, errors);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    prepare(folder.path(), fixture);
    // The splash gets no folder, so the working directory leads it to the file. Declared after the
    // temporary folder, this object is destroyed first, and the program has left the folder by the
    // time it is deleted.
    WorkingDirectory cwd(folder.path());

    ScriptedPrompter prompter;
    TWelcome splash(prompter);
    // Before show() the splash holds the built-in picture, even when a valid file is waiting.
    QCOMPARE(splash.picture(), TWelcome::builtInPicture());
    QVERIFY(prompter.messages().isEmpty()); // nothing is read before the window shows

    splash.show();
    const QImage expected = replaced ? sampleBitmap() : TWelcome::builtInPicture();
    QCOMPARE(splash.picture().convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error).size(), errors);
    // Together with the line above this rules out messages of any other kind.
    QCOMPARE(prompter.messages().size(), errors);

    // The picture is shown stretched over the whole window.
    auto* image = splash.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    QCOMPARE(image->geometry(), splash.rect());
    // With scaled contents the 64 by 40 sample fills the 460 by 295 window.
    QVERIFY(image->hasScaledContents());
}

void TestStartup::splashWindow()
{
    ScriptedPrompter prompter;
    TWelcome splash(prompter);

    QCOMPARE(splash.windowTitle(), QStringLiteral("Welcome"));
    QCOMPARE(splash.size(), QSize(460, 295));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    auto* progress = splash.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(progress);
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 5);
    // Along the lower right edge, inside the window.
    QVERIFY(splash.rect().contains(progress->geometry()));
    // For a width of 460 the bar must start at 230 or further right.
    QVERIFY(progress->geometry().left() >= splash.width() / 2);
    // For a height of 295 the bar's last row must be at 265 or below.
    QVERIFY(progress->geometry().bottom() >= splash.height() - 30);

    auto* caption = splash.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("VelmoraSoft"));
    QCOMPARE(caption->font().pixelSize(), 21);
    QVERIFY(caption->font().bold());
    QVERIFY(splash.rect().contains(caption->geometry()));
    // The caption ends before the bar begins, so the two cannot overlap.
    QVERIFY(caption->geometry().right() < progress->geometry().left());
}

void TestStartup::mainWindowIsOneObject()
{
    TForm1* first = &form1();
    // Comparing addresses shows that a second call returns the same window and does not build
    // another.
    QCOMPARE(&form1(), first);
    QCOMPARE(first->objectName(), QStringLiteral("Form1"));
    QVERIFY(!first->isVisible()); // created hidden; start-up shows it
    // Left alive on purpose: the program's end must delete it without a crash.
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
