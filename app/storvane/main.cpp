#include "startup.h"

int main(int argc, char* argv[])
{
    return runStorvane(argc, argv);
}
