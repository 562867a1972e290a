/*
 * Imports small generated workbooks through ExcelImport::run and checks the stored rows, the
 * messages and the batch result. A document header must be current in its data module dataset
 * before the import, because the new lines go to that header. sheet() writes the workbook,
 * existing() seeds the item it repeats, openDocument() supplies the header, and column() reads the
 * result back as text. The tests for refusals and failures compare the tables before and after, or
 * count what is left, to show that nothing was half written.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "excelimport.h"
#include "testdb.h"
#include "xlsfile.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// The Excel import: items first, then the caller's document lines.
class TestExcelImport : public QObject {
    Q_OBJECT
public:
    explicit TestExcelImport(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Rebuilt by init() for each test function and data row, so generated ids start again and
    // expected values may name them.
    std::unique_ptr<CoreFixture> f_;
    QTemporaryDir dir_;
    // The cells of a row in shopSheet() follow this order. The import finds its columns by these
    // names, so a renamed one is reported as missing.
    const QStringList headers{"PartNo", "Name", "Qty", "CostPrice", "SalesPrice", "CategoryName", "MenuFactureName",
                              "location"};
    // What snapshot() compares and failEveryWrite() makes fail: items with their categories and
    // manufacturers, then header and lines of the inventory, order and purchase documents.
    const QStringList tables{"Stock", "Main_Catagory", "Menufacturer", "Enventorymain", "Enventorydetails",
                             "Demands_Main", "Deman_Detail", "Purchase_Main", "Purchase_Detial"};

    // The column names take the first sheet row, so the first entry of rows is sheet row 2. Error
    // messages count that way. An empty columns list means the full set of headers.
    QString sheet(const QList<QVariantList>& rows, const QStringList& columns = {})
    {
        const QString path = dir_.filePath(QStringLiteral("sheet%1.xls").arg(QDateTime::currentMSecsSinceEpoch()));
        QString error;
        // qFatal() ends the run here because QFAIL and QVERIFY return without a value and cannot
        // be used in a function that returns a path.
        if (!writeXls(path, columns.isEmpty() ? headers : columns, rows, &error))
            qFatal("%s", qPrintable(error));
        return path;
    }
    // Three new items (two sharing a category and a manufacturer), an item
    // the file has already, rows without PartNo, Name or category, and an
    // empty row before the last.
    QString shopSheet(const QString& oldName = "Old item")
    {
        // A null variant, unlike the "" cells of the other rows, gives a row with no value in it.
        const QVariant none;
        // Case and blanks are part of the test: "zz9" must be stored as ZZ9, "Zeta cable " without
        // its last blank, and " old1 " must be recognised as the existing OLD1 and not become a
        // second item.
        return sheet({{"zz9", "Zeta cable ", 4, 2.5, 6, "Cables", "Anker", "R1"},
                      {"AB12", "", 3, 7, 11, "Cables", "", "R2"},
                      {" old1 ", oldName, 2, 40, 60, "Phones", "Nokia", "R3"},
                      {"", "no part number", 9, 1, 1, "Cables", "", ""},
                      {"MM5", "Mid", 1, 3, 5, "", "Anker", "R4"},
                      {none, none, none, none, none, none, none, none},
                      {"TAIL", "After the gap", 1, 1, 1, "Cables", "", ""}});
    }
    // Stores OLD1 with values that differ from its sheet row: price 55 against 60, unit Box with
    // id 3 against the default No with id 1, location B7 against R3, and rate 0 against the
    // company's 5. An expected line therefore shows whether a value came from the item or from the
    // sheet.
    void existing()
    {
        // The category goes in first because the item stores its id. The sheet names Phones too,
        // so the import must reuse this row.
        const qint64 phones = f_->insertRow("Main_Catagory", {{"Name_Arabic", "Phones"}});
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "OLD1"}, {"Sub_Catagory_Name", "Old item"}, {"VAT", 0},
                                            {"Main_Catagory_id", phones}, {"Main_Catagory_name", "Phones"},
                                            {"Sales_Price", 55}, {"Unit_Id", 3}, {"Units", "Box"}, {"location", "B7"}},
                           "Lineno");
    }
    BatchResult import(const QString& path, const QString& code, bool foreign = false)
    {
        return ExcelImport::run(f_->dm(), path, code, foreign, f_->prompter());
    }
    // Returns one string per row with the cells joined by blanks. NULL is written as "-", while an
    // empty string adds nothing between its blanks, so an expected "-" means that the column was
    // never filled. expandNames() turns the names in braces into the form the backend needs.
    QStringList column(const QString& sql)
    {
        QStringList out;
        QSqlQuery& q = f_->db().exec(f_->db().dialect().expandNames(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            out << cells.join(' ');
        }
        // The query is a reference into the database object, so its result set is released here
        // and does not stay active during the next statement.
        q.finish();
        return out;
    }
    // Leaves the stored header as the current record of its dataset, which is where the import
    // looks for the document.
    void openDocument(Dataset& header, const QVariantMap& values, const QString& key)
    {
        if (!header.isActive())
            header.open();
        CoreFixture::store(header, values, key);
    }

private slots:
    // The two company values turn up in the expected lines: 5 is the VAT rate of items without one
    // of their own, and 3 is the store of the quotation lines.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->setCompany({{"SalesTaxt", 5}, {"defualtsotre", 3}});
    }
    void cleanup() { f_.reset(); }

    void itemsAreCreatedOnce()
    {
        existing();
        QList<int> progress;
        // Calls run() directly because import() has no parameter for the progress callback. The
        // callback flattens each pair of done and total into one list.
        QCOMPARE(ExcelImport::run(f_->dm(), shopSheet(), "Additems", false, f_->prompter(),
                                  [&](int done, int total) { progress << done << total; }),
                 BatchResult::Done);
        // Seven sheet rows give four new items beside OLD1, which keeps its price of 55. New items
        // get unit No, unit id 1 and the company rate 5. Cost and quantity are not taken into the
        // item, so both stay NULL, and the blank name of AB12 is stored as NULL.
        QCOMPARE(column("SELECT {Barcode}, {Sub_Catagory_Name}, {Units}, {Unit_Id}, {VAT}, {Sales_Price}, {Unit_Prince}, "
                        "{Main_Catagory_name}, {menufacturer_name}, {Qty} FROM {Stock} ORDER BY {Barcode}"),
                 (QStringList{"AB12 - No 1 5 11 - Cables - -", "MM5 Mid No 1 5 5 - - Anker -",
                              "OLD1 Old item Box 3 0 55 - Phones - -", "TAIL After the gap No 1 5 1 - Cables - -",
                              "ZZ9 Zeta cable No 1 5 6 - Cables Anker -"}));
        // Each item is its own code; categories and manufacturers are made by
        // name once, and a row without a category makes none.
        QCOMPARE(column("SELECT COUNT(*) FROM {Stock} WHERE {Sub_Catagory_id} = {Lineno}"), QStringList{"4"});
        // Phones was there before. Cables stands on four sheet rows and is still made once.
        QCOMPARE(column("SELECT {Name_Arabic} FROM {Main_Catagory} ORDER BY {Main_Catagory_Id}"),
                 (QStringList{"Phones", "Cables"}));
        // Nokia is missing because it stands only on the row of OLD1, and an item that already
        // exists brings in no manufacturer.
        QCOMPARE(column("SELECT {menufacturername} FROM {Menufacturer} ORDER BY {id}"), QStringList{"Anker"});
        // Four of the five items have a category id whose name matches the name stored in the
        // item. MM5 has no category, so the join drops it.
        QCOMPARE(column("SELECT COUNT(*) FROM {Stock} s JOIN {Main_Catagory} c ON c.{Main_Catagory_Id} = s.{Main_Catagory_id} "
                        "WHERE c.{Name_Arabic} = s.{Main_Catagory_name}"),
                 QStringList{"4"});
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Item has been added to Stock List "});
        // The last report has done equal to total, and the total of 7 includes the empty row and
        // the rows that give no item.
        QCOMPARE(progress.mid(progress.size() - 2), (QList<int>{7, 7}));
    }

    void openingStockLines()
    {
        existing();
        openDocument(f_->dm().Enventory_Main, {{"save", 0}, {"StoreId", 1}}, "Enverntoryid");
        // The line of OLD1 takes quantity 2, cost 40, price 60 and location R3 from the sheet, but
        // unit id 3 and rate 0 from the item. The values 1 and 5 on the ZZ9 line come from the
        // item created in the same import.
        QCOMPARE(import(shopSheet(), "Inv"), BatchResult::Done);
        // Sheet order; AB12 has no name and is skipped; the row without a
        // part number ends the lines.
        QCOMPARE(column("SELECT {barcode}, {Description}, {Qty}, {Cost_Price}, {Sales_Price}, {location}, {unit_id}, {VAT} "
                        "FROM {Enventorydetails} ORDER BY {lineno}"),
                 (QStringList{"ZZ9 Zeta cable 4 2.5 6 R1 1 5", "OLD1 Old item 2 40 60 R3 3 0"}));
        // The line must carry the ids of its item. OLD1 has no Sub_Catagory_id, and NULL never
        // equals NULL in SQL, so COALESCE turns both sides into 0 for the comparison.
        QCOMPARE(column("SELECT COUNT(*) FROM {Enventorydetails} l JOIN {Stock} s ON s.{Barcode} = l.{barcode} "
                        "AND COALESCE(s.{Sub_Catagory_id}, 0) = COALESCE(l.{Sub_Catatory_id}, 0) "
                        "AND s.{Main_Catagory_id} = l.{Main_catagory_id}"),
                 QStringList{"2"});
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Item has been added to Inventory "});
        QVERIFY(ExcelImport::closesAfterImport("Inv"));
    }

    void quotationLines()
    {
        existing();
        // The category list stands on another category than the item's.
        const qint64 other = f_->insertRow("Main_Catagory", {{"Name_Arabic", "Other"}});
        // The row was inserted past the dataset, so it is read again before locate() can find the
        // new category. A line that took its category from this list's current record would then
        // show Other.
        f_->dm().Main_Catagory.refresh();
        QVERIFY(f_->dm().Main_Catagory.locate("Main_Catagory_Id", other));
        // An item whose rate is -1 takes the company's.
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "MM5"}, {"Sub_Catagory_Name", "Mid"}, {"VAT", -1}}, "Lineno");
        openDocument(f_->dm().Orders_Main, {{"Send", 0}}, "Demand_id");
        // With the name of OLD1 blank in the sheet, its line falls back to the item's name. Names
        // are stored in capitals here, unlike in opening stock lines. The rate -1 of MM5 becomes
        // 5, while the 0 of OLD1 is a real rate and stays 0.
        QCOMPARE(import(shopSheet(""), "Ord"), BatchResult::Done);
        // PartNo order; the empty part number is skipped, the empty row too;
        // an empty name takes the item's; each line takes its item's category.
        QCOMPARE(column("SELECT {Barcode}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, {Main_Catagory_Name}, {storeId}, "
                        "{VAT}, {invoiced} FROM {Deman_Detail} ORDER BY {Demand_Id}"),
                 (QStringList{"AB12 - 3 11 Cables 3 5 0", "MM5 MID 1 5 - 3 5 0", "OLD1 OLD ITEM 2 60 Phones 3 0 0",
                              "TAIL AFTER THE GAP 1 1 Cables 3 5 0", "ZZ9 ZETA CABLE 4 6 Cables 3 5 0"}));
        // Both ids are wrapped in COALESCE because MM5 was stored without a category, and its line
        // must still count among the five.
        QCOMPARE(column("SELECT COUNT(*) FROM {Deman_Detail} l JOIN {Stock} s ON s.{Barcode} = l.{Barcode} "
                        "AND COALESCE(s.{Sub_Catagory_id}, 0) = COALESCE(l.{Sub_Catagory_id}, 0) "
                        "AND COALESCE(s.{Main_Catagory_id}, 0) = COALESCE(l.{Main_Catagory_id}, 0)"),
                 QStringList{"5"});
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Item has been added to Order"});
    }

    // The purchase documents, in sheet order up to the first empty PartNo:
    // an invoice line (either book) carries its item's sales price and unit,
    // an order line its item's location at the company's VAT rate.
    void purchaseLines_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("lines");
        // %1 is the column that receives the cost and %2 the table of lines, so one query text
        // serves the three invoice cases.
        const QString invoice = "SELECT {barcode}, {Qty}, {%1}, {sale_price}, {Unit}, {units_id} FROM {%2} ORDER BY {Lineno}";
        // AB12 is kept although it has no name, unlike in opening stock. OLD1 shows the item's
        // price 55 and not the sheet's 60. The fourth sheet row has no PartNo, so MM5 and TAIL
        // behind it give no lines.
        const QStringList invoiceLines{"ZZ9 4 2.5 6 No 1", "AB12 3 7 11 No 1", "OLD1 2 40 55 Box 3"};
        QTest::newRow("invoice, local cost") << "Pur" << false << invoice.arg("Unit_Prince", "Purchase_Detial") << invoiceLines;
        // The same costs 2.5, 7 and 40 are expected in ForgenPrice when the foreign flag is set.
        QTest::newRow("invoice, foreign currency")
            << "Pur" << true << invoice.arg("ForgenPrice", "Purchase_Detial") << invoiceLines;
        QTest::newRow("tax-free invoice")
            << "PurNT" << false << invoice.arg("Unit_Prince", "Purchase_DetialNT") << invoiceLines;
        // The location comes from the item: B7 for OLD1, and NULL for the two new items although
        // the sheet gives R1 and R2. OLD1 gets rate 5 here in spite of its own rate 0.
        QTest::newRow("order")
            << "PO" << false
            << "SELECT {barcode}, {Qty}, {Unit_Prince}, {location}, {vat}, {units_id}, {AccountType} "
               "FROM {PurchaseOrderDetails} ORDER BY {Lineno}"
            << QStringList{"ZZ9 4 2.5 - 5 1 0", "AB12 3 7 - 5 1 0", "OLD1 2 40 B7 5 3 0"};
    }
    void purchaseLines()
    {
        QFETCH(QString, code);
        QFETCH(bool, foreign);
        QFETCH(QString, query);
        QFETCH(QStringList, lines);
        existing();
        DataModule& dm = f_->dm();
        // Each code writes to the header of its own dataset, so the matching one must be current.
        // The key column has the same name in the three of them.
        if (code == "PO")
            openDocument(dm.PO_MAIN, {{"Save1", 0}, {"VatType", 0}}, "Purchase_Main_Id");
        else
            openDocument(code == "PurNT" ? dm.Purchase_MainNT : dm.Purchase_Main, {{"Save1", 0}, {"VatType", 1}},
                         "Purchase_Main_Id");
        QCOMPARE(import(shopSheet(), code, foreign), BatchResult::Done);
        QCOMPARE(column(query), lines);
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Item has been added "});
    }

    // A code of a caller that takes no lines: the items only, no message.
    void otherCodeAddsNoLines()
    {
        // With an open inventory document at hand, the zero lines below are due to the code and
        // not to a lack of a document.
        openDocument(f_->dm().Enventory_Main, {{"save", 0}}, "Enverntoryid");
        QCOMPARE(import(shopSheet(), "Sal"), BatchResult::Done);
        // existing() was not called, so OLD1 is created as well: five sheet rows have a PartNo and
        // each gives an item.
        QCOMPARE(column("SELECT COUNT(*) FROM {Stock}"), QStringList{"5"});
        QCOMPARE(column("SELECT COUNT(*) FROM {Enventorydetails}"), QStringList{"0"});
        QVERIFY(f_->prompter().messages().isEmpty());
        QVERIFY(!ExcelImport::closesAfterImport("Sal"));
        QVERIFY(!ExcelImport::closesAfterImport("Additems"));
    }

    void badSheetsWriteNothing_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("message");
        // The first row is good and the second is bad, so an import that wrote rows as it read
        // them would leave A1 behind. The bad row is the second after the column names, hence row
        // 3 in the message.
        QTest::newRow("text in a number column")
            << QList<QVariantList>{{"A1", "One", 1, 1, 1, "C", "", ""}, {"A2", "Two", "abc", 1, 1, "C", "", ""}}
            << QStringList{}
            << "Row 3, column \"Qty\": \"abc\" is not a number. Correct the cell in the workbook and import again; "
               "nothing has been imported.";
        // Qty holds the text "2" and passes. The decimal comma in "1,5" is what stops the sheet,
        // so the message names SalesPrice and not Qty.
        QTest::newRow("number typed as text is taken, a bad price is not")
            << QList<QVariantList>{{"A1", "One", "2", 1, "1,5", "C", "", ""}} << QStringList{}
            << "Row 2, column \"SalesPrice\": \"1,5\" is not a number. Correct the cell in the workbook and import "
               "again; nothing has been imported.";
        // Rows and names are both one short, so the missing column itself is reported. The message
        // lists the whole set of names.
        QTest::newRow("a column missing")
            << QList<QVariantList>{{"A1", "One", 1, 1, 1, "C", ""}}
            << QStringList{"PartNo", "Name", "Qty", "CostPrice", "SalesPrice", "CategoryName", "MenuFactureName"}
            << "The sheet has no column \"location\". Its first row must hold the column names PartNo, Name, Qty, "
               "CostPrice, SalesPrice, CategoryName, MenuFactureName and location.";
    }
    void badSheetsWriteNothing()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QStringList, columns);
        QFETCH(QString, message);
        const QStringList before = snapshot(f_->db(), tables);
        // A workbook that cannot be used gives Refused. Failed is the result when the document
        // does not accept the lines or a write goes wrong.
        QCOMPARE(import(sheet(rows, columns), "Additems"), BatchResult::Refused);
        QCOMPARE(f_->prompter().texts(Kind::Error), QStringList{message});
        QCOMPARE(snapshot(f_->db(), tables), before);
    }

    void missingWorkbook()
    {
        QCOMPARE(import(dir_.filePath("none.xls"), "Additems"), BatchResult::Refused);
        // One error is expected, and just the file name in it is checked, not the full wording.
        QCOMPARE(f_->prompter().texts(Kind::Error).size(), 1);
        QVERIFY(f_->prompter().texts(Kind::Error).first().contains("none.xls"));
    }

    // A failure at any write leaves items, categories, manufacturers and
    // the document as they were.
    void failurePartWayWritesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("Inv") << "Inv";
        QTest::newRow("Ord") << "Ord";
        QTest::newRow("Pur") << "Pur";
    }
    void failurePartWayWritesNothing()
    {
        QFETCH(QString, code);
        existing();
        // The three headers are opened for every row, so whichever code is tested finds its
        // document.
        openDocument(f_->dm().Enventory_Main, {{"save", 0}}, "Enverntoryid");
        openDocument(f_->dm().Orders_Main, {{"Send", 0}}, "Demand_id");
        openDocument(f_->dm().Purchase_Main, {{"Save1", 0}}, "Purchase_Main_Id");
        // The workbook is written once, outside the lambda, because the import is repeated for the
        // failures.
        const QString path = shopSheet();
        // The lambda reports whether this attempt failed. The five items counted afterwards show
        // that the import finally went through and that the failed attempts left no extra items.
        const int failures = failEveryWrite(f_->db(), tables, [&] { return import(path, code) == BatchResult::Failed; });
        // A floor on the number of failures, so the test cannot pass when no write was made to
        // fail.
        QVERIFY(failures > 10);
        QCOMPARE(column("SELECT COUNT(*) FROM {Stock}"), QStringList{"5"});
    }

    void closedDocumentTakesNoLines()
    {
        openDocument(f_->dm().Enventory_Main, {{"save", 0}}, "Enverntoryid");
        // The update goes past the dataset, whose loaded record still says 0. The import has to
        // look at the database to notice that the document is closed.
        f_->exec("UPDATE {Enventorymain} SET {save} = 1");
        // Taken after the closing update, so that change does not count as a difference.
        const QStringList before = snapshot(f_->db(), tables);
        QCOMPARE(import(shopSheet(), "Inv"), BatchResult::Failed);
        QCOMPARE(snapshot(f_->db(), tables), before);
    }

    // The import window stays open beside the purchase screen: at the
    // moment of import its lines go to the invoice it was opened for, and
    // only while that one is still current and open.
    void purchaseImportChecksItsOwnInvoice_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("still open") << "" << int(BatchResult::Done) << "";
        QTest::newRow("posted from another workstation") << "posted" << int(BatchResult::Failed)
                                                         << "This purchase invoice has already been saved and cannot be "
                                                            "changed; your change was not stored.";
        QTest::newRow("another invoice made current") << "another" << int(BatchResult::Failed)
                                                      << "The import was opened for document 1, which is no longer the "
                                                         "one on its screen; nothing has been imported. Open it again, "
                                                         "then import.";
    }
    void purchaseImportChecksItsOwnInvoice()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, result);
        QFETCH(QString, message);
        Dataset& header = f_->dm().Purchase_Main;
        openDocument(header, {{"Save1", 0}}, "Purchase_Main_Id");
        // The key is remembered before anything else happens, as the import window would do when
        // it is opened.
        const QVariant target = header.currentKey();
        // The message about document 1 and the final query both rely on this id.
        QCOMPARE(target.toInt(), 1);
        if (meanwhile == u"posted")
            f_->exec("UPDATE {Purchase_Main} SET {Save1} = 1");
        // The appended invoice becomes the current record, so the current key no longer equals
        // target although invoice 1 is still open.
        if (meanwhile == u"another") {
            header.append();
            header.field("Save1").setValue(0);
            QVERIFY(header.post());
        }
        const QStringList before = snapshot(f_->db(), tables);
        // The empty braces stand for no progress callback. target is the key that run() compares
        // with the current invoice.
        QCOMPARE(int(ExcelImport::run(f_->dm(), shopSheet(), "Pur", false, f_->prompter(), {}, target)), result);
        // A successful import has no error text and does change the tables, so it is checked here
        // and leaves early. DISTINCT returning a single 1 means that no line went to another
        // invoice.
        if (result == int(BatchResult::Done)) {
            QCOMPARE(column("SELECT DISTINCT {Purchase_Main_ID} FROM {Purchase_Detial}"), QStringList{"1"});
            return;
        }
        QCOMPARE(f_->prompter().texts(Kind::Error), QStringList{message});
        QCOMPARE(snapshot(f_->db(), tables), before);
    }

    // The file dialog's choice is kept; a cancelled dialog keeps the path.
    void chosenSheet()
    {
        ExcelImport::chooseSheet(f_->dm(), "/home/shop/ORDERS.XLS");
        QCOMPARE(ExcelImport::sheetPath(f_->dm()), QString("/home/shop/ORDERS.XLS"));
        // QFileDialog returns a null string when the user cancels, and that is the value passed
        // here.
        ExcelImport::chooseSheet(f_->dm(), QString());
        QCOMPARE(ExcelImport::sheetPath(f_->dm()), QString("/home/shop/ORDERS.XLS"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it for the
// test slots to be found.
STORVANE_TEST_MAIN_BACKENDS(TestExcelImport)
#include "tst_excelimport.moc"
