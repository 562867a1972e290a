#include "screens/currencyfile.h"
#include "screens/currencygrid.h"

#include "currencies.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "dberror.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString rateText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

// Rates keep every decimal typed (a spin box would cut them to two); an empty
// box clears the rate.
class RateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QLineEdit(parent);
        auto* validator = new QDoubleValidator(box);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        box->setValidator(validator);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(rateText(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (text.isEmpty()) {
            model->setData(index, QVariant());
            return;
        }
        bool ok = false;
        const double rate = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(rate))
            model->setData(index, rate);
    }
};

} // namespace

CurrencyGrid::CurrencyGrid(QWidget* parent) : QTableView(parent)
{
    Dataset& list = sdata().CurrencyList;
    model_ = new DatasetModel(&list, this);
    model_->setColumns({
        {QStringLiteral("CurrencyName"), QStringLiteral("Description"), 220, {}, false},
        {QStringLiteral("CurrencyRate"), QStringLiteral("Rate"), 100, rateText, false},
        {QStringLiteral("CurrencySing"), QStringLiteral("Sign"), 80, {}, false},
    });
    setModel(model_);
    setItemDelegateForColumn(1, new RateDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < model_->columns().size(); ++c)
        setColumnWidth(c, model_->columns()[c].width);
    horizontalHeader()->setStretchLastSection(true);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CurrencyGrid::rowLeft);
    connect(model_, &QAbstractItemModel::modelReset, this, &CurrencyGrid::followDataset);
    connect(&list, &Dataset::currentChanged, this, &CurrencyGrid::followDataset);
}

// The grid's current row is the dataset's: the row being inserted sits
// below the stored ones.
void CurrencyGrid::followDataset()
{
    const Dataset& list = sdata().CurrencyList;
    const int row = list.state() == DatasetState::Insert ? list.recordCount() : list.recNo();
    if (row < 0 || row >= model_->rowCount())
        return;
    following_ = true;
    const int column = std::max(currentIndex().column(), 0);
    setCurrentIndex(model_->index(row, column));
    following_ = false;
}

void CurrencyGrid::rowLeft(const QModelIndex& current, const QModelIndex& previous)
{
    if (following_ || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    Dataset& list = sdata().CurrencyList;
    if (list.state() == DatasetState::Insert && current.row() == list.recordCount())
        return;
    if (!Currencies::storePending(sdata(), *prompter_)) {
        // The row could not be stored: stay on it with the user's typing.
        QMetaObject::invokeMethod(this, &CurrencyGrid::followDataset, Qt::QueuedConnection);
        return;
    }
    if (current.row() < list.recordCount())
        list.moveTo(current.row());
    else
        followDataset();
}

void CurrencyGrid::commitEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CurrencyGrid::keyPressEvent(QKeyEvent* event)
{
    Dataset& list = sdata().CurrencyList;
    if (state() != QAbstractItemView::EditingState && list.isActive()) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (event->key() == Qt::Key_Insert && !ctrl) {
            Currencies::insertRow(sdata(), *prompter_);
            return;
        }
        if (event->key() == Qt::Key_Delete && ctrl) {
            Currencies::deleteCurrent(sdata(), *prompter_);
            return;
        }
        if (event->key() == Qt::Key_Escape && list.state() != DatasetState::Browse) {
            list.cancel();
            followDataset();
            return;
        }
        if (event->key() == Qt::Key_Down) {
            // Down from the last row adds one; from a new row nobody typed
            // into it does nothing, from a typed one it stores it and adds the next.
            if (list.state() == DatasetState::Insert) {
                if (list.modified() && Currencies::storePending(sdata(), *prompter_))
                    Currencies::insertRow(sdata(), *prompter_);
                return;
            }
            if (list.isEmpty() || currentIndex().row() == list.recordCount() - 1) {
                Currencies::insertRow(sdata(), *prompter_);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

TCurrencyFile::TCurrencyFile(QWidget* parent) : Screen(parent, Qt::Window)
{
    build();
}

TCurrencyFile::TCurrencyFile(Prompter& prompter, QWidget* parent) : Screen(parent, Qt::Window)
{
    setPrompter(prompter);
    build();
}

TCurrencyFile::~TCurrencyFile() = default;

void TCurrencyFile::build()
{
    setupUi(this);
    DBGrid1->setPrompter(prompter());
    connect(BitBtn1, &QPushButton::clicked, this, &TCurrencyFile::BitBtn1Click);
}

void TCurrencyFile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TCurrencyFile::FormShow()
{
    try {
        Currencies::reopen(sdata());
    } catch (const DbError& e) {
        prompter().error(e.message());
    }
    DBGrid1->setFocus();
}

void TCurrencyFile::BitBtn1Click()
{
    close();
}

// Leaving the list leaves the row being typed, so it is stored like any other.
void TCurrencyFile::closeEvent(QCloseEvent* event)
{
    DBGrid1->commitEditor();
    if (!Currencies::storePending(sdata(), prompter())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
