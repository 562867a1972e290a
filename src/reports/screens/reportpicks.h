#pragma once

#include "reportpick.h"

class QComboBox;
class QWidget;
class Screen;

// The picks of the report menus made in their own windows.

// A drop-down over a shared list (manufacturers, categories) whose choice
// makes its row the list's current one: the pick the menu prints.
void choiceOf(Screen& screen, QComboBox* box, ReportPick pick);
// Fills such a drop-down with the list's rows, the current pick chosen.
void showChoices(QComboBox* box, ReportPick pick);
// The party list in front of the menu: the party it stands on when it
// closes is the customer or supplier pick.
void pickPartyForReport(QWidget& menu);
