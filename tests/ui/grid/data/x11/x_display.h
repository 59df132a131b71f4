#pragma once

#include <string>

// Why no private X server runs; empty when the tests run on one.
const std::string& XServerFailure();
