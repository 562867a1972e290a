/*
 * Creates items, edits the current one and lists its substitutes, in three windows that work on
 * shared datasets from sdata(), above all Stock. A document starts with newItemFor, which stores
 * its taker on the card and then shows the quick dialog. There BitBtn1 creates the item and runs
 * the card's save without bringing the card up, while BitBtn2 creates it and opens the card for
 * the remaining fields. Either way saving goes through TAdditme::BtnSaveClick, which gives
 * ItemCard::save the quantity, the taker and the caller's datasets, so takeLinesFor has to come
 * first.
 */
#include "screens/itemcardscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "itemcard.h"
#include "itemscreens.h"
#include "rights.h"
#include "screens/classifications.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "session.h"
#include "typedinput.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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

// Enter and the arrows move between the boxes: the window sees their keys first.
void watchKeys(QWidget* window, std::initializer_list<QWidget*> boxes)
{
    for (QWidget* b : boxes)
        b->installEventFilter(window);
}

} // namespace

// ---------------------------------------------------------------- TFrmAddItem

TFrmAddItem::TFrmAddItem(QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    Creat->hide();
    watchKeys(this, {Edit1, Edit2, Edit3, Edit4, Edit5});
    setStyleIcons({{BitBtn1, QStyle::SP_DialogSaveButton},
                   {BitBtn2, QStyle::SP_FileDialogDetailedView},
                   {BitBtn3, QStyle::SP_DialogCloseButton}});

    connect(Creat, &QPushButton::clicked, this, [this] { CreatClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmAddItem::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmAddItem::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmAddItem::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmAddItem::SpeedButton2Click);
}

TFrmAddItem::~TFrmAddItem() = default;

// Category, manufacturer and VAT are prepared anew at each showing. Edit1 and Edit2 are not
// cleared here but in CreatClick after a creation, so text from a refused attempt is still there
// when the dialog returns.
void TFrmAddItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded(prompter(), [this] {
        const double vat = ItemCard::prepareQuickDialog(sdata());
        // The code and the name take what the item's columns take.
        Dataset& item = sdata().Stock;
        if (item.isActive()) {
            limitToField(Edit1, item.field(QStringLiteral("Barcode")));
            limitToField(Edit2, item.field(QStringLiteral("Sub_Catagory_Name")));
        }
        Edit3->clear();
        Edit4->clear();
        // Fifteen significant digits without padding: 5 shows as "5" and 17.5 as "17.5".
        Edit5->setText(QString::number(vat, 'g', 15));
    });
    Edit1->setFocus();
}

// The create step shared by BitBtn1Click and BitBtn2Click, which go on only when it returns true.
// The flag is set in the Created case alone, so a missing name, an existing item and a failure
// inside guarded all count as not made.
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
            // The name box takes the name of the item already there, while the barcode stays as
            // typed so the user can see what clashed.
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
    // The save runs on the card even though it is not brought up, because the card holds the taker
    // that newItemFor stored; a document waiting for the item gets its line this way too.
    additme().BtnSaveClick();
    close();
}

void TFrmAddItem::BitBtn2Click()
{
    if (!CreatClick())
        return;
    // The card comes up before this dialog closes, with the cursor in the Unit_Prince box, since
    // the name and barcode have just been given.
    TAdditme& card = additme();
    bringUp(card);
    card.DBEdit7->setFocus();
    close();
}

