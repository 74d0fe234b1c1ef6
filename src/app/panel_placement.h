// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

namespace kelvo {

// What the main window knows when a panel first opens below the record window.
struct PanelRoom {
    QRect screen;            // the screen's free area
    QRect frame;             // the main window with its frame
    bool sizeFixed = false;  // maximized or full screen: the window cannot grow
    int viewHeight = 0;      // the record view's height without the panel
    int neededHeight = 0;    // the least at which its chart and controls keep their place
    int separator = 0;       // between the view and the panel
    int wanted = 0;          // the panel's height as it would like it
    int least = 0;           // the least height of any use to it
};

// Where the panel goes so that it never takes the record view's place (the view keeps at least
// its needed height).
struct PanelPlace {
    enum Kind { Below, Floating } kind = Below;
    int height = 0;  // the panel's
    QRect frame;     // the main window's frame to take (unchanged where it need not grow)
    QRect floating;  // the panel's own window, for Floating
};

// Below the record window with what the view can spare; where that is not enough, the window
// grown within the screen by the rest; where the screen has no room either and the view not the
// least the panel needs, the panel in a window of its own, over the lower part of the screen.
PanelPlace PlacePanel(const PanelRoom& room);

}  // namespace kelvo
