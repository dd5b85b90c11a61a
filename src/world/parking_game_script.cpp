#include "world/parking_game_script.h"
