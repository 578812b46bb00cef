#pragma once
// A service the widget must not reach.
