/*
 * Turns the three percentage boxes into numbers and applies them to the whole item table. read()
 * checks the text and run() asks for confirmation, then edits and posts each item through its own
 * dataset inside one transaction. A failure in the batch is meant to leave no item changed.
 */
#include "pricechange.h"

#include "connection.h"
#include "dataset.h"
#include "item_rules.h"
#include "prompter.h"

namespace PriceChange {

std::optional<Percentages> read(const QString& retail, const QString& wholesale, const QString& purchase,
                                Prompter& prompter)
{
    Percentages p;
    const std::pair<const QString*, int*> boxes[] = {{&retail, &p.retail}, {&wholesale, &p.wholesale},
                                                     {&purchase, &p.purchase}};
    // In the same order as the boxes, since one index serves both.
    const char* captions[] = {"Retial Price %", "WholeSale Price %", "Purchase Price %"};
    for (int i = 0; i < 3; ++i) {
        const QString text = boxes[i].first->trimmed();
        // An empty box means 0, no change. Text such as "2.5" fails the conversion and is refused.
        bool ok = text.isEmpty();
        const int value = ok ? 0 : text.toInt(&ok);
        if (!ok) {
            prompter.info(QStringLiteral("\"%1\" must hold a whole number of percent, such as 10 or -5.")
                              .arg(QLatin1String(captions[i])));
            return std::nullopt;
        }
        *boxes[i].second = value;
    }
    return p;
}

BatchResult run(Connection& c, const Percentages& p, Prompter& prompter, const BatchProgress& progress)
{
    if (!prompter.confirm(QStringLiteral("Are you Sure to Update Prices")))
        return BatchResult::Cancelled;
    // A cursor of its own over the whole table: the item lists the screens
    // show keep their filter and row, and follow the change after the commit.
    Dataset items(&c, QStringLiteral("PriceUpdateItems"));
    items.setTableName(QStringLiteral("Stock"));
    // The batch does not change `Lineno`, so posting a row does not move it within this order.
    items.setOrder(QStringLiteral("Lineno"));
    // On posting, this rule recomputes the retail price from the new cost where `Salespriceper` is
    // above 0, replacing the retail percentage applied below.
    applyItemStoreRule(items);
    const std::pair<const char*, int> prices[] = {
        {"Unit_Prince", p.purchase}, {"Sales_Price", p.retail}, {"wholesaleprice", p.wholesale}};
    return BatchRun::inOneTransaction(c, prompter, QStringLiteral("Prices Updating Finish"), [&] {
        items.open();
        const int total = items.recordCount();
        for (int row = 0; row < total; ++row) {
            items.moveTo(row);
            items.edit();
            for (const auto& [name, percent] : prices) {
                // A price never set stays unset when its box is 0.
                if (percent == 0)
                    continue;
                Field& f = items.field(QLatin1String(name));
                const double x = f.asDouble();
                // A price of 200 with -5 becomes 190.
                f.setValue(x + x / 100 * percent);
            }
            items.post();
            if (progress)
                progress(row + 1, total);
        }
    });
}

} // namespace PriceChange
