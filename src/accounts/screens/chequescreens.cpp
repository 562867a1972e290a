/*
 * Shows post dated cheques in two windows. The first lists received and issued cheques from a
 * register object, offers to clear the selected one when the register allows it, and opens its
 * voucher on a double click. The second sets the cheques due within a chosen horizon against the
 * cash held. Both build their register or due list before the grids that display it, and read the
 * data afresh on each showing. A cheque is identified throughout by the current row of its
 * dataset, so selection, clearing and opening act on the same record.
 */
#include "chequescreens.h"

#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "output.h"
#include "screens.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "voucherscreen.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPointer>

namespace {

// The received cheques' look: the first and last columns yellow, and the
// title clicked last in bold, remembered for the whole run.
class ReceivedLook : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Answers just the background role for the two outer columns, 0 and 4 of the five set up here;
    // everything else comes from the source model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && (index.column() == 0 || index.column() == columnCount() - 1))
            return QColor(Qt::yellow);
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::FontRole && orientation == Qt::Horizontal && section == boldTitle()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    // The change is announced for the whole header, since the title that was bold must be redrawn
    // as well as the new one.
    void titleClicked(int column)
    {
        boldTitle() = column;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

private:
    // A function static outlives the window, so the choice is still there if the window is built
    // again. It starts at -1, which matches no column, so no title is bold before the first click.
    static int& boldTitle()
    {
        static int column = -1;
        return column;
    }
};

// A QPointer turns null when its window is destroyed, so the accessors below cannot be left with a
// dangling pointer.
QPointer<TCechkTans> theCechkTans;
QPointer<TCheksInfo> theCheksInfo;

} // namespace

TCechkTans& cechkTans()
{
    return screenOnFirstUse(theCechkTans);
}

TCheksInfo& cheksInfo()
{
    return screenOnFirstUse(theCheksInfo);
}

using Vouchers::Kind;

TCechkTans::TCechkTans(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    // Must exist before the lists are set up, because their models point at datasets the register
    // hands out.
    register_ = std::make_unique<Cheques::Register>(sdata());
    const auto day = masked("dd/mm/yyyy");
    const auto money = masked("#,##0.00");
    receivedModel_ = new DatasetModel(&register_->received(), this);
    receivedModel_->setColumns({{s("DateDeposit"), s("D/W Date"), 80, day},
                                {s("TargetAccName"), s("Account Name"), 160, {}},
                                {s("DocNo"), s("Cheque No."), 70, {}},
                                {s("Date"), s("Date"), 80, day},
                                {s("cr"), s("Amount Rec"), 90, money}});
    auto* receivedLook = new ReceivedLook(this);
    receivedLook->setSourceModel(receivedModel_);
    // The grid displays the proxy, which adds the colours and the bold title, while receivedModel_
    // remains the link to the dataset.
    setUpGrid(DBGrid1, receivedModel_, receivedLook);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, receivedLook, &ReceivedLook::titleClicked);
    issuedModel_ = listOf(DBGrid2, register_->issued(),
                          {{s("DateWithDraw"), s("D/W Date"), 80, day},
                           {s("TargetAccName"), s("Account Name"), 160, {}},
                           {s("DocNo"), s("Cheque No"), 70, {}},
                           {s("Date"), s("Date"), 80, day},
                           {s("dr"), s("Amount Paid"), 90, money},
                           {s("BnakName"), s("Bank Name"), 120, {}}},
                          this);
    listOf(DBGrid3, register_->banks(),
           {{s("ID"), s("ID"), 50, {}}, {s("accountname"), s("BANK"), 180, {}}, {s("Balance"), s("BALANCE"), 100, money}}, this);
    setStyleIcons({{BitBtn7, QStyle::SP_FileDialogDetailedView}});

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { choose(Kind::Receipt); });
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { choose(Kind::Payment); });
    // A click on the row that is already current changes no row. Without these two connections,
    // going from one grid to the other and back to the same row would leave the other cheque's
    // description on show.
    connect(DBGrid1, &QTableView::clicked, this, [this] { choose(Kind::Receipt); });
    connect(DBGrid2, &QTableView::clicked, this, [this] { choose(Kind::Payment); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { openVoucher(Kind::Receipt); });
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { openVoucher(Kind::Payment); });
    // The clicked column is turned into a field name through the model's own column list, so the
    // sorting follows that list if columns are rearranged. The look proxy keeps column positions,
    // so its numbers fit the model.
    for (auto [grid, model] : {std::pair{DBGrid1, receivedModel_}, std::pair{DBGrid2, issuedModel_}})
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, model](int column) {
            guarded([&] { Cheques::Register::sortByTitle(*model->dataset(), model->columns().value(column).field); });
        });
    auto* sort = new QButtonGroup(this);
    sort->addButton(Sort0, 0);
    sort->addButton(Sort1, 1);
    sort->addButton(Sort2, 2);
    // idClicked comes from a user's click, not from setChecked(), so resetting the choice in
    // showEvent does not start a sort.
    connect(sort, &QButtonGroup::idClicked, this, [this](int id) { guarded([&] { register_->sortIssued(id); }); });
    connect(BitBtn8, &QPushButton::clicked, this, &TCechkTans::BitBtn8Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TCechkTans::BitBtn10Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TCechkTans::BitBtn7Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TCechkTans::~TCechkTans() = default;

Screen::MenuOpening TCechkTans::fromMainMenu()
{
    centreOnMainWindow(*this);
    return MenuOpening::Modeless;
}

// Each showing starts from the same state: no clearance offered, both dates today, the first sort
// option marked. The total is taken after the read, as it comes from the register.
void TCechkTans::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    GroupBox4->hide();
    GroupBox5->hide();
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    Sort0->setChecked(true);
    guarded([&] { register_->read(); });
    showIssuedTotal();
    DBGrid1->setFocus();
}

