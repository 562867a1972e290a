/*
 * Lets the user pick an account, builds its statement for a period and shows the rows with their
 * totals. The account list and the statement are separate objects over the same data module:
 * chooseAccount takes the id from the first, gives it to the second and then refreshes. The totals
 * boxes are not bound to data, so each path that rebuilds or empties the statement ends by calling
 * showTotals. The screen object is kept between openings, which is why fromMainMenu and exitScreen
 * empty it by hand.
 */
#include "statementscreen.h"

#include "latin1.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "emailsender.h"
#include "screens/screens.h"
#include "statementreport.h"
#include "ui/drilldown.h"
#include "ui/grids.h"
#include "vouchers.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TfrmTrasection_Details> theStatement;

} // namespace

TfrmTrasection_Details& statementOfAccount()
{
    return screenOnFirstUse(theStatement);
}

TfrmTrasection_Details::TfrmTrasection_Details(QWidget* parent)
    : ReportScreen(parent, Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .options = {CheckBox1},
                 .preview = Button1,
                 .pdf = BitBtn1,
                 .excel = BitBtn7},
                [] { return std::make_unique<Statements::StatementMenu>(sdata()); });
    accounts_ = std::make_unique<Vouchers::AccountChoices>(sdata());
    accountList_ = listOf(DBGrid1, accounts_->list(),
                          {{s("Descriptoin"), s("Account Title"), 320},
                           {s("MainAccName"), s("Group"), 200},
                           {s("Lineno"), s("Acc #"), 80}},
                          this);

    connect(ButtonedEdit1, &QLineEdit::textEdited, this, &TfrmTrasection_Details::searchAccounts);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmTrasection_Details::chooseAccount);
    connect(LMDButton1, &QPushButton::clicked, this, &TfrmTrasection_Details::refresh);
    connect(Button2, &QPushButton::clicked, this, &TfrmTrasection_Details::exitScreen);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TfrmTrasection_Details::openRow);
    // The index is passed straight to preset, so the order of the entries in Peroide must match
    // the numbering there. Choosing an entry only fills the two date boxes here.
    connect(Peroide, &QComboBox::activated, this, [this](int index) {
        const ReportPeriod p = Statements::preset(index, QDate::currentDate());
        DateTimePicker1->setDate(p.from);
        DateTimePicker2->setDate(p.to);
    });
    connect(BitBtn22, &QPushButton::clicked, this, [this] { GroupBox1->setVisible(!GroupBox1->isVisible()); });
    connect(SpeedButton1, &QPushButton::clicked, GroupBox1, &QWidget::hide);
    connect(BitBtn14, &QPushButton::clicked, this, [this] {
        // The request is read from the controls before anything is sent, and the panel closes
        // afterwards whether or not the sending succeeded.
        const ReportRequest r = request();
        guarded([&] { statement().email(r, emailSender(), prompter()); });
        GroupBox1->hide();
    });
    connect(Button10, &QPushButton::clicked, this, [this] {
        const ReportRequest r = request();
        guarded([&] { statement().sendWhatsApp(r, prompter()); });
        GroupBox1->hide();
    });
    // These three boxes search at each edit. ButtonedEdit2 searches the date column and waits for
    // Enter, so a half-typed date is not looked up.
    for (QLineEdit* box : {ButtonedEdit3, ButtonedEdit4, ButtonedEdit5})
        connect(box, &QLineEdit::textEdited, this, [this, box] { searchRows(box); });
    connect(ButtonedEdit2, &QLineEdit::returnPressed, this, [this] { searchRows(ButtonedEdit2); });
}

TfrmTrasection_Details::~TfrmTrasection_Details() = default;

Statements::StatementMenu& TfrmTrasection_Details::statement()
{
    return static_cast<Statements::StatementMenu&>(menu());
}

ReportPeriod TfrmTrasection_Details::openingPeriod() const
{
    // Preset 0 has to agree with the index 0 that fromMainMenu gives Peroide; otherwise the box
    // would name one period and the dates show another.
    return Statements::preset(0, QDate::currentDate());
}

Screen::MenuOpening TfrmTrasection_Details::fromMainMenu()
{
    guarded([&] {
        Statements::StatementMenu& m = statement();
        // Account 0 stands for no account, as in chooseAccount.
        m.choose(0);
        m.clear();
        // The model is made at the first opening and reused afterwards, so repeated openings do
        // not pile up models on the grid.
        if (!rows_)
            rows_ = listOf(DBGrid2, m.rows(),
                           {{s("col1"), s("Date"), 90},
                            {s("col2"), s("Description"), 300},
                            {s("col3"), s("Type"), 60},
                            {s("col4"), s("Ref No."), 70},
                            {s("col5"), s("Debit"), 100},
                            {s("col6"), s("Credit"), 100},
                            {s("col7"), s("Balance"), 100},
                            {s("col8"), s("DrCr"), 40}},
                           this);
    });
    Edit1->setText(s("0"));
    Edit2->setText(s("0"));
    AccType->clear();
    // QLineEdit::clear does not emit textEdited, so emptying the boxes starts no search.
    for (QLineEdit* box : {ButtonedEdit1, ButtonedEdit2, ButtonedEdit3, ButtonedEdit4, ButtonedEdit5})
        box->clear();
    DBGrid1->hide();
    GroupBox1->hide();
    // Setting the index from code does not emit activated, so the preset handler does not run here
    // and the dates are left to the base class's opening.
    Peroide->setCurrentIndex(0);
    showTotals();
    ButtonedEdit1->setFocus();
    return ReportScreen::fromMainMenu();
}

