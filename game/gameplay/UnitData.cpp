#include "game/gameplay/UnitData.h"
