// The layer shell's client code: its request names a parameter
// "namespace", which C++ reserves.
#pragma once
#define namespace surface_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
