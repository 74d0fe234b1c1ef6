// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "core/calibration.h"
#include "core/units.h"
#include "tables/display_samples.h"
#include "view_prompts.h"

namespace kelvo {

class RecordView;

// What the record view needs of the program around it: the main window, the settings and the
// prompts. The record view knows nothing else of its host.
class RecordViewHost {
public:
    virtual ~RecordViewHost() = default;
    // False when a record view exists already.
    virtual bool RegisterRecordView(RecordView* view) = 0;
    virtual bool DataLoaded() const = 0;
    virtual void RequestDownload() = 0;
    virtual std::string RecordFolder() const = 0;
    virtual std::string RecordFile() const = 0;
    virtual TemperatureUnit TempUnit() const = 0;
    virtual void SetTempUnit(TemperatureUnit unit) = 0;
    virtual int TrendPos() const = 0;
    virtual void SetTrendPos(int pos) = 0;
    virtual int PanelTab() const = 0;
    virtual void SetPanelTab(int tab) = 0;
    virtual ViewPrompts& Prompts() = 0;
    virtual void UpdateRecordTitle() = 0;
    // When the record view shows values corrected by calibrations: those calibrations, and the
    // raw samples they corrected (what the machine forms carry beside them). Null when the view
    // shows the raw values.
    virtual const std::vector<Calibration>* AppliedCalibrations() const { return nullptr; }
    virtual const DisplaySampleSet* RawSamples() const { return nullptr; }
};

}  // namespace kelvo
