#pragma once
// A planted tree: the rules engine takes a header of the engine layer, not of its base.
class Node {};
