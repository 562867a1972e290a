#pragma once

// The item movement, stock list, price and import screens, each created on
// first use and kept until the program ends.

class TItems_Flow;
class TItemsfastmoving;
class TLesQty;
class TOrderFromFile;
class TPriceUpdate;
class TUpdateprofit;

TItems_Flow& items_Flow();
TLesQty& lesQty();
TItemsfastmoving& itemsfastmoving();
TPriceUpdate& priceUpdate();
TUpdateprofit& updateprofit();
TOrderFromFile& orderFromFile();

// The main menu's entries for them and the item search's "Item Flow".
void registerStockToolCommands();

// Deletes those created so far (tests rebuild the data module they read).
void destroyStockToolScreens();
