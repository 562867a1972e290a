#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <utility>

class DataModule;
class Dataset;
class Prompter;

// What the settings screen "Setup" does besides its bound boxes: pictures
// loaded into and emptied from the company row, printers and label files
// stored on the workstation row, and the rows stored when the screen is
// left. Each picture button empties only its own picture.
class Setup {
public:
    enum class Picture { Logo, FrontImage, InvoiceTitle, Stamp };

    Setup(DataModule& dm, Prompter& prompter);

    static QString column(Picture picture);

    // The company sells through the point-of-sale screen (`SalesScreenType`
    // 1): "Sales Invoice" and the sales history open that screen instead.
    static bool sellsAtCounter(DataModule& dm);

    // The chosen file's bytes into the picture, the company row stored at
    // once. False (and why, said) when the file cannot be read.
    bool loadPicture(Picture picture, const QString& file);
    // The red "X" beside a picture.
    void clearPicture(Picture picture);
    // A printer chosen from one of the three lists (`reportprinter`,
    // `reciptprinter`, `barcodeprinter`), stored at once.
    void choosePrinter(const QString& column, const QString& printer);
    // A label definition file for `BarcodeFile` or `BarcodeSerial`; an empty
    // path (the dialog cancelled) changes nothing.
    void chooseLabelFile(const QString& column, const QString& file);
    // A choice of a list box (radio group) on either row; the row is stored
    // with the others.
    static void setChoice(Dataset& row, const QString& column, const QVariant& value);

    // The look-up lists: stores (`Branch`) and cash accounts, key and name.
    using Choices = QList<std::pair<qint64, QString>>;
    Choices stores();
    Choices cashAccounts();

    // The database tools of the Database tab. "Reset All Ref No." takes the
    // six boxes' texts by box name; "Refrencess Reset" continues each
    // counter after its highest number; ":::" makes the workstation's server
    // database; "Repair Database" checks and rebuilds the file.
    bool resetAllRefNo(const QMap<QString, QString>& typed);
    void refrencessReset();
    bool createServerDatabase();
    bool repairDatabase();
    // "Repair Database" is offered except on a server database.
    bool repairOffered();

    // The menu's "Setup": the company row read when it is not yet.
    void openFromMenu();
    void saveEmail();     // "Save" on the Email tab
    void storeCompany();  // "Exit": the company row
    void storeBoth();     // leaving the screen: both rows

private:
    static void store(Dataset& row);
    Choices choices(const QString& sql);

    DataModule& dm_;
    Prompter& prompter_;
};
