/*
 * Ties the setup form's controls to two dataset rows, the company's and the workstation's, and
 * passes the button actions to logic_. bind() makes the connections once; from then on a choice by
 * the user is written to its row through Setup::setChoice, while a reset or a new current row
 * calls showChoices to refresh the controls. FormShow refills the lists at each show before
 * anything is selected in them. The result of guarded decides whether the reference boxes are
 * cleared and whether the window may close.
 */
#include "screens/setupscreen.h"

#include "currencies.h"
#include "databasetools.h"
#include "screens/backupsetupscreen.h"
#include "screens/settingsscreens.h"
#include "datamodule.h"
#include "ui/windowrequests.h"
#include "ui/boundcontrols.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QPrinterInfo>

namespace {

// CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back only the
// title, so there is no close button.
constexpr Qt::WindowFlags setupFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A "Yes"/"No" list on a boolean column: "Yes" first.
struct YesNo {
    // A pointer to member, because the table exists before any screen does; this->*box then gives
    // the combo box of the screen at hand.
    QComboBox* Ui::TSetup::*box;
    const char* column;
};

const YesNo yesNoLists[] = {
    {&Ui::TSetup::DBstores, "stores"},
    {&Ui::TSetup::DBNTSystem, "NTSystem"},
    {&Ui::TSetup::DBAskStores, "AskStores"},
};

} // namespace

TSetup::TSetup(QWidget* parent) : Screen(parent, setupFlags), logic_(sdata(), prompter())
{
    // setupUi creates the widgets that bind() connects, so it has to run first.
    setupUi(this);
    setModal(false);
    bind();
}

TSetup::~TSetup() = default;

