/*
 * Program entry; passes the arguments to RunVimago and returns its exit code.
 */
#include "capture/mainwindow/vimagoprogram.h"

int main(int argc, char** argv)
{
    return vimago::RunVimago(argc, argv);
}
