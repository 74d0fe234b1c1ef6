#pragma once

#include <string>

namespace kelvo {

// How the link layer talks to the user: message boxes in the window, the terminal in the CLI,
// a script in tests. Texts are the system's own and shown as given.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // An OK/Cancel question; true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
};

}  // namespace kelvo
