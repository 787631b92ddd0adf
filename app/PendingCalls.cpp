/*
 * Holds a call that returns at once and opens nothing.
 */
#include "app/PendingCalls.h"

void RunAboutDialog() {}
