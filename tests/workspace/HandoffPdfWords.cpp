// The print tests' PDF reader, shared with the cheque window's print tests.
#include "../print/PdfWords.cpp"
