/*
 * Puts the prompter's messages into modal message boxes, so the caller waits until the user has
 * answered.
 */
#include "screens/messageboxprompter.h"

#include <QMessageBox>

void MessageBoxPrompter::info(const QString& text)
{
    QMessageBox::information(m_parent, QString(), text);
}

bool MessageBoxPrompter::confirm(const QString& text)
{
    // Enter takes the default Ok; Escape or closing the box gives Cancel and so returns false.
    return QMessageBox::question(m_parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok)
        == QMessageBox::Ok;
}

void MessageBoxPrompter::error(const QString& text)
{
    QMessageBox::critical(m_parent, QString(), text);
}
