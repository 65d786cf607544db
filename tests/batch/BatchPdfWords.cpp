// The print tests' PDF reader, shared with the batch window's print tests.
#include "../print/PdfWords.cpp"
