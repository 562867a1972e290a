#pragma once

// Accessors of the small settings screens, each created on first use and
// kept until the program ends.

class TCurrencyFile;
class TInvoiceType;

TCurrencyFile& currencyFile();
TInvoiceType& invoiceType();
