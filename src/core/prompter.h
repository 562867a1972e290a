#pragma once

#include "dberror.h"

#include <QList>
#include <QQueue>
#include <QString>

// Logic never opens a message box itself: it talks to the user through a
// Prompter, so the same code runs under a window and under a test.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void info(const QString& text) = 0;
    // OK/Cancel; true on OK.
    virtual bool confirm(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
};

// Runs an action; a database refusal is shown to the user and the caller
// goes on as it was. False when it was refused.
template <class Fn>
bool guarded(Prompter& prompter, Fn fn)
{
    try {
        fn();
        return true;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
}

// For tests: records every text in the order shown and answers confirmations
// from a queue, falling back to a default answer when the queue is empty.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Info, Confirm, Error };
    struct Message {
        Kind kind;
        QString text;
        bool operator==(const Message&) const = default;
    };

    explicit ScriptedPrompter(bool defaultAnswer = true) : m_defaultAnswer(defaultAnswer) {}

    void info(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;

    void queueAnswer(bool answer) { m_answers.enqueue(answer); }
    void setDefaultAnswer(bool answer) { m_defaultAnswer = answer; }

    const QList<Message>& messages() const { return m_messages; }
    // The texts of one kind, in order.
    QStringList texts(Kind kind) const;
    void clear() { m_messages.clear(); m_answers.clear(); }

private:
    QList<Message> m_messages;
    QQueue<bool> m_answers;
    bool m_defaultAnswer;
};