// Must run only once for each screen: a second call would double the connections, and one click
// would then act twice.
void TSetup::bind()
{
    DataModule& dm = sdata();
    Dataset* company = &dm.Company;
    Dataset* loc = &dm.CompanyLoc;
    const std::pair<QLineEdit*, const char*> companyBoxes[] = {
        {DBCompnayname, "Compnayname"}, {DBaddress1, "address1"}, {DBaddress2, "address2"}, {DBphone, "phone"},
        {DBmobile, "mobile"}, {DBemail, "email"}, {DBTrnNumber, "TrnNumber"}, {DBSalesTaxt, "SalesTaxt"}};
    for (const auto& [box, column] : companyBoxes)
        bindField(box, company, QString::fromLatin1(column));
    const std::pair<QLineEdit*, const char*> stationBoxes[] = {
        {DBPOSName, "POSName"}, {DBreportprinter, "reportprinter"}, {DBreciptprinter, "reciptprinter"},
        {DBbarcodeprinter, "barcodeprinter"}, {DBBarcodeFile, "BarcodeFile"}, {DBBarcodeSerial, "BarcodeSerial"},
        {DBserver, "server"}, {DBdatabase, "database"}, {DBsqlusername, "sqlusername"}, {DBpassword, "password"},
        {DBemailid, "emailid"}, {DBEmailpassword, "Emailpassword"}, {DBEmailServer, "EmailServer"},
        {DBEmailServerPort, "EmailServerPort"}};
    for (const auto& [box, column] : stationBoxes)
        bindField(box, loc, QString::fromLatin1(column));
    const std::pair<QCheckBox*, const char*> companyChecks[] = {
        {DBpurchaseprice, "purchaseprice"}, {DBforgencurrency, "forgencurrency"}, {DBlastsalesprice, "lastsalesprice"},
        {DBSalesPriceUpdate, "SalesPriceUpdate"}, {DBsalesmanmsg, "salesmanmsg"}, {DBpos_invoice, "pos_invoice"}};
    for (const auto& [box, column] : companyChecks)
        bindField(box, company, QString::fromLatin1(column));
    const std::pair<QCheckBox*, const char*> stationChecks[] = {
        {DBPDC, "PDC"}, {DBSalesInvoiceItemDelete, "SalesInvoiceItemDelete"}, {DBSalesInvoiceNew, "SalesInvoiceNew"},
        {DBitemcodeprintsales, "itemcodeprintsales"}, {DBitemcodeprintorders, "itemcodeprintorders"},
        {DBprintpreviewsales, "printpreviewsales"}, {DBBarcodeSerialPrintName, "BarcodeSerialPrintName"},
        {DBBarcodeSerialPrintPrice, "BarcodeSerialPrintPrice"}, {DBBackupdatabase, "Backupdatabase"}};
    for (const auto& [box, column] : stationChecks)
        bindField(box, loc, QString::fromLatin1(column));

    // The entries go in before the loop below calls showChoice on this list, so there is something
    // to select.
    DBSalesInvoiceType->addItems(InvoiceLayout::captions());
    const std::tuple<QComboBox*, Dataset*, const char*> lists[] = {
        {DBroundofftype, company, "roundofftype"},       {DBSalesScreenType, company, "SalesScreenType"},
        {DBPOSClosingType, company, "POSClosingType"},   {DBSalesInvoiceSortType, company, "SalesInvoiceSortType"},
        {DBNontax, company, "Nontax"},                   {DBSalesInvoiceType, loc, "SalesInvoiceType"},
        {DBdatabasetype, loc, "databasetype"}};
    for (const auto& [box, row, column] : lists) {
        const QString field = QString::fromLatin1(column);
        showChoice(box, row, field);
        // activated comes only from the user's choice and not from setCurrentIndex, so showing a
        // row does not write back to it. The lambda copies row and field, as the loop variables
        // are gone when it runs.
        connect(box, &QComboBox::activated, this,
                [this, row, field](int index) { guarded([&] { Setup::setChoice(*row, field, index); }); });
    }
    for (const YesNo& list : yesNoLists) {
        const QString field = QString::fromLatin1(list.column);
        // The position is turned into a boolean: index 0, "Yes", stores true and index 1 stores
        // false. showChoices maps the value back the same way, so the order of the entries must
        // not change.
        connect(this->*list.box, &QComboBox::activated, this,
                [this, company, field](int index) { guarded([&] { Setup::setChoice(*company, field, index == 0); }); });
    }
    // What is stored is the key that fillLookup put into the item data, not the position or the
    // name shown.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this, loc](int index) {
        guarded([&] { Setup::setChoice(*loc, QStringLiteral("defualtsotre"), DBLookupComboBox1->itemData(index)); });
    });
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this, company](int index) {
        guarded([&] { Setup::setChoice(*company, QStringLiteral("Cashaccountid"), DBLookupComboBox2->itemData(index)); });
    });
    // clicked is not emitted by setChecked, so showChoices can set these buttons without storing
    // anything.
    connect(RadioOutlook, &QRadioButton::clicked, this,
            [this, loc] { guarded([&] { Setup::setChoice(*loc, QStringLiteral("EmailServerType"), 0); }); });
    connect(RadioOther, &QRadioButton::clicked, this,
            [this, loc] { guarded([&] { Setup::setChoice(*loc, QStringLiteral("EmailServerType"), 1); }); });
    // Unlike the signals above, textChanged also fires when the program sets the text. Without the
    // check on showing_, filling the box from the row would write the text back and turn a mere
    // display into an edit.
    connect(DBinvoicefooter, &QPlainTextEdit::textChanged, this, [this, company] {
        if (!showing_)
            guarded([&] { Setup::setChoice(*company, QStringLiteral("invoicefooter"), DBinvoicefooter->toPlainText()); });
    });
    // Either row can be reread or moved while the screen exists; both signals lead to showChoices,
    // which refreshes the controls of both rows.
    for (Dataset* row : {company, loc}) {
        connect(row, &Dataset::reset, this, &TSetup::showChoices);
        connect(row, &Dataset::currentChanged, this, &TSetup::showChoices);
    }

    DBlogo->setDataField(company, QStringLiteral("logo"));
    DBfrontimage->setDataField(company, QStringLiteral("frontimage"));
    DBSalesInvoiceTitle->setDataField(company, QStringLiteral("SalesInvoiceTitle"));
    DBSignatureFile->setDataField(company, QStringLiteral("SignatureFile"));
    connect(BtnLogo, &QPushButton::clicked, this, [this] { loadPicture(Setup::Picture::Logo, false); });
    connect(BtnFrontImage, &QPushButton::clicked, this, [this] { loadPicture(Setup::Picture::FrontImage, false); });
    // Only the invoice title passes true, which limits its file dialog to *.bmp files.
    connect(BtnInvoiceTitle, &QPushButton::clicked, this, [this] { loadPicture(Setup::Picture::InvoiceTitle, true); });
    connect(BtnStamp, &QPushButton::clicked, this, [this] { loadPicture(Setup::Picture::Stamp, false); });
    connect(BtnLogoClear, &QPushButton::clicked, this,
            [this] { guarded([&] { logic_.clearPicture(Setup::Picture::Logo); }); });
    connect(BtnFrontImageClear, &QPushButton::clicked, this,
            [this] { guarded([&] { logic_.clearPicture(Setup::Picture::FrontImage); }); });
    connect(BtnInvoiceTitleClear, &QPushButton::clicked, this,
            [this] { guarded([&] { logic_.clearPicture(Setup::Picture::InvoiceTitle); }); });

    const std::pair<QComboBox*, const char*> printers[] = {
        {ComboBox1, "reportprinter"}, {ComboBox2, "reciptprinter"}, {ComboBox3, "barcodeprinter"}};
    for (const auto& [list, column] : printers) {
        const QString field = QString::fromLatin1(column);
        // The printer's name is passed on, not its index, because the list is rebuilt from the
        // installed printers at each show and positions can shift.
        connect(list, &QComboBox::activated, this,
                [this, list, field] { guarded([&] { logic_.choosePrinter(field, list->currentText()); }); });
    }
    connect(BtnBarcodeFile, &QPushButton::clicked, this, [this] { chooseLabelFile(QStringLiteral("BarcodeFile")); });
    connect(BtnBarcodeSerial, &QPushButton::clicked, this, [this] { chooseLabelFile(QStringLiteral("BarcodeSerial")); });
    connect(BtnSave, &QPushButton::clicked, this, &TSetup::BtnSaveClick);
    connect(BtnResetAllRef, &QPushButton::clicked, this, &TSetup::BtnResetAllRefClick);
    connect(BtnRefReset, &QPushButton::clicked, this, &TSetup::BtnRefResetClick);
    connect(BtnCreatSQLDatabase, &QPushButton::clicked, this, [this] { guarded([&] { logic_.createServerDatabase(); }); });
    connect(BtnRepair, &QPushButton::clicked, this, [this] { guarded([&] { logic_.repairDatabase(); }); });
    // Runs the routine of the backup setup screen, which is created here if it was not used
    // before; that screen need not be visible.
    connect(BtnRemoveAllData, &QPushButton::clicked, this, [] { backupsetup().BtnRemoveDataClick(); });
    // The request carries the address of this screen's prompter, so the answering side can put its
    // messages through it.
    connect(BtnSalesacc, &QPushButton::clicked, this,
            [this] { guarded([&] { WindowRequests::ask(RebuildSalesJournal{&prompter()}); }); });
    connect(BtnExit, &QPushButton::clicked, this, &TSetup::BtnExitClick);
}

