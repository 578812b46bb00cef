#pragma once
// A planted tree: the rules engine reaches up into the match.
class Controller {};
