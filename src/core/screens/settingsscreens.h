#pragma once

// Accessors of the small settings screens, each created on first use and
// kept until the program ends.

class TCurrencyFile;
class TInvoiceType;
class TSetup;
class TSMSSend;

TCurrencyFile& currencyFile();
TInvoiceType& invoiceType();
TSetup& setupScreen();
TSMSSend& smsSend();
