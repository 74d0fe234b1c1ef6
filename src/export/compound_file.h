#pragma once

#include <string>

namespace kelvo {

// A compound file (version 3, 512-byte sectors) holding one stream under the root, as Excel
// 97-2003 workbooks are stored. Streams shorter than 4096 bytes are padded with zeros so the
// stream never needs the mini stream.
std::string BuildCompoundFile(const std::u16string& streamName, std::string stream);

}  // namespace kelvo