Screen::MenuOpening TSetup::fromMainMenu()
{
    logic_.openFromMenu();
    return MenuOpening::Modeless;
}

void TSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each show, so printers, stores and cash accounts added since the last time appear in the
// lists.
void TSetup::FormShow()
{
    PageControl1->setCurrentIndex(0);
    // A server database is repaired by its own server.
    if (!logic_.repairOffered())
        BtnRepair->hide();
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    for (QComboBox* list : {ComboBox1, ComboBox2, ComboBox3}) {
        list->clear();
        list->addItems(installed);
        // Adding entries to an empty combo box selects the first one. Taking the selection away
        // keeps the list from suggesting that this printer is the one in use.
        list->setCurrentIndex(-1);
    }
    guarded([&] {
        fillLookup(DBLookupComboBox1, logic_.stores());
        fillLookup(DBLookupComboBox2, logic_.cashAccounts());
    });
    // Has to follow the filling: clear() has dropped the selections, and findData can only find
    // keys that are already in the lists.
    showChoices();
}

// Replaces the entries, showing the name and keeping the key as item data for findData and for the
// handlers in bind().
void TSetup::fillLookup(QComboBox* box, const Setup::Choices& choices)
{
    box->clear();
    for (const auto& [key, name] : choices)
        box->addItem(name, key);
}

