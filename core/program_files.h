// The files of the program's own folder that more than one part names.
#pragma once

namespace fetchora::core {

// The hook library, loaded from the program's folder and replaced by updates.
inline constexpr const char* kHookLibraryName = "daZurazo.dll";

}  // namespace fetchora::core