void TCechkTans::closeEvent(QCloseEvent* event)
{
    guarded([] { Cheques::Register::close(sdata()); });
    GroupBox4->hide();
    GroupBox5->hide();
    Screen::closeEvent(event);
}

// Gives 0 when the list is closed or empty, which choose and openVoucher treat as no cheque
// selected.
qint64 TCechkTans::current(Kind kind)
{
    Dataset& list = kind == Kind::Receipt ? register_->received() : register_->issued();
    return list.isActive() && !list.isEmpty() ? list.field(s("lineno")).asInteger() : 0;
}

// The clearance box appears only if the register offers it as of today, whatever date the picker
// holds. The flag starts false, so a failure in the block hides the box. With no cheque selected
// the description is emptied.
void TCechkTans::choose(Kind kind)
{
    const bool receipt = kind == Kind::Receipt;
    QGroupBox* box = receipt ? GroupBox5 : GroupBox4;
    bool offered = false;
    guarded([&] {
        const qint64 voucher = current(kind);
        offered = voucher > 0 && register_->offersClearance(kind, voucher, QDate::currentDate());
        Dataset& list = receipt ? register_->received() : register_->issued();
        DBEdit6->setText(voucher > 0 ? list.field(s("Description")).asString() : QString());
    });
    box->setVisible(offered);
}

void TCechkTans::BitBtn8Click()
{
    // Starting from Stopped makes a failed call count as not cleared, so the box stays open for
    // another try.
    Vouchers::Result r = Vouchers::Result::Stopped;
    guarded([&] { r = register_->clear(Kind::Receipt, current(Kind::Receipt), DateTimePicker1->date(), prompter()); });
    if (r == Vouchers::Result::Done)
        GroupBox5->hide();
}

void TCechkTans::BitBtn10Click()
{
    Vouchers::Result r = Vouchers::Result::Stopped;
    guarded([&] { r = register_->clear(Kind::Payment, current(Kind::Payment), DateTimePicker2->date(), prompter()); });
    if (r == Vouchers::Result::Done) {
        GroupBox4->hide();
        // Clearing an issued cheque can change the total of issued ones, so it is shown again; the
        // received side has no such total here.
        showIssuedTotal();
    }
}

// A plain number, as the register has always shown it, without separators.
void TCechkTans::showIssuedTotal()
{
    PDCTotal->setText(plainNumber(register_->issuedTotal()));
}

void TCechkTans::BitBtn7Click()
{
    guarded([&] {
        // The report is built before its destination is chosen, so the preview and the PDF have
        // the same content.
        const Report r = gridReport(s("Cheques  will be Withdraw"), DBGrid2, issuedModel_);
        if (printFile_.isEmpty())
            previewReport(r, this);
        else
            savePdf(r, printFile_);
    });
}

void TCechkTans::openVoucher(Kind kind)
{
    const qint64 voucher = current(kind);
    if (voucher <= 0)
        return;
    bool found = false;
    // showVoucher takes no number, so the voucher has to be located in the shared data first; if
    // it is not found, the voucher screen is not opened.
    guarded([&] { found = Vouchers::locateVoucher(sdata(), kind, QString::number(voucher), prompter()); });
    if (!found)
        return;
    VoucherScreen& screen = voucherScreen(kind);
    screen.showVoucher();
    // This window stays on top of others, so the voucher screen is raised over it rather than in
    // the ordinary way.
    bringUpOver(screen, *this);
}

// ------------------------------------------------------------ TCheksInfo

TCheksInfo::TCheksInfo(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    due_ = std::make_unique<Cheques::DueCheques>(sdata());
    const auto money = masked("##,###,###.00");
    listOf(DBGrid1, due_->list(),
           {{s("OperationDate"), s("Date"), 90, masked("dd/mm/yyyy")},
            {s("CheckNo"), s("Check No"), 80, {}},
            {s("AmountPaid"), s("Amount"), 110, money},
            {s("Description"), s("Account Title"), 220, {}},
            {s("BankName"), s("Bank Name"), 150, {}}},
           this);
    auto* days = new QButtonGroup(this);
    days->addButton(Days0, 0);
    days->addButton(Days1, 1);
    days->addButton(Days2, 2);
    // The slot ignores the id and reads the buttons itself, which lets showEvent call it without a
    // click.
    connect(days, &QButtonGroup::idClicked, this, &TCheksInfo::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TCheksInfo::~TCheksInfo() = default;

Screen::MenuOpening TCheksInfo::fromMainMenu()
{
    centreOnMainWindow(*this);
    return MenuOpening::Modeless;
}

// The horizon is not reset, so reopening the window recalculates for the option last chosen and
// puts the focus on it.
void TCheksInfo::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    Button1Click();
    (Days1->isChecked() ? Days1 : Days2->isChecked() ? Days2 : Days0)->setFocus();
}

void TCheksInfo::Button1Click()
{
    // This is the option's position, not a number of days; horizonDays turns it into days. With no
    // button checked it falls back to 0.
    const int item = Days1->isChecked() ? 1 : Days2->isChecked() ? 2 : 0;
    guarded([&] { due_->read(Cheques::DueCheques::horizonDays(item)); });
    // The three amounts come from what read() leaves in due_, so they are fetched after it.
    MaskEdit1->setText(Cheques::dueAmountText(due_->toWithdraw()));
    MaskEdit2->setText(Cheques::dueAmountText(due_->cashInBank()));
    MaskEdit3->setText(Cheques::dueAmountText(due_->difference()));
}
