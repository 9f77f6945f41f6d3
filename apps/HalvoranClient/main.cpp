// HalvoranClient: the staff's desktop program.
#include "client/app/ClientProgram.h"

int main(int argc, char *argv[])
{
    return RunClient(argc, argv);
}