void TFrmAddItem::SpeedButton1Click()
{
    // Closing and reopening reads the categories again, so the picker also offers those added
    // since the last read.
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
    // Ctrl+Break can arrive as Key_Cancel or as Key_Pause with Ctrl held, so both close the
    // dialog. Pause alone falls through to QDialog.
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

// Enter in the barcode box only moves on to the name; in the other boxes it creates the item and
// exits. Up returns to the barcode from whichever of them has the focus. Returning true consumes
// the key, which keeps Enter from also reaching QDialog and pressing a default button.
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
    setupUi(this);
    Button1->hide();
    setStyleIcons({{BtnSave, QStyle::SP_DialogSaveButton}, {BitBtn2, QStyle::SP_DialogCloseButton}});
    Dataset* item = &sdata().Stock;
    // Pairs each box with the Stock column it edits. The column names are plain strings the
    // compiler cannot check, so spellings such as "Unit_Prince" and "Dimention" have to stay as
    // the dataset has them.
    const std::pair<QLineEdit*, const char*> bound[] = {
        {DBEdit1, "Sub_Catagory_Name"}, {DBEdit2, "Barcode"},        {DBEdit3, "Sub_Catagory_id"}, {DBEdit4, "menufacturer_name"},
        {DBEdit5, "VAT"},               {DBEdit6, "location"},       {DBEdit7, "Unit_Prince"},     {DBEdit8, "Sales_Price"},
        {DBEdit9, "wholesaleprice"},    {DBEdit10, "Sprice1"},       {DBEdit11, "SPrice2"},        {DBEdit12, "model"},
        {DBEdit13, "weight"},           {DBEdit14, "hscode"},        {DBEdit15, "specification"},  {DBEdit16, "Dimention"}};
    for (const auto& [box, field] : bound) {
        bindField(box, item, QString::fromLatin1(field));
        box->installEventFilter(this);
    }
    bindField(DBCheckBox1, item, QStringLiteral("SpeShowinItemName"));
    bindField(DBCheckBox2, item, QStringLiteral("DimShowinItemName"));
    watchKeys(this, {DBLookupComboBox1, EdQty});
    // EdQty is not bound to a column: its number is read in BtnSaveClick and handed to the save as
    // the quantity.
    EdQty->setValidator(new FieldValidator(FieldType::Float, EdQty));

    // The path Enter takes differs from the boxes' numbering: DBEdit11 leads to DBEdit5, then to
    // EdQty. DBEdit2 and DBEdit3 are left out, so Enter in them is not redirected.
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
    // Selects the current item's unit in the list. A closed or empty dataset, a null unit and an
    // id the list lacks all end at index -1, which shows no unit instead of the previous item's.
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

// Rebuilds the list from Units and then selects the item's unit again, because clearing drops the
// selection. With ids 1 and 2 in the first two rows, a Unit_Id of 2 selects index 1 and a null one
// selects -1. If Units is closed, the list stays empty.
void TAdditme::fillUnits()
{
    Dataset& units = sdata().Units;
    const QSignalBlocker quiet(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    if (!units.isActive())
        return;
    // The id is stored as an int because the lookups search with toInt().
    for (int row = 0; row < units.recordCount(); ++row)
        DBLookupComboBox1->addItem(units.valueAt(row, QStringLiteral("Name_Eng")).toString(),
                                   units.valueAt(row, QStringLiteral("Uni_Id")).toInt());
    Dataset& item = sdata().Stock;
    const QVariant unit = item.isActive() && !item.isEmpty() ? item.field(QStringLiteral("Unit_Id")).value() : QVariant();
    DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
}

// The units are loaded at each showing, so changes made to them while the card was hidden appear.
// The taker is left alone here, as takeLinesFor has set it before the card is shown.
void TAdditme::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    EdQty->setText(QStringLiteral("0"));
    refreshCatagory();
    fillUnits();
}

// Replaces whatever an earlier caller left. The datasets are borrowed pointers, so they have to
// stay alive until the card closes or another call replaces them.
void TAdditme::takeLinesFor(LineTaker take, std::vector<Dataset*> cursors)
{
    take_ = std::move(take);
    callerCursors_ = std::move(cursors);
}

void newItemFor(QWidget& opener, LineTaker take, std::vector<Dataset*> cursors)
{
    // The taker goes to the card, not to the quick dialog, and before that dialog opens: both of
    // its create buttons end up at the card's save.
    additme().takeLinesFor(std::move(take), std::move(cursors));
    bringUpOver(frmAddItem(), opener);
}

void TAdditme::BtnSaveClick()
{
    Prompter& prompter = Session::prompter();
    bool added = false;
    guarded(prompter, [&] {
        // The text is converted inside guarded, so a conversion error is handled like a failed
        // save and leaves added false.
        const double qty = TypedInput::number(FieldType::Float, EdQty->text()).toDouble();
        added = ItemCard::save(sdata(), qty, take_, callerCursors_);
    });
    // Reset whatever the outcome, so that a second save does not bring in the same quantity again:
    // after saving with 5, pressing F2 once more passes 0.
    EdQty->setText(QStringLiteral("0"));
    if (!added)
        return;  // the item alone: the card stays open
    // Reached only when a line was added. After a failure the card stays open with its taker and
    // datasets in place, so another attempt can still reach the document.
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

// Runs on the user's choice only, since activated is not sent when code changes the index.
// Choosing the same unit again does send it, so chooseUnit is called then as well.
void TAdditme::DBLookupComboBox1CloseUp(int index)
{
    if (index < 0)
        return;
    guarded(Session::prompter(), [&] {
        ItemCard::chooseUnit(sdata(), DBLookupComboBox1->itemData(index), DBLookupComboBox1->itemText(index));
    });
}

// Forgets the document along with the card; otherwise the next item saved here could add its line
// to a document that did not ask for it, or use datasets already gone.
void TAdditme::closeEvent(QCloseEvent* event)
{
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
        // EdQty is handled first because it is the last entry of order_ and has no next box: Enter
        // leads from it to BtnSave, and the following press saves.
        if (watched == EdQty) {
            BtnSave->setFocus();
            return true;
        }
        const int at = order_.indexOf(qobject_cast<QWidget*>(watched));
        // A widget outside the list gives -1 and falls through to QDialog.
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
    setupUi(this);
    setStyleIcons({{SpeedButton1, QStyle::SP_FileDialogNewFolder}, {BitBtn1, QStyle::SP_DialogCloseButton}});
    // The model reads the list inside subs_, which therefore has to exist by now; the initialiser
    // list creates it.
    model_ = new DatasetModel(&subs_->list, this);
    model_->setColumns({{QStringLiteral("Barcode"), QStringLiteral("Part No."), 160, {}, true},
                        {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, {}, true},
                        {QStringLiteral("Purchase_Price"), QStringLiteral("Purchase Price"), 110, masked("#,##0.00"), true},
                        {QStringLiteral("Sales_Price"), QStringLiteral("Sales Price"), 110, masked("#,##0.00"), true}});
    setUpGrid(DBGrid6, model_);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmSub::SpeedButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFrmSub::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    Dataset* item = &sdata().Stock;
    // The labels follow Stock both when its current record moves and when its data is reloaded.
    connect(item, &Dataset::currentChanged, this, &TFrmSub::showItem);
    connect(item, &Dataset::reset, this, &TFrmSub::showItem);
}

TFrmSub::~TFrmSub() = default;

void TFrmSub::showItem()
{
    Dataset& item = sdata().Stock;
    // Without a current record the labels go blank, and no field is read.
    const bool live = item.isActive() && !item.isEmpty();
    DBText1->setText(live ? item.field(QStringLiteral("Arabic_Name")).asString() : QString());
    DBText2->setText(live ? item.field(QStringLiteral("Barcode")).asString() : QString());
}

void TFrmSub::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The substitutes are read again at each showing, for the item current at that moment. The
    // labels are filled outside guarded, so they name the item even when this read fails.
    guarded(Session::prompter(), [this] { subs_->reopen(); });
    showItem();
    applyRights();
}

void TFrmSub::SpeedButton1Click()
{
    // Both the button and Enter in Edit1 arrive here. The part number stays in the box afterwards,
    // whether or not it was added.
    guarded(Session::prompter(), [this] { subs_->add(Edit1->text()); });
    showItem();
}
