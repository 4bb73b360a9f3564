// The program proper without the launcher's early answers, for the tests that compare those with
// what the full run says.
#include "app/program/TProgramLibrary.h"

int main(int argc, char** argv)
{
    return TProgramLibrary::Run(argc, argv);
}
