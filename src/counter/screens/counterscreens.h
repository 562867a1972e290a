#pragma once

// The counter's screens, each created on first use and kept until the
// program ends.

class TInvoice_Cash;
class TSale_search;
class TSalesman;

TInvoice_Cash& invoice_Cash();
TSale_search& sale_search();
TSalesman& salesman();

// Deletes the screens created so far (tests rebuild the data module the
// screens are bound to).
void destroyCounterScreens();
