#include "partycard.h"

#include "parties.h"
#include "partyscreens.h"
#include "ui/boundcontrols.h"
#include "ui/fieldinput.h"
#include "ui/widgets.h"

#include "datamodule.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>

namespace {

Dataset& parties()
{
    return sdata().AccountsList;
}

bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

void startEdit(Dataset& ds)
{
    if (ds.isActive() && !ds.isEmpty() && ds.state() == DatasetState::Browse)
        ds.edit();
}

} // namespace

// ------------------------------------------------------------- TAccountsList

TAccountsList::TAccountsList(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    Dataset& list = parties();
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {DBEdit1, "AccNo"},        {DBEdit2, "AccountName"},       {DBEdit3, "Address"},       {DBEdit4, "Phone"},
        {DBEdit5, "Trnnumber"},    {DBEdit6, "mobile"},            {DBEdit7, "emailaddress"},  {DBEdit8, "WhatsAppNo"},
        {DBEdit9, "ShipmentAdddress"}, {DBEdit10, "username"},     {DBEdit11, "balancelimet"}, {DBEdit12, "duedays"},
        {DBEdit13, "netbalance"},  {DBEdit14, "dr"},               {DBEdit15, "cr"},           {DBEdit16, "DiscountPer"},
    };
    for (const auto& [box, field] : boxes)
        bindField(box, &list, QString::fromLatin1(field));
    bindChoice(DBLookupComboBox1, QStringLiteral("areyaid"), QStringLiteral("areyaname"));
    bindChoice(DBLookupComboBox2, QStringLiteral("CurrencyID"), QStringLiteral("CurrencyName"));
    bindChoice(DBLookupComboBox3, QStringLiteral("salesmanid"), QStringLiteral("salesmanname"));
    bindChoice(DBLookupComboBox4, QStringLiteral("AreaTax"), QString());

    auto* kinds = new QButtonGroup(this);
    kinds->addButton(DBRadioGroup1_1, 1);
    kinds->addButton(DBRadioGroup1_2, 2);
    bindRadios(kinds, QStringLiteral("AccTpey"));
    auto* payments = new QButtonGroup(this);
    payments->addButton(DBRadioGroup2_0, 0);
    payments->addButton(DBRadioGroup2_1, 1);
    bindRadios(payments, QStringLiteral("PaymentType"));
    auto* prices = new QButtonGroup(this);
    for (int id = 0; id <= 6; ++id)
        prices->addButton(findChild<QRadioButton*>(QStringLiteral("DBRadioGroup3_%1").arg(id)), id);
    bindRadios(prices, QStringLiteral("pricetype"));

    GroupBox1->setEnabled(false);
    DBEdit1->installEventFilter(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TAccountsList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAccountsList::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TAccountsList::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TAccountsList::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TAccountsList::BitBtn5Click);
    connect(Button1, &QPushButton::clicked, this, &TAccountsList::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAccountsList::Button2Click);
    connect(NavFirst, &QPushButton::clicked, this, [this] { guarded([] { parties().first(); }); });
    connect(NavPrior, &QPushButton::clicked, this, [this] { guarded([] { parties().prior(); }); });
    connect(NavNext, &QPushButton::clicked, this, [this] { guarded([] { parties().next(); }); });
    connect(NavLast, &QPushButton::clicked, this, [this] { guarded([] { parties().last(); }); });

    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TAccountsList::Timer1Timer);
}

TAccountsList::~TAccountsList() = default;

// A drop-down showing the party's choice by its key; a choice is written
// into the row (key and, where the row keeps it, the name).
void TAccountsList::bindChoice(QComboBox* box, const QString& idField, const QString& nameField)
{
    Dataset* list = &parties();
    auto show = [box, list, idField] {
        const QVariant id = list->isActive() && !list->isEmpty() ? list->field(idField).value() : QVariant();
        const QSignalBlocker quiet(box);
        const int at = id.isNull() ? -1 : box->findData(id.toLongLong());
        box->setCurrentIndex(at < 0 ? 0 : at);
    };
    connect(list, &Dataset::currentChanged, box, show);
    connect(list, &Dataset::reset, box, show);
    connect(list, &Dataset::rowChanged, box, show);
    shows_.push_back(show);
    connect(box, &QComboBox::activated, this, [this, box, list, idField, nameField] {
        // Read before the row goes into edit, which shows the stored choice again.
        const QVariant id = box->currentData();
        const QString name = box->currentText();
        guarded([&] {
            startEdit(*list);
            if (!editing(*list))
                return;
            list->field(idField).setValue(id.isValid() ? id : QVariant());
            if (!nameField.isEmpty())
                list->field(nameField).setValue(id.isValid() ? QVariant(name) : QVariant());
        });
    });
}

