// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QWidget>

#include "view/compare_view.h"
#include "view/view_prompts.h"

namespace kelvo {

// Window › Compare…: the comparison view, fed from record files and archive spans.
class CompareWindow : public QWidget {
    Q_OBJECT

public:
    CompareWindow(ViewPrompts& prompts, QWidget* parent);

    // Reads each file into a series, as far as there is room; says which could not be read and
    // which found no room. Returns how many were added.
    int AddFiles(const QStringList& paths);
    CompareView& View() const { return *view_; }

private:
    void ChooseFiles();
    void ChooseArchiveSpan();

    ViewPrompts& prompts_;
    CompareView* view_ = nullptr;
};

}  // namespace kelvo
