#pragma once

#include <QString>
#include <string>

namespace kelvo {

// A message from the layers below the window, in the window's language. The lower layers build
// their messages in English from fixed lines, some with a part put in (a port, a count, a path);
// each line found in the catalogue is shown translated with its parts kept, any other as it is.
QString TranslateMessage(const std::string& english);

}  // namespace kelvo
