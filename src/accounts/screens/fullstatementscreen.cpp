/*
 * Builds a party's statement for a period and shows its rows and totals. The user opens the party
 * panel, searches it and picks a party, which hides the panel and builds the statement at once;
 * BitBtn1 builds it again for changed dates or options. Rows, party and totals are held by the
 * report menu object, and the boxes are filled from it after each build, clear or send.
 */
#include "fullstatementscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "screens/screens.h"
#include "statementreport.h"
#include "ui/grids.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TStatmentFull> theFullStatement;

} // namespace

TStatmentFull& fullStatement()
{
    return screenOnFirstUse(theFullStatement);
}

TStatmentFull::TStatmentFull(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // The type made here is the one statement() casts to without a check.
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .options = {CheckBox1},
                 .preview = BitBtn2,
                 .exit = BitBtn3},
                [] { return std::make_unique<Statements::FullStatementMenu>(sdata()); });
    connect(Label3, &QPushButton::clicked, this, &TStatmentFull::showParties);
    connect(Edit3, &QLineEdit::textEdited, this, &TStatmentFull::searchParties);
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, &TStatmentFull::chooseParty);
    connect(BitBtn1, &QPushButton::clicked, this, &TStatmentFull::refresh);
    connect(Button10, &QPushButton::clicked, this, &TStatmentFull::sendWhatsApp);
}

TStatmentFull::~TStatmentFull() = default;

Statements::FullStatementMenu& TStatmentFull::statement()
{
    return static_cast<Statements::FullStatementMenu&>(menu());
}

ReportPeriod TStatmentFull::openingPeriod() const
{
    const QDate today = QDate::currentDate();
    // Both ends are named, so the span covers 31 calendar days: on 31 March it starts on 1 March.
    return {today.addDays(-30), today};
}

Screen::MenuOpening TStatmentFull::fromMainMenu()
{
    guarded([&] {
        Statements::FullStatementMenu& m = statement();
        // Opening from the menu starts empty: the old statement is cleared before the grid is
        // attached, and showTotals() below then reads the cleared values. The grid model is made
        // only once and kept in rows_.
        m.clear();
        if (!rows_)
            rows_ = listOf(DBGrid1, m.rows(),
                           {{s("col1"), s("Date"), 90},
                            {s("col2"), s("Description"), 270},
                            {s("col3"), s("Qty"), QuantityColumnWidth},
                            {s("col4"), s("Price"), 90},
                            {s("col5"), s("Amount"), 100},
                            {s("col6"), s("Ref No"), 70},
                            {s("col7"), s("Debit"), 100},
                            {s("col8"), s("Cridet"), 100},
                            {s("col9"), s("Balance"), 100}},
                           this);
    });
    custname->clear();
    Edit3->clear();
    Panel1->hide();
    showTotals();
    const MenuOpening opening = ReportScreen::fromMainMenu();
    // Focus is set after the base class has opened the report, so the party button is the starting
    // point.
    Label3->setFocus();
    return opening;
}

void TStatmentFull::showParties()
{
    guarded([&] {
        // The list is requested each time the panel opens, but its grid model is made only the
        // first time.
        Dataset& list = statement().parties();
        if (!parties_)
            parties_ = listOf(DBGrid3, list, {{s("AccountName"), s("Name"), 400}}, this);
    });
    Panel1->show();
    Edit3->setFocus();
}

void TStatmentFull::searchParties()
{
    guarded([&] { statement().searchParties(Edit3->text()); });
}

void TStatmentFull::chooseParty()
{
    // chosen stays false if choose() refuses or throws; the panel then remains open and the old
    // name and statement stay.
    bool chosen = false;
    guarded([&] { chosen = statement().choose(); });
    if (!chosen)
        return;
    Panel1->hide();
    custname->setText(statement().partyName());
    refresh();
}

void TStatmentFull::refresh()
{
    const ReportRequest r = request();
    guarded([&] { statement().refresh(r); });
    showTotals();
}

void TStatmentFull::showTotals()
{
    const Statements::Statement& st = statement().statement();
    dr->setText(Statements::boxText(st.debit));
    Cr->setText(Statements::boxText(st.credit));
    Balance->setText(Statements::boxText(st.balance));
    PaymentType->setText(st.paymentLabel);
}

void TStatmentFull::sendWhatsApp()
{
    // The period and options are taken from the controls now, not from the last build, so the
    // totals are read again after sending.
    const ReportRequest r = request();
    guarded([&] { statement().sendWhatsApp(r, prompter()); });
    showTotals();
}

void TStatmentFull::closeEvent(QCloseEvent* event)
{
    guarded([&] { statement().clear(); });
    ReportScreen::closeEvent(event);
}

bool TStatmentFull::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (receiver == Edit3 && key->key() == Qt::Key_Down) {
        DBGrid3->setFocus();
        return true;
    }
    if (receiver == DBGrid3 && enter) {
        chooseParty();
        return true;
    }
    // Escape closes only the party panel while it is open; otherwise the key goes on to the base
    // class.
    if (key->key() == Qt::Key_Escape && Panel1->isVisible()) {
        Panel1->hide();
        return true;
    }
    // Ctrl+Delete is swallowed here without any action.
    if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier)
        return true;
    return ReportScreen::keyPreview(receiver, key);
}
