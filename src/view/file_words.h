// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <string>

// The window's words about files written and read, in the user's language.
namespace kelvo::words {

// "File:<path>" then "Successfully Exported."
QString Exported(const std::string& path);
// "File:<path>", "Export Failed!", then why.
QString ExportFailed(const std::string& path, const std::string& reason);
// A reason the lower layers give for a file, in the user's language where it is one of theirs;
// a system's own reason (a full disk, a missing right) stands as the system gave it.
QString SystemReason(const std::string& reason);

}  // namespace kelvo::words
