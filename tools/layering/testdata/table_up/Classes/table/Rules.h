/*
 * An empty class whose header includes one from the match directory.
 */
#pragma once
#include "match/Controller.h"
class Rules {};
