#pragma once

// The item screens, each created on first use and kept until the program ends.

class TAdditme;
class TCatagory;
class TFrmAddItem;
class TFrmSub;
class TMantufacturerfile;
class TUnits;

TCatagory& catagory();
TUnits& units();
TMantufacturerfile& mantufacturerfile();
TFrmAddItem& frmAddItem();
TAdditme& additme();
TFrmSub& frmSub();

// Deletes the item screens created so far (tests rebuild the data module the
// screens are bound to); at the end of the program they go with the others.
void destroyItemScreens();
