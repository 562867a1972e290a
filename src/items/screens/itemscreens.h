#pragma once

// The item screens, each created on first use and kept until the program ends.

class TAdditme;
class TBranchfile;
class TCatagory;
class TFrmAddItem;
class TFrmStoresSelection;
class TFrmSub;
class TItems;
class TMantufacturerfile;
class TStock_Search;
class TStores;
class TUnits;

TCatagory& catagory();
TUnits& units();
TMantufacturerfile& mantufacturerfile();
TFrmAddItem& frmAddItem();
TAdditme& additme();
TFrmSub& frmSub();
TBranchfile& branchfile();
TStores& stores();
TFrmStoresSelection& frmStoresSelection();
TItems& items();
TStock_Search& stock_Search();

// Deletes the item screens created so far (tests rebuild the data module the
// screens are bound to); at the end of the program they go with the others.
void destroyItemScreens();
