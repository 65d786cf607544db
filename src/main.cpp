/*
 * Hands the whole program run to Module1::Main.
 */
#include "app/Module1.h"

int main(int argc, char** argv)
{
    return Module1::Main(argc, argv);
}
