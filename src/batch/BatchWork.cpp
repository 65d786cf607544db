#include "batch/BatchWork.h"

QSet<const void*> BatchWork::s_runs;
int BatchWork::s_stores = 0;

void BatchWork::runStarted(const void* run) { s_runs.insert(run); }

void BatchWork::runEnded(const void* run) { s_runs.remove(run); }

bool BatchWork::printing() { return !s_runs.isEmpty(); }

BatchWork::Storing::Storing() { ++s_stores; }

BatchWork::Storing::~Storing() { --s_stores; }

bool BatchWork::storing() { return s_stores > 0; }
