#include "itemcard.h"

#include "datamodule.h"
#include "dberror.h"
#include "prompter.h"
#include "ruleutil.h"

#include <functional>
#include <vector>

namespace {

QVariant current(Dataset& ds, const char* field)
{
    return RuleUtil::currentValue(ds, QString::fromLatin1(field));
}

void set(Dataset& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

void showAll(Dataset& ds)
{
    ds.setFiltered(false);
    ds.setFilter(QString());
}

// Several stores that belong together: all of them or none. A failure rolls
// the database back, so the cursors that saw the stores are read again.
void allOrNothing(DataModule& dm, const std::function<void()>& work, const std::vector<Dataset*>& cursors)
{
    Transaction t(dm.VaredizovADO);
    try {
        work();
        t.commit();
    } catch (...) {
        for (Dataset* ds : cursors) {
            if (!ds->isActive())
                continue;
            if (ds->state() != DatasetState::Browse)
                ds->cancel();
            ds->refresh();
        }
        throw;
    }
}

// Where a line value comes from.
enum class From { Item, QtyBox, Header, CompanyStore, StationStoreName };

struct LineValue {
    const char* line;
    From from;
    const char* source = "";  // the item's or the header's field
};

struct CallerLine {
    const char* code;
    Dataset DataModule::*lines;
    Dataset DataModule::*header;
    std::vector<LineValue> values;
};

std::vector<LineValue> purchaseValues()
{
    return {{"date", From::Header, "Date"},
            {"Suplier_Name", From::Header, "Suplier_Name"},
            {"Sub_Catagory_id", From::Item, "Sub_Catagory_id"},
            {"Sub_Catagory_Name", From::Item, "Arabic_Name"},
            {"barcode", From::Item, "Barcode"},
            {"Main_Catagory_Name", From::Item, "Main_Catagory_name"},
            {"Main_Catagory_id", From::Item, "Main_Catagory_id"},
            {"VAT", From::Item, "VAT"},
            {"storeId", From::CompanyStore},
            {"StoreName", From::StationStoreName},
            {"menufacturer_id", From::Item, "menufacturer_id"},
            {"menufacturer_name", From::Item, "menufacturer_name"},
            {"Location", From::Item, "location"},
            {"Unit_Prince", From::Item, "Unit_Prince"},
            {"sale_price", From::Item, "Sales_Price"},
            {"Qty", From::QtyBox},
            {"wholesaleprice", From::Item, "wholesaleprice"}};
}

std::vector<LineValue> salesValues()
{
    return {{"barcode", From::Item, "Barcode"},
            {"Sub_Catagory_id", From::Item, "Sub_Catagory_id"},
            {"Sub_Catagory_Name", From::Item, "Arabic_Name"},
            {"Main_Catagory_id", From::Item, "Main_Catagory_id"},
            {"Main_Catagory_Name", From::Item, "Main_Catagory_name"},
            {"sotreid", From::CompanyStore},
            {"VAT", From::Item, "VAT"},
            {"Qty", From::QtyBox}};
}

// The documents that take a line for a new item, and what the line gets.
const std::vector<CallerLine>& callerLines()
{
    static const std::vector<CallerLine> table{
        {"Env", &DataModule::Enventory_Detaisl, &DataModule::Enventory_Main,
         {{"Sub_Catatory_id", From::Item, "Sub_Catagory_id"},
          {"Description", From::Item, "Arabic_Name"},
          {"barcode", From::Item, "Barcode"},
          {"Main_Catagory_Name", From::Item, "Main_Catagory_name"},
          {"Main_catagory_id", From::Item, "Main_Catagory_id"},
          {"VAT", From::Item, "VAT"},
          {"menufactuere_id", From::Item, "menufacturer_id"},
          {"menufacturer_name", From::Item, "menufacturer_name"},
          {"Cost_Price", From::Item, "Unit_Prince"},
          {"Sales_Price", From::Item, "Sales_Price"},
          {"wholesalepeice", From::Item, "wholesaleprice"},
          {"Qty", From::QtyBox}}},
        {"Pur", &DataModule::Purchases, &DataModule::Purchase_Main, purchaseValues()},
        {"PurNT", &DataModule::PurchasesNT, &DataModule::Purchase_MainNT, purchaseValues()},
        {"Ord", &DataModule::Orders_Details, &DataModule::Orders_Main,
         {{"Barcode", From::Item, "Barcode"},
          {"Sub_Catagory_id", From::Item, "Sub_Catagory_id"},
          {"Sub_Catagory_Name", From::Item, "Arabic_Name"},
          {"Main_Catagory_id", From::Item, "Main_Catagory_id"},
          {"Main_Catagory_Name", From::Item, "Main_Catagory_name"},
          {"MenufactureID", From::Item, "menufacturer_id"},
          {"MenufactureName", From::Item, "menufacturer_name"},
          {"VAT", From::Item, "VAT"},
          {"Qty", From::QtyBox}}},
        {"Sal", &DataModule::Sales_Details, &DataModule::Sales_Main, salesValues()},
        {"SalNt", &DataModule::Sales_DetailsNT, &DataModule::Sales_MainNT, salesValues()},
    };
    return table;
}

const CallerLine* callerLine(const QString& code)
{
    for (const CallerLine& c : callerLines())
        if (code == QLatin1String(c.code))  // codes compare exactly, case included
            return &c;
    return nullptr;
}

// The name of the workstation's default store, as the settings screen shows it.
QVariant stationStoreName(DataModule& dm)
{
    const QVariant store = current(dm.CompanyLoc, "defualtsotre");
    if (store.isNull())
        return {};
    const auto row = RuleUtil::firstRow(dm.VaredizovADO, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"),
                                        {store.toLongLong()}, 1);
    return row ? row->at(0) : QVariant();
}

// The item's own numbering: its code is its key.
void numberItem(Dataset& item, const QString& barcode)
{
    const qint64 lineno = item.field(QStringLiteral("Lineno")).asInteger();
    item.edit();
    set(item, "Sub_Catagory_id", lineno);
    set(item, "Barcode", barcode.isEmpty() ? QString::number(lineno) : barcode);
}

} // namespace

namespace ItemCard {

QString normalisedCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

double prepareQuickDialog(DataModule& dm)
{
    for (Dataset* ds : {&dm.CatagoryT, &dm.Mantufacturer, &dm.Units}) {
        reopen(*ds);
        ds->first();
    }
    return RuleUtil::num(current(dm.Company, "SalesTaxt"));
}

Creation createItem(DataModule& dm, Prompter& prompter, const QString& typedBarcode, const QString& name)
{
    Dataset& item = dm.Stock;
    item.close();
    showAll(item);
    item.open();

    Creation out;
    if (name.isEmpty()) {
        prompter.info(QStringLiteral("Please Enter Item Name"));
        out.result = Creation::Result::NoName;
        return out;
    }
    const QString barcode = normalisedCode(typedBarcode);
    if (!barcode.isEmpty()) {
        if (const auto existing = RuleUtil::itemByBarcode(dm.VaredizovADO, barcode, {QStringLiteral("Sub_Catagory_Name")})) {
            prompter.info(QStringLiteral("Item by this code Already exist"));
            out.result = Creation::Result::Exists;
            out.existingName = existing->at(0).toString();
            return out;
        }
    }

    allOrNothing(
        dm,
        [&] {
            item.insert();
            const QString upper = name.toUpper();
            set(item, "Sub_Catagory_Name", upper);
            set(item, "Arabic_Name", upper);
            set(item, "VAT", RuleUtil::num(current(dm.Company, "SalesTaxt")));
            set(item, "Main_Catagory_id", current(dm.CatagoryT, "Main_Catagory_Id"));
            set(item, "Main_Catagory_name", current(dm.CatagoryT, "Name_Arabic"));
            set(item, "menufacturer_name", current(dm.Mantufacturer, "menufacturername"));
            set(item, "menufacturer_id", current(dm.Mantufacturer, "id"));
            set(item, "Unit_Id", current(dm.Units, "Uni_Id"));
            set(item, "Units", current(dm.Units, "Name_Eng"));
            item.post();  // assigns Lineno
            numberItem(item, barcode);
            item.post();
        },
        {&item});

    out.lineno = item.field(QStringLiteral("Lineno")).asInteger();
    reopen(item);
    item.locate(QStringLiteral("Lineno"), out.lineno);
    return out;
}

bool addsLine(const QString& callerCode)
{
    return callerLine(callerCode) != nullptr;
}

bool addLine(DataModule& dm, const QString& callerCode, double qty)
{
    const CallerLine* target = callerLine(callerCode);
    if (!target)
        return false;
    Dataset& header = dm.*(target->header);
    Dataset& lines = dm.*(target->lines);
    Dataset& item = dm.Stock;
    if (!header.isActive() || header.isEmpty() || !item.isActive() || item.isEmpty())
        return false;
    if (!lines.isActive())
        lines.open();
    lines.insert();
    for (const LineValue& v : target->values) {
        QVariant value;
        switch (v.from) {
        case From::Item: value = item.field(QString::fromLatin1(v.source)).value(); break;
        case From::QtyBox: value = qty; break;
        case From::Header: value = header.field(QString::fromLatin1(v.source)).value(); break;
        case From::CompanyStore: value = current(dm.Company, "defualtsotre"); break;
        case From::StationStoreName: value = stationStoreName(dm); break;
        }
        set(lines, v.line, value);
    }
    lines.post();
    return true;
}

bool save(DataModule& dm, const QString& callerCode, double qty)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty())
        return false;
    std::vector<Dataset*> touched{&item};
    if (const CallerLine* target = callerLine(callerCode))
        touched.push_back(&(dm.*(target->lines)));
    bool added = false;
    allOrNothing(
        dm,
        [&] {
            if (item.state() == DatasetState::Browse)
                item.edit();
            set(item, "Main_Catagory_id", current(dm.CatagoryT, "Main_Catagory_Id"));
            set(item, "Main_Catagory_name", current(dm.CatagoryT, "Name_Arabic"));
            item.post();
            added = addLine(dm, callerCode, qty);
        },
        touched);
    return added;
}

