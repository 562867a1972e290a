#include "screens/itemcardscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "itemcard.h"
#include "itemscreens.h"
#include "rights.h"
#include "screens/classifications.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* box(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(readOnly);
    if (readOnly)
        b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(parent);
    return b;
}

} // namespace

// ---------------------------------------------------------------- TFrmAddItem

TFrmAddItem::TFrmAddItem(QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmAddItem"));
    setWindowTitle(QStringLiteral("Creat New Item"));

    s = new QLabel(this);
    s->setObjectName(QStringLiteral("s"));
    s->hide();
    Edit1 = box(this, "Edit1");
    Edit1->setPlaceholderText(QStringLiteral("Leav Blank for Auto Code"));
    Edit2 = box(this, "Edit2");
    Edit3 = box(this, "Edit3", true);
    Edit4 = box(this, "Edit4", true);
    Edit5 = box(this, "Edit5", true);
    SpeedButton1 = dots(this, "SpeedButton1");
    SpeedButton2 = dots(this, "SpeedButton2");
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("F2: Creat && Exit"), QStyle::SP_DialogSaveButton, 32);
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("F3: Creat && Enter More Details"), QStyle::SP_FileDialogDetailedView, 32);
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("Esc:Exit"), QStyle::SP_DialogCloseButton, 32);
    Creat = new QPushButton(QStringLiteral("Creat"), this);
    Creat->setObjectName(QStringLiteral("Creat"));
    Creat->hide();

    auto withDots = [this](QLineEdit* e, QToolButton* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Barcode"), Edit1);
    form->addRow(QStringLiteral("Item Name"), Edit2);
    form->addRow(QStringLiteral("Catagory"), withDots(Edit3, SpeedButton1));
    form->addRow(QStringLiteral("Manfacture"), withDots(Edit4, SpeedButton2));
    form->addRow(QStringLiteral("VAT %"), Edit5);
    Edit5->setMaximumWidth(90);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    resize(560, 240);

    connect(Creat, &QPushButton::clicked, this, [this] { CreatClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmAddItem::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmAddItem::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmAddItem::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmAddItem::SpeedButton2Click);
}

TFrmAddItem::~TFrmAddItem() = default;

void TFrmAddItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded(prompter(), [this] {
        const double vat = ItemCard::prepareQuickDialog(sdata());
        Edit3->clear();
        Edit4->clear();
        Edit5->setText(QString::number(vat, 'g', 15));
    });
    Edit1->setFocus();
}

bool TFrmAddItem::CreatClick()
{
    bool made = false;
    guarded(prompter(), [&] {
        const ItemCard::Creation c = ItemCard::createItem(sdata(), prompter(), Edit1->text(), Edit2->text());
        switch (c.result) {
        case ItemCard::Creation::Result::NoName:
            Edit2->setFocus();
            break;
        case ItemCard::Creation::Result::Exists:
            Edit2->setText(c.existingName);
            break;
        case ItemCard::Creation::Result::Created:
            Edit1->clear();
            Edit2->clear();
            made = true;
            break;
        }
    });
    return made;
}

void TFrmAddItem::BitBtn1Click()
{
    if (!CreatClick())
        return;
    additme().BtnSaveClick();
    close();
}

void TFrmAddItem::BitBtn2Click()
{
    if (!CreatClick())
        return;
    if (s->text() == QLatin1String("Stock"))
        s->clear();
    TAdditme& card = additme();
    bringUp(card);
    card.DBEdit7->setFocus();
    close();
}

void TFrmAddItem::SpeedButton1Click()
{
    guarded(prompter(), [] {
        sdata().CatagoryT.close();
        sdata().CatagoryT.open();
    });
    TCatagory& list = catagory();
    openPicker(list, *list.Edit3, QStringLiteral("additem2"));
}

void TFrmAddItem::SpeedButton2Click()
{
    TMantufacturerfile& list = mantufacturerfile();
    openPicker(list, *list.Edit1, QStringLiteral("item2"));
}

void TFrmAddItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: BitBtn1Click(); return;
    case Qt::Key_F3: BitBtn2Click(); return;
    case Qt::Key_Escape:
    case Qt::Key_Cancel: close(); return;
    case Qt::Key_Pause:
        if (event->modifiers() & Qt::ControlModifier) {  // Ctrl+Break
            close();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmAddItem::eventFilter(QObject* watched, QEvent* event)
{
    const int key = keyOf(event);
    if (watched == Edit1 && (isEnter(key) || key == Qt::Key_Down)) {
        Edit2->setFocus();
        return true;
    }
    if (watched == Edit2 || watched == Edit3 || watched == Edit4 || watched == Edit5) {
        if (isEnter(key)) {
            BitBtn1Click();
            return true;
        }
        if (key == Qt::Key_Up) {
            Edit1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TAdditme

TAdditme::TAdditme(QWidget* parent) : Screen(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Additme"));
    setWindowTitle(QStringLiteral("Add New Item"));
    Dataset* item = &sdata().Stock;

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    struct Bound {
        QLineEdit*& box;
        const char* name;
        const char* field;
        bool readOnly;
    };
    const Bound bound[] = {{DBEdit1, "DBEdit1", "Sub_Catagory_Name", false}, {DBEdit2, "DBEdit2", "Barcode", true},
                           {DBEdit3, "DBEdit3", "Sub_Catagory_id", true},    {DBEdit4, "DBEdit4", "menufacturer_name", false},
                           {DBEdit5, "DBEdit5", "VAT", false},               {DBEdit6, "DBEdit6", "location", false},
                           {DBEdit7, "DBEdit7", "Unit_Prince", false},       {DBEdit8, "DBEdit8", "Sales_Price", false},
                           {DBEdit9, "DBEdit9", "wholesaleprice", false},    {DBEdit10, "DBEdit10", "Sprice1", false},
                           {DBEdit11, "DBEdit11", "SPrice2", false},         {DBEdit12, "DBEdit12", "model", false},
                           {DBEdit13, "DBEdit13", "weight", false},          {DBEdit14, "DBEdit14", "hscode", false},
                           {DBEdit15, "DBEdit15", "specification", false},   {DBEdit16, "DBEdit16", "Dimention", false}};
    for (const Bound& b : bound) {
        b.box = box(this, b.name, b.readOnly);
        bindField(b.box, item, QString::fromLatin1(b.field));
    }
    const auto money = new QDoubleValidator(this);
    for (QLineEdit* e : {DBEdit5, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit13})
        e->setValidator(money);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Add to Item Name"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    bindField(DBCheckBox1, item, QStringLiteral("SpeShowinItemName"));
    DBCheckBox2 = new QCheckBox(QStringLiteral("Add to Item Name"), this);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    bindField(DBCheckBox2, item, QStringLiteral("DimShowinItemName"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->installEventFilter(this);
    EdQty = box(this, "EdQty");
    EdQty->setValidator(new QDoubleValidator(this));
    EdQty->setText(QStringLiteral("0"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::StyledPanel);
    Label1->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    SpeedButton1 = dots(this, "SpeedButton1");
    SpeedButton2 = dots(this, "SpeedButton2");
    SpeedButton3 = dots(this, "SpeedButton3");
    BtnSave = makeButton(this, "BtnSave", QStringLiteral("F2: Save"), QStyle::SP_DialogSaveButton, 32);
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("F12:  E&xit"), QStyle::SP_DialogCloseButton, 32);
    Button1 = new QPushButton(QStringLiteral("Creat New Item"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();

    auto withButton = [this](QWidget* w, QWidget* b) {
        auto* holder = new QWidget(this);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(w, 1);
        row->addWidget(b);
        return holder;
    };
    auto* general = new QGroupBox(QStringLiteral("Item"), this);
    auto* g = new QFormLayout(general);
    g->addRow(QStringLiteral("Item Name"), DBEdit1);
    g->addRow(QStringLiteral("Barcode"), DBEdit2);
    g->addRow(QStringLiteral("Code"), DBEdit3);
    auto* catagoryCaption = new QLabel(QStringLiteral("&Catagory"), this);
    catagoryCaption->setBuddy(SpeedButton1);
    g->addRow(catagoryCaption, withButton(Label1, SpeedButton1));
    g->addRow(QStringLiteral("Manufacture"), withButton(DBEdit4, SpeedButton2));
    g->addRow(QStringLiteral("Unit"), withButton(DBLookupComboBox1, SpeedButton3));
    g->addRow(QStringLiteral("Location"), DBEdit6);
    g->addRow(QStringLiteral("Model"), DBEdit12);
    g->addRow(QStringLiteral("Weight (Kg)"), DBEdit13);
    g->addRow(QStringLiteral("HS Code"), DBEdit14);
    g->addRow(QStringLiteral("Specification"), withButton(DBEdit15, DBCheckBox1));
    g->addRow(QStringLiteral("Dimension"), withButton(DBEdit16, DBCheckBox2));

    auto* prices = new QGroupBox(QStringLiteral("Prices"), this);
    auto* p = new QFormLayout(prices);
    p->addRow(QStringLiteral("Cost Price"), DBEdit7);
    p->addRow(QStringLiteral("Sale Price"), DBEdit8);
    p->addRow(QStringLiteral("WS Price"), DBEdit9);
    p->addRow(QStringLiteral("Special Prcie 1"), DBEdit10);
    p->addRow(QStringLiteral("Special Prcie 2"), DBEdit11);
    p->addRow(QStringLiteral("VAT"), DBEdit5);
    p->addRow(QStringLiteral("Qty"), EdQty);

    auto* columns = new QHBoxLayout;
    columns->addWidget(general, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(prices);
    right->addStretch(1);
    columns->addLayout(right, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    resize(820, 470);

    order_ = {DBEdit1, DBEdit4, DBLookupComboBox1, DBEdit6, DBEdit12, DBEdit13, DBEdit14, DBEdit15, DBEdit16,
              DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit5, EdQty};

    connect(BtnSave, &QPushButton::clicked, this, &TAdditme::BtnSaveClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TAdditme::Button1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAdditme::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TAdditme::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TAdditme::SpeedButton3Click);
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TAdditme::DBLookupComboBox1CloseUp);
    // The label follows the category the pickers move; the unit the item.
    Dataset* cat = &sdata().CatagoryT;
    connect(cat, &Dataset::currentChanged, this, &TAdditme::refreshCatagory);
    connect(cat, &Dataset::reset, this, &TAdditme::refreshCatagory);
    auto showUnit = [this, item] {
        const QVariant unit = item->isActive() && !item->isEmpty() ? item->field(QStringLiteral("Unit_Id")).value() : QVariant();
        const QSignalBlocker quiet(DBLookupComboBox1);
        DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
    };
    connect(item, &Dataset::currentChanged, this, showUnit);
    connect(item, &Dataset::reset, this, showUnit);
}

TAdditme::~TAdditme() = default;

void TAdditme::refreshCatagory()
{
    Dataset& cat = sdata().CatagoryT;
    Label1->setText(cat.isActive() && !cat.isEmpty() ? cat.field(QStringLiteral("Name_Arabic")).asString() : QString());
}

void TAdditme::fillUnits()
{
    Dataset& units = sdata().Units;
    const QSignalBlocker quiet(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    if (!units.isActive())
        return;
    for (int row = 0; row < units.recordCount(); ++row)
        DBLookupComboBox1->addItem(units.valueAt(row, QStringLiteral("Name_Eng")).toString(),
                                   units.valueAt(row, QStringLiteral("Uni_Id")).toInt());
    Dataset& item = sdata().Stock;
    const QVariant unit = item.isActive() && !item.isEmpty() ? item.field(QStringLiteral("Unit_Id")).value() : QVariant();
    DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
}

void TAdditme::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    EdQty->setText(QStringLiteral("0"));
    refreshCatagory();
    fillUnits();
}

void TAdditme::takeLinesFor(const QString& callerCode, LineTaker take, std::vector<Dataset*> cursors)
{
    Edit1->setText(callerCode);
    take_ = std::move(take);
    callerCursors_ = std::move(cursors);
}

void TAdditme::BtnSaveClick()
{
    Prompter& prompter = Session::prompter();
    bool added = false;
    const QString code = Edit1->text();
    guarded(prompter, [&] { added = ItemCard::save(sdata(), code, EdQty->text().toDouble(), take_, callerCursors_); });
    EdQty->setText(QStringLiteral("0"));
    if (!added)
        return;  // the item alone: the card stays open
    if (code == QLatin1String("Pur") || code == QLatin1String("PurNT"))
        Edit1->clear();
    close();
}

void TAdditme::Button1Click()
{
    guarded(Session::prompter(), [this] { ItemCard::createForCounter(sdata()); });
    refreshCatagory();
}

void TAdditme::SpeedButton1Click()
{
    guarded(Session::prompter(), [] {
        sdata().CatagoryT.close();
        sdata().CatagoryT.open();
    });
    TCatagory& list = catagory();
    openPicker(list, *list.Edit3, QStringLiteral("additem"));
}

void TAdditme::SpeedButton2Click()
{
    TMantufacturerfile& list = mantufacturerfile();
    openPicker(list, *list.Edit1, QStringLiteral("item"));
}

void TAdditme::SpeedButton3Click()
{
    bringUp(units());
}

void TAdditme::DBLookupComboBox1CloseUp(int index)
{
    if (index < 0)
        return;
    guarded(Session::prompter(), [&] {
        ItemCard::chooseUnit(sdata(), DBLookupComboBox1->itemData(index), DBLookupComboBox1->itemText(index));
    });
}

void TAdditme::closeEvent(QCloseEvent* event)
{
    Edit1->clear();
    take_ = nullptr;
    callerCursors_.clear();
    event->accept();
}

void TAdditme::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        BtnSaveClick();
        return;
    }
    if (event->key() == Qt::Key_F12) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TAdditme::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(keyOf(event))) {
        if (watched == EdQty) {
            BtnSave->setFocus();
            return true;
        }
        const int at = order_.indexOf(qobject_cast<QWidget*>(watched));
        if (at >= 0 && at + 1 < order_.size()) {
            order_[at + 1]->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TFrmSub

TFrmSub::TFrmSub(QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), subs_(std::make_unique<Substitutes>(sdata()))
{
    setObjectName(QStringLiteral("FrmSub"));
    setWindowTitle(QStringLiteral("Substiture"));

    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt;"));
    DBText2 = new QLabel(this);
    DBText2->setObjectName(QStringLiteral("DBText2"));
    model_ = new DatasetModel(&subs_->list, this);
    model_->setColumns({{QStringLiteral("Barcode"), QStringLiteral("Part No."), 160, {}, true},
                        {QStringLiteral("Qty"), QStringLiteral("Qty"), 70, {}, true},
                        {QStringLiteral("Purchase_Price"), QStringLiteral("Purchase Price"), 110, {}, true},
                        {QStringLiteral("Sales_Price"), QStringLiteral("Sales Price"), 110, {}, true}});
    DBGrid6 = new QTableView(this);
    DBGrid6->setObjectName(QStringLiteral("DBGrid6"));
    DBGrid6->setModel(model_);
    followCursor(DBGrid6, &subs_->list);
    DBGrid6->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 3; ++c)
        DBGrid6->setColumnWidth(c, model_->columns()[c].width);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    SpeedButton1->setToolTip(QStringLiteral("Add"));
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, 32);

    auto* head = new QFormLayout;
    head->addRow(QStringLiteral("Item"), DBText1);
    head->addRow(QStringLiteral("Barcode"), DBText2);
    auto* add = new QHBoxLayout;
    add->addWidget(new QLabel(QStringLiteral("Part No."), this));
    add->addWidget(Edit1, 1);
    add->addWidget(SpeedButton1);
    add->addStretch(1);
    add->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBGrid6, 1);
    layout->addLayout(add);
    resize(560, 400);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmSub::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFrmSub::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    Dataset* item = &sdata().Stock;
    connect(item, &Dataset::currentChanged, this, &TFrmSub::showItem);
    connect(item, &Dataset::reset, this, &TFrmSub::showItem);
}

TFrmSub::~TFrmSub() = default;

void TFrmSub::showItem()
{
    Dataset& item = sdata().Stock;
    const bool live = item.isActive() && !item.isEmpty();
    DBText1->setText(live ? item.field(QStringLiteral("Arabic_Name")).asString() : QString());
    DBText2->setText(live ? item.field(QStringLiteral("Barcode")).asString() : QString());
}

void TFrmSub::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded(Session::prompter(), [this] { subs_->reopen(); });
    showItem();
    applyRights();
}

void TFrmSub::SpeedButton1Click()
{
    guarded(Session::prompter(), [this] { subs_->add(Edit1->text()); });
    showItem();
}
