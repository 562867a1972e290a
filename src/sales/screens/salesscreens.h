#pragma once

// The sales screens, each created on first use and kept until the program ends.

#include "salesbook.h"

#include <QString>
#include <functional>

class TSales;
class TSalesNt;

// The salesman picker, set by the program that has the salesman screen:
// shows it for the caller's code word and what a pick writes (a salesman
// number into the caller's own invoice; false keeps the picker open).
using SalesmanPicker = std::function<void(const QString& callerCode, std::function<bool(qint64 salesmanId)> take)>;
SalesmanPicker& salesmanPicker();

// The sales search window and the point-of-sale screen, set by the program
// that has them: the search shown, and the point of sale from the menu.
std::function<void()>& salesSearchWindow();
std::function<void()>& pointOfSale();

// The open quotations as the picker of "Import  Quotation", set by the
// program that has the quotation screen: a quotation picked there is added
// to the book's open invoice, then `imported` lets the invoice screen show it.
using QuotationImport = std::function<void(SalesBook book, qint64 invoice, std::function<void()> imported)>;
QuotationImport& quotationImport();

TSales& sales();
TSalesNt& salesNt();

// Deletes the sales screens created so far (tests rebuild the data module the
// screens are bound to); at the end of the program they go with the others.
void destroySalesScreens();