void createForCounter(DataModule& dm)
{
    Dataset& item = dm.Stock;
    Dataset& cat = dm.CatagoryT;
    item.close();
    cat.close();
    showAll(item);
    item.setOrder(QStringLiteral("Sub_Catagory_id ASC "));
    item.open();
    cat.open();

    item.insert();
    set(item, "Remarks", QStringLiteral("  "));
    item.post();
    numberItem(item, QString::number(item.field(QStringLiteral("Lineno")).asInteger() + 100000));

    showAll(cat);
    if (cat.isEmpty()) {
        cat.insert();
        set(cat, "Name_Arabic", QStringLiteral("Catagory 1"));
        cat.post();
    }
    set(item, "Main_Catagory_id", current(cat, "Main_Catagory_Id"));
    set(item, "Main_Catagory_name", current(cat, "Name_Arabic"));
    set(item, "VAT", RuleUtil::num(current(dm.Company, "SalesTaxt")));
    // Stays in edit: the user completes the card and saves it.
}

void chooseUnit(DataModule& dm, const QVariant& uniId, const QString& name)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty())
        return;
    if (item.state() == DatasetState::Browse)
        item.edit();
    set(item, "Unit_Id", uniId);
    set(item, "Units", name);
}

} // namespace ItemCard

Substitutes::Substitutes(DataModule& dm)
    : list(&dm.VaredizovADO, QStringLiteral("Items_Complement"))
    , rows(&dm.VaredizovADO, QStringLiteral("Items_Complement1"))
    , dm_(dm)
{
    list.setTableName(QStringLiteral("Items_Complement"));
    list.setMaster(&dm.Stock, QStringLiteral("Main_Barcode"), QStringLiteral("Barcode"));
    list.addLookupField(QStringLiteral("Qty"), FieldType::Float, QStringLiteral("Barcode"), &dm.Stock,
                        QStringLiteral("Barcode"), QStringLiteral("Qty"));
    rows.setTableName(QStringLiteral("Items_Complement"));
}

