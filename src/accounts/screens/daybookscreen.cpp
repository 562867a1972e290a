/*
 * Shows the period's documents in a grid that a report menu object fills. Opening from the main
 * menu loads the users, ticks two options and builds at once; Button3 builds again from the
 * controls as they stand. The two search boxes and the row opener then work on the dataset that
 * object holds, and closing the window clears it.
 */
#include "daybookscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "daybook.h"
#include "latin1.h"
#include "screens/screens.h"
#include "screens/userchoices.h"
#include "ui/drilldown.h"
#include "ui/grids.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

// A QPointer turns null when the window is destroyed, so no dangling address is left behind.
QPointer<TTranAccRepMenu> theDayBook;

// Block and account headings on pink, totals in red.
class DayBookModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // The mark is read from col9 of the row, whichever column is asked for, so a whole row takes
    // the colour: "H" gives a pink background, "T" red text. Other marks and roles fall through to
    // the base model.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.isValid() && dataset()) {
            const QString mark = dataset()->valueAt(index.row(), s("col9")).toString();
            if (role == Qt::BackgroundRole && mark == QLatin1String("H"))
                return QColor(0xFF, 0x69, 0xB4);
            if (role == Qt::ForegroundRole && mark == QLatin1String("T"))
                return QColor(Qt::red);
        }
        return DatasetModel::data(index, role);
    }
};

} // namespace

TTranAccRepMenu& dayBookScreen()
{
    return screenOnFirstUse(theDayBook);
}

TTranAccRepMenu::TTranAccRepMenu(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // The lambda decides the type behind menu(); dayBook() casts to that type without a check, so
    // the two must change together.
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .options = {ChkPurchase, ChkPreturn, Chksales, ChkSreturn, ChkCash, ChkExp, ChkOpen, ChkUser},
                 .preview = Button1,
                 .pdf = Button10,
                 .exit = Button2},
                [] { return std::make_unique<DayBook::DayBookMenu>(sdata()); });
    connect(Button3, &QPushButton::clicked, this, &TTranAccRepMenu::refresh);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TTranAccRepMenu::openRow);
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { dayBook().chooseUser(DBLookupComboBox1->currentData().toLongLong()); });
    // textEdited fires for typing only, so the clear() calls in refresh() and searchRows() do not
    // start another search.
    for (QLineEdit* box : {ButtonedEdit3, ButtonedEdit4})
        connect(box, &QLineEdit::textEdited, this, [this, box] { searchRows(box); });
}

TTranAccRepMenu::~TTranAccRepMenu() = default;

DayBook::DayBookMenu& TTranAccRepMenu::dayBook()
{
    return static_cast<DayBook::DayBookMenu&>(menu());
}

Screen::MenuOpening TTranAccRepMenu::fromMainMenu()
{
    guarded([this] { showUsers(DBLookupComboBox1); });
    // The ticks are set before refresh() takes its request, so the first build includes them.
    Chksales->setChecked(true);
    ChkCash->setChecked(true);
    const MenuOpening opening = ReportScreen::fromMainMenu();
    refresh();
    return opening;
}

void TTranAccRepMenu::refresh()
{
    const ReportRequest r = request();
    ButtonedEdit3->clear();
    ButtonedEdit4->clear();
    guarded([&] {
        Dataset& rows = dayBook().refresh(r);
        // The model is made once and keeps the address of this dataset, so the menu object has to
        // return the same one on later builds. If the first build throws, rows_ stays null and the
        // next call tries again.
        if (!rows_) {
            rows_ = new DayBookModel(&rows, this);
            rows_->setColumns({{s("col1"), s("Date"), 90},
                               {s("col2"), s("Description"), 280},
                               {s("col3"), s("Ref No."), 80},
                               {s("col4"), s("Cash"), 100},
                               {s("col5"), s("Credit"), 100},
                               {s("col6"), s("Total"), 100},
                               {s("col7"), s("Type"), 50}});
            setUpGrid(DBGrid2, rows_);
        }
    });
}

void TTranAccRepMenu::searchRows(QLineEdit* box)
{
    // One search counts at a time: typing in ButtonedEdit3 searches col2 and empties the other
    // box, which searches col3.
    QLineEdit* other = box == ButtonedEdit3 ? ButtonedEdit4 : ButtonedEdit3;
    other->clear();
    guarded([&] { dayBook().search(box == ButtonedEdit3 ? s("col2") : s("col3"), box->text()); });
}

void TTranAccRepMenu::openRow()
{
    Dataset* rows = dayBook().shown();
    // Without a current row there is no type (col7) or reference (col3) to open.
    if (!rows || !rows->isActive() || rows->isEmpty())
        return;
    guarded([&] { DocumentOpeners::open(rows->field(s("col7")).asString(), rows->field(s("col3")).asString()); });
}

void TTranAccRepMenu::closeEvent(QCloseEvent* event)
{
    guarded([&] { dayBook().clear(); });
    ReportScreen::closeEvent(event);
}

bool TTranAccRepMenu::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (receiver == DBGrid2 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        openRow();
        return true;
    }
    // Ctrl+Delete is reported as handled and does nothing, so it does not reach the grid.
    if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier)
        return true;
    return ReportScreen::keyPreview(receiver, key);
}
