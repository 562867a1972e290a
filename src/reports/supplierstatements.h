#pragma once

#include "reportmenu.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

// "Supplier Transaction Menu": the statement of one supplier from the
// supplier ledger `Purchase_Transection` for a period, in the local or the
// supplier's foreign currency, or every supplier's balance with the cheques
// paid to him that are not cleared yet.
class SupplierStatements : public ReportMenu {
public:
    explicit SupplierStatements(Connection& business);

    // The radio group's kinds and the tick boxes, in the menu's order.
    enum Kind { BySupplier, AllSuppliers };
    enum Option { Foreign, ShowZero };

    // The menu's own supplier list and choice: what the statement is for,
    // whatever other screens do with the shared supplier list.
    QList<std::pair<qint64, QString>> suppliers();
    void chooseSupplier(qint64 id) { supplier_ = id; }
    qint64 supplier() const { return supplier_; }

    // The supplier's balance at the start of the period: what he is owed
    // (credits) less what was paid (debits), his opening balances included.
    double openingBalance(const ReportPeriod& period, bool foreign);

    ReportDescription describe(const ReportRequest& request) override;
    // The statement's opening balance and the cheques of the balances list
    // are read first.
    Report report(const ReportRequest& request) override;
    bool exportSheet(const ReportRequest& request, const QString& path) override;

private:
    struct Supplier {
        QString name;
        QString currency;
    };
    Supplier supplierRow();
    static void addFinalBalance(Report& r);
    // Reads what describe() shows beside the rows.
    void readFigures(const ReportRequest& request);

    qint64 supplier_ = 0;
    double opening_ = 0;
    Supplier shown_;
    std::shared_ptr<QHash<qint64, double>> pending_ = std::make_shared<QHash<qint64, double>>();
};
