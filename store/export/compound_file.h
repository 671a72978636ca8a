// A compound (OLE2 structured storage) file holding one stream, as legacy
// Office documents are stored: version 3, 512-byte sectors.
#pragma once

#include <string>

namespace fetchora::store {

// The file bytes of a compound file whose root holds the stream `name`
// (ASCII) with `content`. Content shorter than the 4096-byte small-stream
// cutoff is padded with zeros so it lives in regular sectors.
std::string MakeCompoundFile(const std::string& name, std::string content);

}  // namespace fetchora::store
