#pragma once

// Accessors of the small settings screens, each created on first use and
// kept until the program ends.

class TAbout;
class TBackupsetup;
class TFinencialyear;
class TCurrencyFile;
class TInvoiceType;
class TPasschange;
class TSetup;
class TSMSSend;
class TUsers;

TCurrencyFile& currencyFile();
TInvoiceType& invoiceType();
TSetup& setupScreen();
TSMSSend& smsSend();
TUsers& users();
TPasschange& passchange();
TAbout& about();
TBackupsetup& backupsetup();
TFinencialyear& finencialyear();
