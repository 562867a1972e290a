#include "ui/widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap icon,
                        int minHeight)
{
    auto* b = icon == QStyle::SP_CustomBase ? new QPushButton(caption, parent)
                                            : new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (minHeight > 0)
        b->setMinimumHeight(minHeight);
    return b;
}

QToolButton* dots(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral(":::"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* hiddenBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->hide();
    return box;
}

int keyOf(QEvent* event)
{
    return event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void openPicker(QWidget& list, QLineEdit& callerBox, const QString& callerCode)
{
    callerBox.setText(callerCode);
    bringUp(list);
}

void bringUp(QWidget& window)
{
    window.show();
    window.raise();
}
