// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "record_set.h"
#include "result.h"

namespace kelvo {

// Keeps a download that could not be saved where the user asked: a new file with an
// unpredictable name in a folder that only this user can write (the state folder, else a fresh
// private folder under the temporary folder), so that nobody else can block or read it.
Result WriteRescueFile(const RecordSet& set, std::string& path);

}  // namespace kelvo
