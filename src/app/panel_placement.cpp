// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "panel_placement.h"

#include <algorithm>

namespace kelvo {

// Finds room for a panel by trying the smallest change first: the view's spare height, then a
// taller window unless its size is fixed, then a panel squeezed into the spare, and last one
// floating at the screen's bottom.
PanelPlace PlacePanel(const PanelRoom& room) {
    PanelPlace place;
    place.frame = room.frame;
    const int spare = std::max(0, room.viewHeight - room.neededHeight - room.separator);
    if (spare >= room.wanted) {
        place.height = room.wanted;
        return place;
    }
    if (!room.sizeFixed) {
        // A frame 600 high with 50 spare and 200 wanted, on a screen 700 high, grows to 700 and
        // not 750; the panel gets 50 + 100 = 150, provided that reaches least.
        const int grown = std::min(room.frame.height() + room.wanted - spare, room.screen.height());
        const int gained = std::max(0, grown - room.frame.height());
        if (spare + gained >= room.least) {
            // Moved up only as far as the screen's bottom requires.
            const int top = std::clamp(room.frame.top(), room.screen.top(),
                                       room.screen.top() + room.screen.height() - grown);
            place.frame = QRect(room.frame.left(), top, room.frame.width(), grown);
            place.height = spare + gained;
            return place;
        }
    }
    if (spare >= room.least) {
        place.height = spare;
        return place;
    }
    place.kind = PanelPlace::Floating;
    place.height = std::min(room.wanted, room.screen.height());
    const int width = std::min(room.frame.width(), room.screen.width());
    const int left = std::clamp(room.frame.left(), room.screen.left(),
                                room.screen.left() + room.screen.width() - width);
    place.floating =
        QRect(left, room.screen.top() + room.screen.height() - place.height, width, place.height);
    return place;
}

}  // namespace kelvo
