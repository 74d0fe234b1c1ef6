// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace kelvo {

// Qt's PDF writer places every glyph with a text operation of its own ("dx 0 Td <gid> Tj"): a
// table of 20000 records costs more than its figures. This rewrites each page's text as runs,
// one string per line of text, with a kerning number only where a glyph does not sit at its
// font's own advance, so that every glyph stays where Qt put it (within three thousandths of the
// font size). Only a document laid out as Qt writes it is rewritten: anything else in `pdf`, or a
// failure, leaves it as it was. True when it was rewritten.
bool WriteTextInRuns(std::string& pdf);

}  // namespace kelvo
