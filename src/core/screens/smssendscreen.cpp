/*
 * Lets the user find customers in a grid and send them a message, their balance or a file. Each
 * button hands the current texts to logic_ inside guarded, and the grid shows the logic's own
 * customer dataset through a model. The file path lives only in Edit3, which is emptied at every
 * show and close, so a file chosen earlier is not sent by mistake the next time.
 */
#include "screens/smssendscreen.h"

#include "datamodule.h"
#include "screens.h"
#include "datasetmodel.h"
#include "format.h"
#include "screens/mainwindow.h"
#include "ui/grids.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>

TSMSSend::TSMSSend(QWidget* parent)
    : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint), logic_(sdata(), prompter())
{
    setupUi(this);
    setModal(false);
    // Groups thousands and keeps two decimals: 1234.5 appears as 1,234.50.
    auto money = [](const QVariant& v) { return formatNumber(v.toDouble(), QStringLiteral("#,##0.00")); };
    auto* model = new DatasetModel(&logic_.customers(), this);
    model->setColumns({{QStringLiteral("AccNo"), QStringLiteral("Code"), 70, {}, true},
                       {QStringLiteral("AccountName"), QStringLiteral("Name"), 220, {}, true},
                       {QStringLiteral("WhatsAppNo"), QStringLiteral("WhatsApp"), 120, {}, true},
                       {QStringLiteral("areyaname"), QStringLiteral("Area"), 100, {}, true},
                       {QStringLiteral("netbalance"), QStringLiteral("Net Balance"), 100, money, true}});
    setUpGrid(DBGrid1, model);

    // Both searches run at every change of their text, so the grid follows the typing.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) { guarded([&] { logic_.searchName(t); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) { guarded([&] { logic_.searchPhone(t); }); });
    // The message is read at the click, so the lambda sends what the box holds at that moment.
    connect(btnSms, &QPushButton::clicked, this,
            [this] { guarded([&] { logic_.announceToAll(MemMessage->toPlainText()); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded([&] { logic_.announceToSelected(MemMessage->toPlainText()); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([&] { logic_.balanceToAll(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([&] { logic_.balanceToSelected(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([&] { logic_.fileToAll(Edit3->text()); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { guarded([&] { logic_.fileToSelected(Edit3->text()); }); });
    // Blanks around a pasted number are cut off before it is used.
    connect(Button6, &QPushButton::clicked, this,
            [this] { guarded([&] { logic_.fileToNumber(Edit3->text(), Ednum->text().trimmed()); }); });
    connect(BtnFileSelect, &QPushButton::clicked, this, &TSMSSend::BtnFileSelectClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

TSMSSend::~TSMSSend() = default;

void TSMSSend::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit3->clear();
    guarded([&] { logic_.open(); });
    // Comes last because QDialog::showEvent may place the window itself and would otherwise undo
    // the centring.
    centreOnMainWindow(*this);
}

void TSMSSend::closeEvent(QCloseEvent* event)
{
    Edit3->clear();
    QDialog::closeEvent(event);
}

void TSMSSend::BtnFileSelectClick()
{
    const QString file = QFileDialog::getOpenFileName(this);
    // Cancelling the dialog gives an empty name; the file chosen before then stays.
    if (!file.isEmpty())
        Edit3->setText(file);
}
