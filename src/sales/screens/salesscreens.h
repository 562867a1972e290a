#pragma once

// The sales screens, each created on first use and kept until the program ends.

class TSales;
class TSalesNt;

TSales& sales();
TSalesNt& salesNt();

// Deletes the sales screens created so far (tests rebuild the data module the
// screens are bound to); at the end of the program they go with the others.
void destroySalesScreens();
