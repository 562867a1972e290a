#include "screens/mainwindow.h"

#include <QLabel>
#include <QPushButton>

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Storvane"));
    userid = new QLabel(this);
    userid->setObjectName(QStringLiteral("userid"));
    userid->hide();
    USERNAME = new QLabel(this);
    USERNAME->setObjectName(QStringLiteral("USERNAME"));
    wait = new QLabel(QStringLiteral("Please Wait....."), this);
    wait->setObjectName(QStringLiteral("wait"));
    wait->hide();
    Year = new QLabel(QStringLiteral("Year"), this);
    Year->setObjectName(QStringLiteral("Year"));
    Year->hide();
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(50000);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(5000);
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(100);
}

QObject* TForm1::control(const QString& name) const
{
    return findChild<QObject*>(name);
}

void TForm1::showFullMenu(bool full)
{
    fullMenu_ = full;
}
