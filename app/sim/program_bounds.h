// The program's own limits as its code states them, for the report: a
// checker of the report reads them there instead of keeping copies that
// could drift from the code.
#pragma once

#include <nlohmann/json.hpp>

namespace fetchora::simrun {

nlohmann::json ProgramBounds();

}  // namespace fetchora::simrun
