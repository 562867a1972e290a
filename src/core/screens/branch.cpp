#include "screens/branch.h"

bool showLoginDialog(TForm1&)
{
    return false;
}
