// The vector helpers live with the core, which uses them too.
#pragma once

#include "core/Vec4.h"
