#include "game/gameplay/MonsterData.h"
