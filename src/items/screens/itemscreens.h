#pragma once

// The item screens, each created on first use and kept until the program ends.

class TAdditme;
class TBarcodelabels;
class TBranchfile;
class TCatagory;
class TEnventory;
class TFrmInventoryTotal;
class TSearch_enventory;
class TFrmAddItem;
class TFrmStoresSelection;
class TFrmSub;
class TItemTransfersList;
class TItems;
class TMantufacturerfile;
class TSerialIMEIPrint;
class TSerialImeiSearch;
class TStock_Search;
class TStores;
class TTransferitems;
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
TSerialIMEIPrint& serialIMEIPrint();
TSerialImeiSearch& serialImeiSearch();
TBarcodelabels& barcodelabels();
TEnventory& enventory();
TSearch_enventory& search_enventory();
TFrmInventoryTotal& frmInventoryTotal();
TTransferitems& transferitems();
TItemTransfersList& itemTransfersList();

// Deletes the item screens created so far (tests rebuild the data module the
// screens are bound to); at the end of the program they go with the others.
void destroyItemScreens();
