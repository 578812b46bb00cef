/*
 * An empty class whose header pulls in a base and a core header of the engine.
 */
#pragma once
#include "engine/base/Log.h"
#include "engine/core/Node.h"
class World {};
