/*
 * Builds the rows of the two statement screens, searches them, and turns them into prints, sheets,
 * PDF files, e-mails and WhatsApp messages. Each run goes through refresh(): it takes what to
 * build from the virtual statementRequest(), passes the result to the virtual layout(), and shows
 * the rows as a table on the screen's own connection, where describe() points the grid and the
 * print. report() and exportSheet() refresh first, so the send actions also use rows built for
 * their own request. The full statement overrides the request, the layout, the columns and the
 * print, and keeps a copy of the party picked.
 */
#include "statementreport.h"

#include "latin1.h"
#include "currencies.h"
#include "datamodule.h"
#include "emailsender.h"
#include "dataset.h"
#include "filter.h"
#include "output.h"
#include "parties.h"
#include "prompter.h"
#include "ruleutil.h"
#include "whatsappoutbox.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace Statements {

namespace {

QString col(int n)
{
    return s("col%1").arg(n);
}

// The counter is never reset, so the names run StatementRows1, StatementRows2 and so on, and a
// screen opened later does not reuse the name of one still open.
QString connectionName()
{
    static int made = 0;
    return s("StatementRows%1").arg(++made);
}

} // namespace

// The text columns are col1 to col11, the names the descriptions refer to; the statement describes
// eight of them and the full statement nine. A description that needs a twelfth needs it added
// here too.
TableDef rowTable()
{
    TableDef t;
    t.name = s("TransactionTMP");
    t.key = s("ID");
    t.columns << ColumnDef{s("ID"), FieldType::Integer, 0, true};
    for (int i = 1; i <= 11; ++i)
        t.columns << ColumnDef{col(i), FieldType::Text, 255};
    return t;
}

// Members are built in the order the class declares them, so memory_ has to stay declared before
// table_, which is constructed on it. built_ starts as an empty statement so that statement(),
// accountCaption() and words() can be called before the first refresh().
StatementMenu::StatementMenu(DataModule& dm)
    : ReportMenu(dm.VaredizovADO),
      dm_(dm),
      memory_(connectionName()),
      table_(memory_, rowTable()),
      built_(std::make_shared<Statement>())
{
}

StatementMenu::~StatementMenu() = default;

// Kind 1 lists debits and kind 2 credits; any other value falls back to listing everything.
Statements::Request StatementMenu::statementRequest(const ReportRequest& r) const
{
    return {.account = account_,
            .period = r.period,
            .foreign = r.option(Foreign),
            .listed = r.kind == 1 ? Listed::Debit : r.kind == 2 ? Listed::Credit : Listed::All};
}

std::shared_ptr<const RowSource> StatementMenu::layout(std::shared_ptr<const Statement> built, const ReportRequest&)
{
    return StatementRows::statement(std::move(built));
}

// The description points at this menu's own connection, so it must not be used after the menu is
// gone. Ordering by ID keeps a search from changing the order of the rows.
ReportRows StatementMenu::shownRows()
{
    return {.table = rowTable().name, .filter = filter_, .order = s("ID"), .connection = &memory_};
}

// Not virtual itself: a derived screen changes the result through statementRequest() and layout().
// The search in filter_ is left alone, so the new rows come back filtered as before.
const Statement& StatementMenu::refresh(const ReportRequest& request)
{
    // The build takes over the spare buffer, and the deleter hands it back when the last holder
    // lets the statement go. The deleter owns a share of spare_, so it still works if a statement
    // outlives the menu. The statement on show is still alive during a build, so two buffers take
    // turns: the second refresh allocates its own, and the third can reuse the first one's.
    std::shared_ptr<const Statement> st(new Statement(build(connection(), statementRequest(request), std::move(*spare_))),
                                        [spare = spare_](const Statement* done) {
                                            auto* kept = const_cast<Statement*>(done);
                                            // Only a larger buffer replaces the spare one.
                                            // Clearing destroys the lines but keeps the capacity,
                                            // which is the part worth saving.
                                            if (kept->lines.capacity() > spare->capacity()) {
                                                kept->lines.clear();
                                                *spare = std::move(kept->lines);
                                            }
                                            delete kept;
                                        });
    // The table changes over to the new rows before built_ drops the old statement, so the table
    // is not left reading lines whose buffer has gone back to the spare.
    table_.show(layout(st, request));
    built_ = std::move(st);
    rows();
    return *built_;
}