// Fills the controls handled by hand here from the current rows. An inactive or empty dataset is
// skipped, so its controls keep what they showed. showing_ is true throughout, which stops the
// footer's handler from storing the text being set.
void TSetup::showChoices()
{
    DataModule& dm = sdata();
    Dataset& company = dm.Company;
    Dataset& loc = dm.CompanyLoc;
    showing_ = true;
    if (company.isActive() && !company.isEmpty()) {
        for (const YesNo& list : yesNoLists)
            (this->*list.box)->setCurrentIndex(company.field(QString::fromLatin1(list.column)).asBool() ? 0 : 1);
        const QString footer = company.field(QStringLiteral("invoicefooter")).asString();
        // Setting the text moves the cursor to the start and drops the undo history, so an equal
        // text is left alone, for example when a refresh arrives while the user is typing.
        if (DBinvoicefooter->toPlainText() != footer)
            DBinvoicefooter->setPlainText(footer);
        // A key with no entry gives -1 from findData, which leaves the box blank instead of
        // showing a wrong account.
        DBLookupComboBox2->setCurrentIndex(
            DBLookupComboBox2->findData(company.field(QStringLiteral("Cashaccountid")).asInteger()));
    }
    if (loc.isActive() && !loc.isEmpty()) {
        DBLookupComboBox1->setCurrentIndex(
            DBLookupComboBox1->findData(loc.field(QStringLiteral("defualtsotre")).asInteger()));
        // 0 and 1 are the same values that the two radio buttons store in bind().
        const int type = loc.field(QStringLiteral("EmailServerType")).asInt();
        RadioOutlook->setChecked(type == 0);
        RadioOther->setChecked(type == 1);
    }
    showing_ = false;
}

// A cancelled dialog returns an empty name, which is passed to the logic like any other.
void TSetup::loadPicture(Setup::Picture picture, bool titleDialog)
{
    const QString file = titleDialog
                             ? QFileDialog::getOpenFileName(this, QString(), QStringLiteral("*.bmp"))
                             : QFileDialog::getOpenFileName(this);
    guarded([&] { logic_.loadPicture(picture, file); });
}

void TSetup::chooseLabelFile(const QString& column)
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QStringLiteral("*.json"));
    guarded([&] { logic_.chooseLabelFile(column, file); });
}

// Collects the typed numbers under their box names and leaves judging them to the logic. Each box
// name in documentCounters() must be the objectName of a line edit on this form, because the
// result of findChild is used directly; rename both together.
void TSetup::BtnResetAllRefClick()
{
    QMap<QString, QString> typed;
    for (const DatabaseTools::DocumentCounter& d : DatabaseTools::documentCounters())
        typed.insert(d.box, findChild<QLineEdit*>(d.box)->text());
    guarded([&] { logic_.resetAllRefNo(typed); });
}

void TSetup::BtnRefResetClick()
{
    // The boxes are cleared only after a successful reset; otherwise their texts stay for another
    // try.
    if (guarded([&] { logic_.refrencessReset(); }))
        for (QLineEdit* box : {Edit1, Edit2, Edit4, Edit6, PV, RV})
            box->clear();
}

void TSetup::BtnSaveClick()
{
    guarded([&] { logic_.saveEmail(); });
}

void TSetup::BtnExitClick()
{
    // The window closes only if the company row was stored. close() then goes through closeEvent,
    // which stores both rows and can still refuse.
    if (guarded([&] { logic_.storeCompany(); }))
        close();
}

void TSetup::closeEvent(QCloseEvent* event)
{
    // A row the database refuses keeps the screen open with the user's edit.
    if (!guarded([&] { logic_.storeBoth(); })) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
