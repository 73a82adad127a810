#pragma once
// The record lives with the save points it fills (game/flow/savePointData.h).
#include "game/flow/savePointData.h"
