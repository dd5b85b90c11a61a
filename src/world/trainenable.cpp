#include "world/trainenable.h"