// describe() is virtual, so the full statement's own columns are read here too. It ignores its
// request, which is why an empty one will do.
Dataset& StatementMenu::rows()
{
    shown_ = &ReportMenu::rows(describe({}));
    return *shown_;
}

// Only the filter changes and the rows are read again; the statement itself is not rebuilt.
Dataset& StatementMenu::search(const QString& column, const QString& typed, bool exact)
{
    filter_ = rowFilter(column, typed, exact);
    return rows();
}

void StatementMenu::clear()
{
    table_.show(nullptr);
    // Letting the old statement go can put its buffer into the spare, so the spare is emptied
    // after this line; the other way round the memory would be kept. The chosen account stays as
    // it is.
    built_ = std::make_shared<Statement>();
    *spare_ = {};
    filter_.clear();
    rows();
}

QString StatementMenu::pdfPath(const QString& party)
{
    QString name = s("Statment of ") + party;
    // A party named "A/B" gives "Statment of A_B.pdf". Without this a slash in the name would be
    // taken as a folder.
    name.replace(QRegularExpression(s("[/\\\\:*?\"<>|]")), s("_"));
    return QDir(documentsFolder()).filePath(name + s(".pdf"));
}

namespace {

// The party of a posting account: its name, e-mail and WhatsApp number.
std::optional<QStringList> partyOf(Connection& c, qint64 account)
{
    const QList<QVariantList> rows = RuleUtil::allRows(
        c, s("SELECT {AccountName}, {emailaddress}, {WhatsAppNo} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
        {account}, 3);
    // Account 0 means none is chosen, so it has no party even if a row carries that number. Where
    // several rows share an account, the lowest Id wins.
    if (!account || rows.isEmpty())
        return std::nullopt;
    return QStringList{rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString()};
}

} // namespace

bool StatementMenu::email(const ReportRequest& request, EmailSender& sender, Prompter& prompter)
{
    // The party is looked up before anything is built, so an account without one leaves no file
    // behind.
    const auto party = partyOf(connection(), account_);
    if (!party)
        return false;
    const QString path = pdfPath(party->at(0));
    savePdf(report(request), path);
    sender.Emailto = party->at(1);
    sender.Subject = s("SOA from ") + dm_.Company.field(s("Compnayname")).asString();
    sender.Body = QStringList{s("Statment of Account"), s("From ") + dateText(request.period.from),
                              s("To ") + dateText(request.period.to)}
                      .join(u'\n');
    sender.Attachment = path;
    return sender.BtnSendEmail(dm_, prompter);
}

bool StatementMenu::sendWhatsApp(const ReportRequest& request, Prompter& prompter)
{
    const auto party = partyOf(connection(), account_);
    if (!party)
        return false;
    if (!prompter.confirm(s("Send WhatsApp ")))
        return false;
    const QString number = party->at(2).trimmed();
    // The question and the number are settled before the file is written, so a refusal here costs
    // no build and leaves no PDF.
    if (number.isEmpty()) {
        prompter.info(s("WhatsApp Number not define in customer data"));
        return false;
    }
    // Only a file written now is queued.
    const QString path = pdfPath(party->at(0));
    savePdf(report(request), path);
    WhatsAppOutbox::queueFile(dm_, number, path, std::nullopt);
    prompter.info(s("Sended to WhatsApp Getway"));
    return true;
}

QString StatementMenu::accountCaption() const
{
    return s("%1: %2").arg(built_->account.number).arg(built_->account.title);
}

QString StatementMenu::words() const
{
    // The currency list is opened on demand, as nothing here ensures that another screen has
    // opened it.
    if (!dm_.CurrencyList.isActive())
        dm_.CurrencyList.open();
    return Currencies::amountInWords(dm_, std::fabs(built_->wordsAmount()));
}

ReportDescription StatementMenu::describe(const ReportRequest&)
{
    // Millimetres; report() places its totals by this width and by the 8 of the side column, so
    // the numbers there must change with it.
    const double amount = 22;
    // The type column holds the received cheques' summary texts too.
    return {.title = s("Statment of Account"),
            .kindLabel = s("Name: ") + accountCaption(),
            .columns = {{s("Date"), col(1), {}, false, 20},
                        {s("Description"), col(2)},
                        {s("Type"), col(3), {}, false, 30},
                        {s("Ref #"), col(4), {}, false, 12},
                        {s("Debit"), col(5), {}, false, amount},
                        {s("Credit"), col(6), {}, false, amount},
                        {s("Balance"), col(7), {}, false, amount},
                        {QString(), col(8), {}, false, 8}},
            .lineNumbers = false,
            .rows = shownRows(),
            .sheet = s("Statement"),
            .fileName = s("Statment of Account")};
}

Report StatementMenu::report(const ReportRequest& request)
{
    // The refresh comes first because the base report reads the rows and the account caption
    // through describe().
    refresh(request);
    Report r = ReportMenu::report(request);
    const double W = r.pageSizeMm().width();
    const TextStyle plain{.size = 9};
    const TextStyle bold{.size = 9, .bold = true};
    const TextStyle right{.size = 9, .bold = true, .align = Qt::AlignRight};
    const QString printed = QDateTime::currentDateTime().toString(s("dd/MM/yyyy hh:mm"));
    // Makes room for the extra line placed at 34.
    r.titleBand.height += 6;
    r.titleBand.items.push_back(rpt::text({0, 34, W / 2, 5}, s("Account Type: ") + built_->account.group, plain));
    r.titleBand.items.push_back(
        rpt::text({W / 2, 34, W / 2, 5}, s("Print Date/Time: ") + printed, {.size = 9, .align = Qt::AlignRight}));

    // No column is summed: the totals are the statement's own.
    r.summary = Band{};
    Band& b = r.summary;
    b.height = 34;
    b.items.push_back(rpt::line({0, 1}, {W, 1}));
    b.items.push_back(rpt::text({0, 2, 40, 5}, s("Total"), bold));
    // Under the Debit and Credit columns (Balance 22 and the side 8 right of them).
    b.items.push_back(rpt::text({W - 74, 2, 22, 5}, amountText(built_->debit), right));
    // The offsets are sums of the column widths: Debit starts at 22 + 22 + 22 + 8 = 74 from the
    // right edge, Credit at 22 + 22 + 8 = 52.
    b.items.push_back(rpt::text({W - 52, 2, 22, 5}, amountText(built_->credit), right));
    b.items.push_back(rpt::text({0, 9, 60, 5}, s("Total Debit: ") + amountText(built_->debit), plain));
    b.items.push_back(rpt::text({60, 9, 60, 5}, s("Total Credit: ") + amountText(built_->credit), plain));
    // The amount is printed without its sign; the side label gets the signed balance and tells
    // which way it stands.
    b.items.push_back(rpt::text({120, 9, W - 120, 5},
                                s("Total Balance: ") + amountText(std::fabs(built_->balance)) + s(" ")
                                    + sideLabel(built_->account.drcr, built_->balance),
                                bold));
    b.items.push_back(rpt::text({0, 15, W, 5}, built_->paymentLabel, plain));
    b.items.push_back(rpt::stretch(rpt::text({0, 20, W, 5}, words(), bold)));
    b.items.push_back(rpt::text({W - 60, 28, 60, 5}, s("Finance Department"), right));
    return r;
}

bool StatementMenu::exportSheet(const ReportRequest& request, const QString& path)
{
    refresh(request);
    return ReportMenu::exportSheet(request, path);
}

// ------------------------------------------------------------ the full statement

FullStatementMenu::FullStatementMenu(DataModule& dm)
    : StatementMenu(dm), parties_(std::make_unique<Dataset>(&dm.VaredizovADO, s("FullStatementParties")))
{
    // This is a cursor of its own on the shared connection, so moving or filtering it does not
    // move the data module's datasets. It is opened on first use.
    parties_->setTableName(s("AccountsList"));
    parties_->setOrder(s("AccountName"));
    parties_->setReadOnly(true);
}

FullStatementMenu::~FullStatementMenu() = default;

Dataset& FullStatementMenu::parties()
{
    if (!parties_->isActive())
        parties_->open();
    return *parties_;
}

void FullStatementMenu::searchParties(const QString& typed)
{
    parties_->setFilter(Parties::nameFilter(typed));
    parties_->setFiltered(!typed.isEmpty());
    if (parties_->isActive())
        parties_->refresh();
    else
        parties_->open();
}

// The party's texts are copied, so moving or searching the list afterwards does not change the
// name on a statement already chosen. The fields are read in the order Party declares its members.
bool FullStatementMenu::choose()
{
    Dataset& list = parties();
    if (list.isEmpty())
        return false;
    auto text = [&](const char* field) { return list.field(s(field)).asString(); };
    party_ = {text("AccountName"), text("Address"), text("mobile"), text("WhatsAppNo")};
    StatementMenu::choose(list.field(s("AccNo")).asInteger());
    return true;
}

void FullStatementMenu::clear()
{
    // The account and the party go first, because the base clear() reads the rows again through
    // describe(), which takes its label and file name from party_. A list that was never opened
    // stays closed.
    StatementMenu::choose(0);
    party_ = {};
    StatementMenu::clear();
    if (parties_->isActive())
        searchParties(QString());
}

// Only the account and the period are passed on. Short here and Foreign in the base class have the
// same value, so reading Foreign would make the "Short Statment" tick box change what is built.
Statements::Request FullStatementMenu::statementRequest(const ReportRequest& r) const
{
    return {.account = account(), .period = r.period};
}

std::shared_ptr<const RowSource> FullStatementMenu::layout(std::shared_ptr<const Statement> built, const ReportRequest& request)
{
    // The item lines are fetched while built still points at the statement; the next line moves it
    // away.
    ItemLines items = request.option(Short) ? ItemLines{} : itemLines(connection(), *built);
    return StatementRows::full(std::move(built), std::move(items));
}

bool FullStatementMenu::sendWhatsApp(const ReportRequest& request, Prompter& prompter)
{
    if (!account())
        return false;
    // Here the PDF is written before the question, so it stays in the Documents folder when the
    // answer is no or the number is too short.
    const QString path = pdfPath(party_.name);
    savePdf(report(request), path);
    if (!prompter.confirm(s("Send to Customer WhatsApp ")))
        return false;
    const QString number = party_.whatsApp.trimmed();
    if (number.size() < 7) {
        prompter.info(s("WhtatApp Number not define then customer data"));
        return false;
    }
    WhatsAppOutbox::queueFile(dataModule(), number, path, std::nullopt);
    prompter.info(s("Sended to WhatsApp"));
    return true;
}

ReportDescription FullStatementMenu::describe(const ReportRequest&)
{
    const double amount = 21;
    return {.title = s("Statment of Account Full"),
            .kindLabel = party_.name,
            .columns = {{s("Date"), col(1), {}, false, 19},
                        {s("Description"), col(2)},
                        {s("Qty"), col(3), {}, false, 14},
                        {s("Price"), col(4), {}, false, 18},
                        {s("Amount"), col(5), {}, false, amount},
                        {s("Ref No"), col(6), {}, false, 13},
                        {s("Debit"), col(7), {}, false, amount},
                        {s("Credit"), col(8), {}, false, amount},
                        {s("Balance"), col(9), {}, false, amount}},
            .lineNumbers = false,
            .rows = shownRows(),
            .fileName = s("Statment of ") + party_.name};
}

Report FullStatementMenu::report(const ReportRequest& request)
{
    refresh(request);
    // Calls the base ReportMenu directly: StatementMenu::report() would refresh a second time and
    // add its own title lines and totals.
    Report r = ReportMenu::report(request);
    const double W = r.pageSizeMm().width();
    const TextStyle plain{.size = 9};
    // The party's name stands by the period; its address and mobile under it.
    const double y = r.titleBand.height;
    r.titleBand.height += 12;
    r.titleBand.items.push_back(rpt::text({0, y, W / 2, 5}, party_.address, plain));
    r.titleBand.items.push_back(rpt::text({W / 2, y, W / 2, 5},
                                          s("Print Date/Time: ") + QDateTime::currentDateTime().toString(s("dd/MM/yyyy hh:mm")),
                                          {.size = 9, .align = Qt::AlignRight}));
    r.titleBand.items.push_back(rpt::text({0, y + 6, W / 2, 5}, party_.mobile, plain));
    // Nothing is summed: the totals are the screen's.
    r.summary = Band{};
    return r;
}

} // namespace Statements