void TfrmTrasection_Details::searchAccounts()
{
    // Stays false if the filter fails, which hides the list instead of leaving old matches on
    // show.
    bool shown = false;
    guarded([&] { shown = accounts_->filter(ButtonedEdit1->text()); });
    DBGrid1->setVisible(shown);
}

void TfrmTrasection_Details::chooseAccount()
{
    qint64 account = 0;
    // A failed read and a list with no current account both leave 0, and then the previous
    // statement stays as it is.
    guarded([&] { account = accounts_->current(); });
    if (!account)
        return;
    // The title and group come from the list's current row, the same row current() took the id
    // from.
    Dataset& list = accounts_->list();
    Edit1->setText(QString::number(account));
    Edit2->setText(list.field(s("Descriptoin")).asString());
    AccType->setText(list.field(s("MainAccName")).asString());
    DBGrid1->hide();
    // The account must be set before refresh, which passes only the request and so builds for
    // whichever account was chosen last.
    statement().choose(account);
    refresh();
}

void TfrmTrasection_Details::refresh()
{
    const ReportRequest r = request();
    guarded([&] { statement().refresh(r); });
    // Runs after a failed refresh too, so the boxes show what the statement object holds at that
    // moment.
    showTotals();
}

void TfrmTrasection_Details::showTotals()
{
    const Statements::Statement& st = statement().statement();
    dr->setText(Statements::boxText(st.debit));
    cr->setText(Statements::boxText(st.credit));
    balance->setText(Statements::boxText(st.balance));
    PaymentType->setText(st.paymentLabel);
    // Without a found account the group already in the box stays, such as the one chooseAccount
    // has just copied from the list.
    if (st.account.found)
        AccType->setText(st.account.group);
}

void TfrmTrasection_Details::searchRows(QLineEdit* box)
{
    // Keyed by the object names from the .ui file, so renaming one of these boxes there would
    // break its search. Text typed in ButtonedEdit4, for example, is looked for in col3, the Type
    // column.
    static const QHash<QString, QString> columns{{s("ButtonedEdit2"), s("col1")},
                                                 {s("ButtonedEdit3"), s("col2")},
                                                 {s("ButtonedEdit4"), s("col3")},
                                                 {s("ButtonedEdit5"), s("col4")}};
    // Each box replaces the others' search.
    for (QLineEdit* other : {ButtonedEdit2, ButtonedEdit3, ButtonedEdit4, ButtonedEdit5})
        if (other != box)
            other->clear();
    // The last argument is true only for the date box.
    guarded([&] { statement().search(columns.value(box->objectName()), box->text(), box == ButtonedEdit2); });
}

void TfrmTrasection_Details::openRow()
{
    Dataset* rows = statement().shown();
    // A double click or Enter can arrive before any statement is built or when a search leaves no
    // rows, and then there is no row to read.
    if (!rows || !rows->isActive() || rows->isEmpty())
        return;
    // The row's type and reference number together identify the document to open.
    guarded([&] { DocumentOpeners::open(rows->field(s("col3")).asString(), rows->field(s("col4")).asString()); });
}

void TfrmTrasection_Details::exitScreen()
{
    // The screen lives on after close, so the rows and totals are emptied now rather than kept in
    // it.
    guarded([&] { statement().clear(); });
    showTotals();
    close();
}

bool TfrmTrasection_Details::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Tested before the receiver is looked at, so F5 previews from any control on the screen.
    if (key->key() == Qt::Key_F5) {
        runPreview();
        return true;
    }
    // Down enters the account list only while it is showing; otherwise the key goes on to the base
    // class.
    if (receiver == ButtonedEdit1 && key->key() == Qt::Key_Down && DBGrid1->isVisible()) {
        DBGrid1->setFocus();
        return true;
    }
    if (receiver == ButtonedEdit1 && enter) {
        DateTimePicker1->setFocus();
        return true;
    }
    if (receiver == DBGrid1 && enter) {
        chooseAccount();
        return true;
    }
    if (receiver == DBGrid2 && enter) {
        openRow();
        return true;
    }
    // Neither grid deletes a row.
    if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier)
        return true;
    return ReportScreen::keyPreview(receiver, key);
}
