#include "corecommands.h"
#include "itemcommands.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    // The menu learns which screens this program has before it is built.
    registerCoreCommands();
    registerItemCommands();
    return runStorvane(argc, argv);
}
