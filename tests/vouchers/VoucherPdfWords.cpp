// The print tests' PDF reader, shared with the voucher tests.
#include "../print/PdfWords.cpp"
