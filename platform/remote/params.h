#pragma once

// The parameters belong to the data layer; this name stays for the callers of the connection.
#include "platform/data/params.h"
