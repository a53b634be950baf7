/*
 * Starts the designer's English edition and returns its exit code.
 */
#include "designer/drukmain.h"

int main(int argc, char** argv)
{
    return vimago::RunDesigner(vimago::Edition::English, argc, argv);
}