void Substitutes::reopen()
{
    ::reopen(list);
    ::reopen(rows);
}

void Substitutes::add(const QString& typedPartNo)
{
    Dataset& item = dm_.Stock;
    const QString partNo = ItemCard::normalisedCode(typedPartNo);
    if (partNo.isEmpty() || !item.isActive() || item.isEmpty())
        return;
    const QString name = item.field(QStringLiteral("Sub_Catagory_Name")).asString();
    const QVariant code = item.field(QStringLiteral("Sub_Catagory_id")).value();
    const QString barcode = item.field(QStringLiteral("Barcode")).asString();

    allOrNothing(
        dm_,
        [&] {
            if (!rows.isActive())
                rows.open();
            const QString pairs[2][2] = {{partNo, barcode}, {barcode, partNo}};
            for (const auto& pair : pairs) {
                rows.insert();
                set(rows, "Sub_Catagory_id", code);
                set(rows, "Barcode", pair[0]);
                set(rows, "Main_Barcode", pair[1]);
                rows.post();
            }

            item.close();
            showAll(item);
            item.open();
            if (RuleUtil::itemByBarcode(dm_.VaredizovADO, partNo, {QStringLiteral("Lineno")})) {
                item.locate(QStringLiteral("Barcode"), partNo);
                return;
            }
            item.insert();
            set(item, "Barcode", partNo);
            item.post();
            item.edit();
            set(item, "Sub_Catagory_id", item.field(QStringLiteral("Lineno")).value());
            set(item, "Arabic_Name", name);
            set(item, "Sub_Catagory_Name", name);
            set(item, "Units", QStringLiteral("No"));
            set(item, "Unit_Id", 1);
            item.post();
        },
        {&rows, &item});
    ::reopen(list);
}
