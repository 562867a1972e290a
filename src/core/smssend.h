#pragma once

#include "dataset.h"

#include <QString>
#include <functional>

class DataModule;
class Prompter;

// What the outbox screen "Send WthasApp" does: announcements, balance
// messages and files queued for customers in the WhatsApp outbox. The screen
// lists the customers on a cursor of its own, so its searches never move or
// filter another screen's list of accounts; its current row is the selected
// customer. Every action walks customers only, whatever was searched.
class SmsSend {
public:
    SmsSend(DataModule& dm, Prompter& prompter);

    Dataset& customers() { return list_; }

    // Showing the screen: balances brought up to date, all customers listed.
    void open();
    // The name search (Edit2) and the phone search (Edit1); empty text lists
    // all customers again.
    void searchName(const QString& text);
    void searchPhone(const QString& text);

    void announceToAll(const QString& memo);       // "SMS to All": announcement
    void announceToSelected(const QString& memo);  // "SMS to Selected": announcement
    void balanceToAll();                           // "SMS to All": balance
    void balanceToSelected();                      // "SMS to Selected": balance
    void fileToAll(const QString& file);           // "File to All"
    void fileToSelected(const QString& file);      // "File to Selected"
    void fileToNumber(const QString& file, const QString& number);  // "File to Number"

private:
    QString companyName();
    QString balanceText();
    // Runs `row` on every listed customer in one transaction of the outbox,
    // so a failure part-way queues nothing and the user can simply try again.
    void forEachListed(const std::function<void()>& row);

    DataModule& dm_;
    Prompter& prompter_;
    Dataset list_;
};