void TAccountsList::bindRadios(QButtonGroup* group, const QString& field)
{
    Dataset* list = &parties();
    auto show = [group, list, field] {
        const QVariant v = list->isActive() && !list->isEmpty() ? list->field(field).value() : QVariant();
        QAbstractButton* b = v.isNull() ? nullptr : group->button(v.toInt());
        group->setExclusive(false);
        for (QAbstractButton* other : group->buttons())
            other->setChecked(other == b);
        group->setExclusive(true);
    };
    connect(list, &Dataset::currentChanged, group, show);
    connect(list, &Dataset::reset, group, show);
    connect(list, &Dataset::rowChanged, group, show);
    shows_.push_back(show);
    connect(group, &QButtonGroup::idClicked, this, [this, list, field](int id) {
        guarded([&] {
            startEdit(*list);
            if (editing(*list))
                list->field(field).setValue(id);
        });
    });
}

void TAccountsList::fillLists()
{
    guarded([this] {
        Connection& c = sdata().VaredizovADO;
        fillChoices(DBLookupComboBox1, Parties::areas(c));
        fillChoices(DBLookupComboBox2, Parties::currencies(c));
        fillChoices(DBLookupComboBox3, Parties::salesmen(c));
        fillChoices(DBLookupComboBox4, Parties::vatAreas(c));
    });
    // The party's choices shown again in the lists just filled.
    for (const auto& show : shows_)
        show();
}

void TAccountsList::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    fillLists();
    Timer1Timer();
    timer_->start();
}

void TAccountsList::Timer1Timer()
{
    Dataset& list = parties();
    const bool inEdit = editing(list);
    BitBtn1->setEnabled(!inEdit);
    BitBtn3->setEnabled(inEdit);
    DBNavigator1->setVisible(!inEdit);
    const bool numbered = list.isActive() && !list.isEmpty() && list.field(QStringLiteral("AccNo")).asInteger() > 0;
    DBRadioGroup1->setEnabled(!numbered);
}

void TAccountsList::BitBtn1Click()
{
    timer_->stop();
    guarded([] {
        Dataset& list = parties();
        list.setFilter(QString());
        list.setFiltered(false);
        list.refresh();
    });
    addNewParty(Parties::NoKind);
    timer_->start();
}

void TAccountsList::BitBtn2Click()
{
    const auto party = Parties::current(parties());
    if (!party)
        return;
    guarded([&] {
        if (editing(parties()))
            parties().cancel();
        if (Parties::remove(sdata().VaredizovADO, party->id, prompter()))
            parties().refresh();
    });
}

void TAccountsList::BitBtn3Click()
{
    if (guarded([] { Parties::saveCard(parties()); }) && !editing(parties()))
        GroupBox1->setEnabled(false);
}

void TAccountsList::BitBtn4Click()
{
    GroupBox1->setEnabled(true);
    DBEdit2->setFocus();
}

void TAccountsList::BitBtn5Click()
{
    close();
}

void TAccountsList::Button1Click()
{
    guarded([this] { Parties::updateAreas(parties(), prompter()); });
}

void TAccountsList::Button2Click()
{
    guarded([this] { Parties::findMissingAccount(parties(), prompter()); });
}

bool TAccountsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEdit1 && event->type() == QEvent::MouseButtonDblClick)
        DBEdit1->setReadOnly(false);
    return Screen::eventFilter(watched, event);
}

bool TAccountsList::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (!isEnter(keyOf(key)))
        return Screen::keyPreview(receiver, key);
    const std::pair<QWidget*, QWidget*> next[] = {{DBEdit2, DBEdit3}, {DBEdit3, DBEdit4}, {DBEdit4, DBEdit5}, {DBEdit5, BitBtn3}};
    for (const auto& [from, to] : next)
        if (receiver == from) {
            to->setFocus();
            return true;
        }
    if (receiver == BitBtn3) {
        BitBtn3Click();
        return true;
    }
    return Screen::keyPreview(receiver, key);
}

void TAccountsList::closeEvent(QCloseEvent* event)
{
    timer_->stop();
    guarded([] {
        Dataset& list = parties();
        // A new party never stored is dropped; the list shows every party again.
        if (list.state() == DatasetState::Insert)
            list.cancel();
        list.setFilter(QString());
        list.setFiltered(false);
        list.refresh();
    });
    GroupBox1->setEnabled(false);
    DBEdit1->setReadOnly(true);
    Screen::closeEvent(event);
}

// ------------------------------------------------------------ TImportAccList

TImportAccList::TImportAccList(QWidget* parent) : Screen(parent), folder(QDir::currentPath())
{
    setupUi(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TImportAccList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TImportAccList::BitBtn2Click);
}

TImportAccList::~TImportAccList() = default;

void TImportAccList::BitBtn1Click()
{
    const Parties::Kind kind = RadioCustomers->isChecked() ? Parties::Customer
        : RadioSuppliers->isChecked()                      ? Parties::Supplier
                                                           : Parties::NoKind;
    int imported = 0;
    guarded([&] {
        imported = Parties::importSheet(sdata().VaredizovADO, QDir(folder).filePath(QStringLiteral("Accounts List.xls")),
                                        kind, prompter());
    });
    if (imported > 0) {
        guarded([] {
            Dataset& list = parties();
            if (list.isActive())
                list.refresh();
        });
        close();
    }
}

void TImportAccList::BitBtn2Click()
{
    close();
}
