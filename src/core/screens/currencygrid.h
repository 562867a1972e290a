#pragma once

#include "ui/listgrid.h"

// The grid of the currency list: a list grid whose rate column keeps every
// decimal typed.
class CurrencyGrid : public ListGrid {
    Q_OBJECT
public:
    explicit CurrencyGrid(QWidget* parent = nullptr);
};
