#pragma once

#include "ui/reportscreen.h"
#include "ui/screen.h"
#include "ui_vatrepmenu.h"
#include "ui_vasalesexport.h"
#include "ui_vatarea.h"

#include <memory>

class DatasetModel;

// "VAT Report Menu": the VAT figures of a period, kind by kind, previewed,
// exported to a workbook, or all at once into the `vat` folder.
class TVAT_Rep_Menu : public ReportScreen, public Ui::TVAT_Rep_Menu {
    Q_OBJECT
public:
    explicit TVAT_Rep_Menu(QWidget* parent = nullptr);
    ~TVAT_Rep_Menu() override;

    // Controls, from vatrepmenu.ui: DateTimePicker1 "From", DateTimePicker2
    // "To", RadioGroup1 with the kinds Kind0 ... Kind8, ChkEntry "Entry
    // Date", ProgressBar1, BitBtn1 "Print" (the preview), Button1 "Export",
    // Button2 "Export All", BitBtn2 "Exit".

    void exportAll();
};

// "VAT Sales Expot": VAT on export sales, recorded period by period.
class TVA_Sales_Export : public Screen, public Ui::TVA_Sales_Export {
    Q_OBJECT
public:
    explicit TVA_Sales_Export(QWidget* parent = nullptr);
    ~TVA_Sales_Export() override;

    // Controls, from vasalesexport.ui: EditId "Session Id", EditFrom
    // "From", EditTo "To", EditTotal "Total", DBGrid1 the entries, DBGrid2
    // the periods, BtnNew "Creat New Session", BtnAdd "Add Entry", BtnExit
    // "Exit".

    void BtnNewClick();
    void BtnAddClick();

protected:
    MenuOpening fromMainMenu() override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    DatasetModel* entries_ = nullptr;
    DatasetModel* periods_ = nullptr;
};

// "Area File": the VAT areas, kept in the grid itself. Closing the window
// leaves the list read-only until "Edit" is pressed.
class TVatArea : public Screen, public Ui::TVatArea {
    Q_OBJECT
public:
    explicit TVatArea(QWidget* parent = nullptr);
    ~TVatArea() override;

    // Controls, from vatarea.ui: Label1 "VAT Areas", DBGrid1 the areas,
    // BitBtn1 "Edit", BitBtn2 "&Exit".

    void BitBtn1Click();

    // Esc belongs to the grid, which drops the row's changes; the window
    // closes through "&Exit" or its title bar only.
    void reject() override {}

protected:
    // An area list of its own rows: the table's dataset and its name column.
    TVatArea(Dataset& areas, const QString& column, const QString& heading, QWidget* parent);
    MenuOpening fromMainMenu() override;
    void closeEvent(QCloseEvent* event) override;

private:
    Dataset& areas_;
};

// "Area File": the sales areas, kept as the VAT areas are. The invoice
// report menu's "Area" picks from it: its current row is the pick.
class TAreyafile : public TVatArea {
    Q_OBJECT
public:
    explicit TAreyafile(QWidget* parent = nullptr);
    // Over `opener`; a double click on an area closes the list on it.
    void pickFor(QWidget& opener);
};

TVAT_Rep_Menu& vatRepMenu();
TVA_Sales_Export& vaSalesExport();
TVatArea& vatArea();
TAreyafile& areyafile();

// The main menu's entries for them.
void registerReportCommands();

// Deletes those created so far (tests rebuild the data module they read).
void destroyReportScreens();
