// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>
#include <vector>

#include "chart/trend_chart.h"
#include "core/clock_zone.h"
#include "tables/compare_series.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace kelvo {

// The series' colours, told apart on the black plot also by people with a colour-vision
// deficiency: orange, sky blue, bluish green, yellow, reddish purple, vermillion.
inline constexpr RgbColour kCompareColours[kMaxCompareSeries] = {
    FromBgr(0x009FE6), FromBgr(0xE9B456), FromBgr(0x739E00),
    FromBgr(0x42E4F0), FromBgr(0xA779CC), FromBgr(0x005ED5)};

// One channel of several record sets on one time axis: the chart, a legend that names each
// series and reads out its recorded value at the cursor, and the choice of channel and unit.
// Where the records come from is the caller's business: it answers the add requests.
class CompareView : public QWidget {
    Q_OBJECT

public:
    explicit CompareView(QWidget* parent = nullptr);

    // False when the view holds kMaxCompareSeries already.
    bool AddSource(CompareSource source);
    int SourceCount() const { return static_cast<int>(sources_.size()); }
    void SetChannel(Curve channel);
    void SetUnit(TemperatureUnit unit);
    // The read-out at a grid sample, as the hover sets it (-1: none).
    void ShowReadingsAt(int sample);

    const TrendChart& Chart() const { return *chart_; }
    const CompareGrid& Grid() const { return grid_; }
    QTreeWidget* Legend() const { return legend_; }

signals:
    void addFilesRequested();
    void addArchiveRequested();

private:
    void Rebuild();
    void FillLegend();
    void RemoveSelected();
    void UpdateButtons();

    // A grid time as the clock shows it: the wall clock itself, or, where the sources lie on
    // instants, the first source's zone's clock at that instant.
    std::uint32_t ShownTime(std::uint32_t time) const;
    std::string ShownTimeText(std::uint32_t time) const;

    std::vector<CompareSource> sources_;
    std::vector<CompareSeries> series_;
    CompareGrid grid_;
    bool onInstants_ = false;
    ClockZone shownZone_;
    Curve channel_ = kCurveTemperature;
    TemperatureUnit unit_ = Celsius;

    QComboBox* channelBox_ = nullptr;
    QComboBox* unitBox_ = nullptr;
    QPushButton* addFiles_ = nullptr;
    QPushButton* addArchive_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* note_ = nullptr;
    TrendChart* chart_ = nullptr;
    QTreeWidget* legend_ = nullptr;
};

}  // namespace kelvo
