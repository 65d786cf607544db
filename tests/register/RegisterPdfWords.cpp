// The print tests' PDF reader, for the register's reprint tests.
#include "../print/PdfWords.cpp"
