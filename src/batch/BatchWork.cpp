/*
 * Tracks live runs by address; printing() holds while any run remains recorded.
 */
#include "batch/BatchWork.h"

QSet<const void*> BatchWork::s_runs;

void BatchWork::runStarted(const void* run) { s_runs.insert(run); }

void BatchWork::runEnded(const void* run) { s_runs.remove(run); }

bool BatchWork::printing() { return !s_runs.isEmpty(); }
