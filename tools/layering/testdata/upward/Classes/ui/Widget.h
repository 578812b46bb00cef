#pragma once
#include "app/Manager.h"
