// The print tests' PDF reader, shared with the grid printing tests.
#include "../print/PdfWords.cpp"
