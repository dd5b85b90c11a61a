#include "ads/att_permission_request.h"

// Nothing to do on any platform this build runs on; the type exists so scenes can hold it.
