/*
 * Records each text in call order and takes the answers to confirmations from a queue.
 */
#include "prompter.h"

#include <QStringList>

void ScriptedPrompter::info(const QString& text)
{
    m_messages.append({Kind::Info, text});
}

bool ScriptedPrompter::confirm(const QString& text)
{
    m_messages.append({Kind::Confirm, text});
    // With true queued and a default of false, the first confirm returns true and the next one
    // false.
    return m_answers.isEmpty() ? m_defaultAnswer : m_answers.dequeue();
}

void ScriptedPrompter::error(const QString& text)
{
    m_messages.append({Kind::Error, text});
}

QStringList ScriptedPrompter::texts(Kind kind) const
{
    QStringList result;
    for (const Message& m : m_messages)
        if (m.kind == kind)
            result.append(m.text);
    return result;
}
