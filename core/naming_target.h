// The path handed to QQ's Save-as or folder dialog for one offer: the
// target folder is created, and a name that is taken gets a number.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace fetchora::core {

// Creates `folder` (ending with a backslash) when missing. For a file: the
// full path of a file in `folder`, named after the last element of `name`,
// that does not exist yet ("a.txt", "a(1).txt", ...). For a folder offer:
// `folder` itself while no folder `name` exists in it, else the first free
// "name(n)" folder, created, with a trailing backslash.
// Elements of `name` are made safe path elements first, and `folder` is
// written as Windows resolves it (NormalWindowsPath), so the result is the
// path of the file or folder that comes to exist.
// `reserved`, when given, names targets (files, or a folder offer's folder)
// that count as taken although nothing is on disk yet (a transfer still
// running towards them).
std::string UniqueTarget(platform::IFileSystem& files, std::string_view folder, std::string_view name,
                         bool isFile, const std::function<bool(const std::string&)>& reserved = {});

}  // namespace fetchora::core
