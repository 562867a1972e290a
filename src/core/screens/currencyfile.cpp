/*
 * Puts the currency list in a window with one grid and a rate column that takes plain typed
 * numbers. Showing the window reopens the currencies, and leaving it by the button or the title
 * bar passes through closeEvent, which waits for the grid to store its pending row. The prompter
 * has to be set before build, because build hands it to the grid.
 */
#include "screens/currencyfile.h"
#include "screens/currencygrid.h"

#include "currencies.h"
#include "datamodule.h"
#include "dberror.h"
#include "ui/grids.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Rates keep every decimal typed (a spin box would cut them to two); an empty
// box clears the rate.
class RateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QLineEdit(parent);
        auto* validator = new QDoubleValidator(box);
        // Fixes the decimal point as a dot to match the parse in setModelData, so 3.6725 reads the
        // same under a locale that uses commas.
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        box->setValidator(validator);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(plainNumber(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (text.isEmpty()) {
            model->setData(index, QVariant());
            return;
        }
        bool ok = false;
        // A lone minus sign passes the validator as unfinished input but does not parse, so the
        // row keeps its earlier rate.
        const double rate = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(rate))
            model->setData(index, rate);
    }
};

} // namespace

CurrencyGrid::CurrencyGrid(QWidget* parent) : ListGrid(parent)
{
    setUp(&sdata().CurrencyList, {
                                     {QStringLiteral("CurrencyName"), QStringLiteral("Description"), 220, {}, false},
                                     {QStringLiteral("CurrencyRate"), QStringLiteral("Rate"), 100, plainNumber, false},
                                     {QStringLiteral("CurrencySing"), QStringLiteral("Sign"), 80, {}, false},
                                 });
    // Column 1 is the rate's place in the list above, so moving the rate there means changing the
    // number here.
    setItemDelegateForColumn(1, new RateDelegate(this));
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
    // Spontaneous show events come from the window system, as on restoring a minimised window, and
    // do not reload the list.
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
    if (!DBGrid1->storePending()) {
        event->ignore();
        return;
    }
    // QDialog's handler would call the empty reject(), find the window still visible and refuse
    // the close, so QWidget's is called instead.
    QWidget::closeEvent(event);
}
