#pragma once

#include "catalog.h"
#include "connection.h"
#include "reportmenu.h"
#include "rowsource.h"
#include "statement.h"

#include <memory>

class DataModule;
class EmailSender;
class Prompter;

namespace Statements {

// The table a statement screen keeps its rows in: `ID` and eleven texts.
TableDef rowTable();

// The statement of account screen's logic: the account chosen, the rows
// built and kept as a table of the screen's own (so two screens never share
// rows; see RowSourceTable),
// searched by its four boxes, printed, saved and exported. Print, PDF and
// Excel build the rows again first, so what is printed is what the period
// and choices on the screen say.
class StatementMenu : public ReportMenu {
public:
    explicit StatementMenu(DataModule& dm);
    ~StatementMenu() override;

    // The menu's tick box and kinds (the order of "All", "Debit", "Credit").
    enum Option { Foreign };

    // The account list's pick; 0: none.
    void choose(qint64 account) { account_ = account; }
    qint64 account() const { return account_; }

    // "Refresh": the statement built and its rows written to the screen's
    // table. Rows stay filtered by the last search.
    const Statement& refresh(const ReportRequest& request);
    const Statement& statement() const { return *built_; }
    // The rows read again as the grid shows them (open).
    Dataset& rows();
    // The same rows where they stand (the grid's current row); null before
    // the first read.
    Dataset* shown() const { return shown_; }
    // A search box: replaces the other boxes' filter.
    Dataset& search(const QString& column, const QString& typed, bool exact = false);
    // "Exit": the rows, the search and the totals emptied.
    virtual void clear();

    // "Email" and "WhatsApp" of "Send to": the statement as a PDF file (see
    // sentPdf) mailed or queued to the account's party (the `AccountsList`
    // row of the account); an account without one sends nothing, silently.
    // True when sent or queued.
    bool email(const ReportRequest& request, EmailSender& sender, Prompter& prompter);
    virtual bool sendWhatsApp(const ReportRequest& request, Prompter& prompter);
    // The file a statement is sent as: "Statment of " + the party's name +
    // ".pdf" in the user's Documents folder (characters no file name may
    // hold become "_").
    static QString pdfPath(const QString& party);

    // "Name:" of the print: the account's number and title.
    QString accountCaption() const;
    // The amount in words, led by the first currency's name.
    QString words() const;

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;
    bool exportSheet(const ReportRequest& request, const QString& path) override;

protected:
    // What a request builds, and how the built statement is laid out in rows.
    virtual Statements::Request statementRequest(const ReportRequest& request) const;
    virtual std::shared_ptr<const RowSource> layout(std::shared_ptr<const Statement> built, const ReportRequest& request);
    // The rows as the grid shows them, for a description.
    ReportRows shownRows();
    DataModule& dataModule() const { return dm_; }

private:
    DataModule& dm_;
    // The rows the grid and the print read: the built statement's, laid
    // out as they are read.
    Connection memory_;
    RowSourceTable table_;
    qint64 account_ = 0;
    std::shared_ptr<const Statement> built_;
    // The lines of the statement before, once nothing reads them: the next
    // build writes into their memory instead of asking the system for as
    // much again (and touching it page by page) on every refresh.
    std::shared_ptr<std::vector<Line>> spare_ = std::make_shared<std::vector<Line>>();
    QString filter_;
    Dataset* shown_ = nullptr;
};

// The full statement screen's logic: a customer's or supplier's statement
// (always every row, in date order) with the item lines of its sales,
// purchases and returns under their ledger rows; "Short Statment" leaves
// the item lines out.
class FullStatementMenu : public StatementMenu {
public:
    explicit FullStatementMenu(DataModule& dm);
    ~FullStatementMenu() override;

    // The menu's tick box.
    enum Option { Short };

    // The party list (`AccountsList`, a cursor of this screen's own): the
    // parties whose name holds the typed text; empty text: every party.
    Dataset& parties();
    void searchParties(const QString& typed);
    // The party list's pick: the party the list stands on. False when none.
    bool choose();
    using StatementMenu::choose;
    QString partyName() const { return party_.name; }
    // "Exit": no party, the rows and both searches emptied.
    void clear() override;

    // "WhatsApp": the statement built, written as a PDF file (pdfPath) and
    // queued for the chosen party's WhatsApp number. True when queued.
    bool sendWhatsApp(const ReportRequest& request, Prompter& prompter) override;

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;

protected:
    Statements::Request statementRequest(const ReportRequest& request) const override;
    std::shared_ptr<const RowSource> layout(std::shared_ptr<const Statement> built, const ReportRequest& request) override;

private:
    struct Party {
        QString name, address, mobile, whatsApp;
    };
    std::unique_ptr<Dataset> parties_;
    Party party_;
};

} // namespace Statements
