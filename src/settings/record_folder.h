// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace kelvo {

// Where records are saved: beside the program when it runs from a folder of the user's own,
// else the documents folder's KelvoTest/REC (made when missing). The window and the CLI agree.
std::string ChooseRecordFolder(const std::string& programFolder);
// The folder of the running program.
std::string ProgramFolder();

}  // namespace kelvo
