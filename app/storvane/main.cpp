#include "startup.h"
#include "storvanescreens.h"

int main(int argc, char* argv[])
{
    // The menu learns which screens this program has before it is built.
    registerStorvaneScreens();
    return runStorvane(argc, argv);
}
