#pragma once

// Tests talk to a test database through a connection of their own.
#include "db/driverconnection.h"
